#pragma once

#include "tools/PathPicker.h"

//! Asks through the pathpicker library, with a buffer of 1024 wide characters.
class PathPickerImpl : public PathPicker {
public:
    boost::filesystem::path prompt(bool open, const wchar_t* description, const wchar_t* pattern) override;
};
