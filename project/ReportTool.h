#pragma once

#include <string>

//! Writes the report: every canvas's control points and point markers, in
//! world units and in image pixels.
class ReportTool {
public:
    //! Writes the report to the file at path (truncated); an empty or
    //! unwritable path writes nothing.
    virtual void writeToFile(const std::wstring& path) = 0;
    //! Writes the report as one entry on the log channel "EXPORT" when it is on.
    virtual void writeToLog() = 0;
    virtual ~ReportTool() = default;
};
