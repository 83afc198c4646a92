#pragma once

// Symbols of the pathpicker library are hidden unless marked with PATHPICKER_API.
#define PATHPICKER_API __attribute__((visibility("default")))
