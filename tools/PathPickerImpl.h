#pragma once

#include "tools/PathPicker.h"

//! Asks through the pathpicker library, with a buffer of 1024 wide characters.
//! Says on the log where the question waits, and drops the mouse and key
//! input the window got meanwhile, so nothing made then is replayed.
//! A path of 1024 characters or more is refused with a "RES" line and
//! answered as nothing chosen.
class PathPickerImpl : public PathPicker {
public:
    boost::filesystem::path prompt(bool open, const wchar_t* description, const wchar_t* pattern) override;
};
