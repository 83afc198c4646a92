#pragma once

#include "project/ReportTool.h"

#include <ostream>

//! The report of every canvas of the canvas manager, in display order: a
//! "CANVAS," line, then its control edges, origins, origins in pixels,
//! destinations, destinations in pixels and point markers, one per line.
void writeReport(std::ostream& out);

//! The report tool; holds no data.
class ReportToolImpl : public ReportTool {
public:
    bool writeToFile(const std::wstring& path) override;
    void writeToLog() override;
};
