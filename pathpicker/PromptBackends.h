#pragma once

// The ways pathpicker gets an answer. Texts are UTF-8; an empty answer means
// nothing was chosen.

#include <optional>
#include <string>
#include <vector>

namespace pathpicker {

struct Request {
    bool open = true;
    std::string description;
    std::string pattern; //!< wildcard patterns separated by ";"
};

//! "open Project File (*.xml)": the request as the scripted backend reports it.
std::string describe(const Request& request);

//! The next line of the script file (lines are counted per file name for the
//! life of the process); "" at its end or when it cannot be read.
std::string scriptedAnswer(const std::string& scriptFile, const Request& request);

//! The full path of an executable file name found in an absolute PATH entry, or "".
std::string findOnPath(const std::string& name);

//! Argument vectors (program name first) of the two dialog programs.
std::vector<std::string> zenityArguments(const Request& request);
std::vector<std::string> kdialogArguments(const Request& request);

//! Runs program with arguments (no shell) and returns what it prints, less one
//! final line break, when it exits with 0; "" when it fails, is cancelled,
//! prints nothing or prints more than any path could be.
std::string runDialog(const std::string& program, const std::vector<std::string>& arguments);

//! zenity or kdialog when a display is set and one is on PATH; nothing when
//! neither can be shown.
std::optional<std::string> dialogAnswer(const Request& request);

//! A line typed on the terminal when standard input is one; else "".
std::string consoleAnswer(const Request& request);

} // namespace pathpicker
