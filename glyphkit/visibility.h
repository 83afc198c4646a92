#pragma once

// Symbols of the glyphkit library are hidden unless marked with GLYPHKIT_API.
#define GLYPHKIT_API __attribute__((visibility("default")))
