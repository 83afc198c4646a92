#pragma once

#include "tools/PathPicker.h"

//! Asks through the pathpicker library. A path of 1024 characters or more is
//! refused with a "RES" line and answered as nothing chosen.
class PathPickerImpl : public PathPicker {
public:
    boost::filesystem::path prompt(bool open, const wchar_t* description, const wchar_t* pattern) override;
};
