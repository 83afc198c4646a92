#pragma once

#include <string>

//! Writes the report: every canvas's control points and point markers, in
//! world units and in image pixels.
class ReportTool {
public:
    //! Replaces the file at path with the report (through a FileReplacer).
    //! False when it was not written; then the previous file is as it was and
    //! the reason is logged on "RES". An empty path writes nothing (false).
    virtual bool writeToFile(const std::wstring& path) = 0;
    //! Writes the report as one entry on the log channel "EXPORT" when it is on.
    virtual void writeToLog() = 0;
    virtual ~ReportTool() = default;
};
