#pragma once

// Symbols of the jotter library are hidden unless marked with JOTTER_API.
#define JOTTER_API __attribute__((visibility("default")))
