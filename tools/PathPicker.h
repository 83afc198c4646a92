#pragma once

#include <boost/filesystem/path.hpp>

//! The file prompt behind every file action: asks the user for a path to open
//! or to save. Main thread only; each call returns when the user has answered.
class PathPicker {
public:
    //! The one prompt (PathPickerImpl), made by makeInstance on first use and
    //! destroyed at exit; a use after that throws std::logic_error("Dead Reference Detected").
    static PathPicker& instance();
    //! A new PathPickerImpl; the caller owns it.
    static PathPicker* makeInstance();

    //! The chosen path with "/" separators, empty when nothing was chosen.
    //! description names the kind of file, pattern its wildcards ("*.jpg;*.png").
    virtual boost::filesystem::path prompt(bool open, const wchar_t* description, const wchar_t* pattern) = 0;

    virtual ~PathPicker() = default;
};
