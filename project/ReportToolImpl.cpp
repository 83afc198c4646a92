/*
 * Builds a text report by walking the canvas manager's canvases, reading named lists from each
 * canvas's NamedAccess table and formatting them as lines. writeToFile and writeToLog each render
 * the whole report into a string first. The file path hands that string to a FileReplacer and logs
 * the outcome; the log path sends it to the "EXPORT" channel.
 */
#include "project/ReportToolImpl.h"

#include "app/ListAccessor.h"
#include "app/LogChannel.h"
#include "app/NamedAccess.h"
#include "app/TextConversion.h"
#include "app/ValueAccessor.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNode.h"
#include "project/FileReplacer.h"
#include "project/PathText.h"
#include "project/WrittenFileLine.h"

#include <line2d.h>
#include <vector2d.h>

#include <cmath>
#include <sstream>

namespace {

using Point = irr::core::vector2d<float>;
using Line = irr::core::line2d<float>;

//! The distance between the ends, every step rounded to single precision.
float length(const Line& line)
{
    const float dx = line.end.X - line.start.X;
    const float dy = line.end.Y - line.start.Y;
    // Computed in float, e.g. start (0,0), end (3,4): dx 3, dy 4, squares 25, length 5.
    const float squares = dx * dx + dy * dy;
    return std::sqrt(squares);
}

std::ostream& operator<<(std::ostream& out, const Point& point)
{
    return out << '(' << point.X << ',' << point.Y << ')';
}

void writeLines(std::ostream& out, const NamedAccess& table, const wchar_t* key, const char* label)
{
    ListAccessor<Line> lines(table.find(key));
    for (unsigned long i = 0, count = lines.size_(); i < count; ++i) {
        const Line line = lines.get_(i);
        // One row per line, e.g. "CONTROL_EDGE, (0,0), (3,4), 5".
        out << label << line.start << ", " << line.end << ", " << static_cast<double>(length(line)) << '\n';
    }
}

void writePoints(std::ostream& out, const NamedAccess& table, const wchar_t* key, const char* label, bool pixels)
{
    ListAccessor<Point> points(table.find(key));
    for (unsigned long i = 0, count = points.size_(); i < count; ++i) {
        const Point point = points.get_(i);
        out << label;
        // Pixel lists are rounded to the nearest integer with halves away from zero (2.5 gives 3,
        // -2.5 gives -3); world lists keep the stream's float formatting.
        if (pixels)
            out << std::lround(point.X) << ", " << std::lround(point.Y) << '\n';
        else
            out << point.X << ", " << point.Y << '\n';
    }
}

} // namespace

void writeReport(std::ostream& out)
{
    CanvasManager& canvases = CanvasManager::instance();
    for (std::size_t i = 0; i < canvases.canvasCount(); ++i) {
        // The size_t index is narrowed to irr::s32 for canvasAt.
        CanvasNode* canvas = canvases.canvasAt(static_cast<irr::s32>(i));
        // A null slot is skipped entirely, so it gets no "CANVAS," line.
        if (!canvas)
            continue;
        const NamedAccess& table = canvas->getNamedAccess();
        ValueAccessor<std::wstring> sourceImage(table.find(L"source_image"));
        // The source image name is narrowed for the char stream.
        out << "CANVAS," << wideToNarrow(sourceImage.get_()) << '\n';
        writeLines(out, table, L"control", "CONTROL_EDGE, ");
        // The section order here fixes the report's layout: origins and destinations each come in
        // world units, then in pixels.
        writePoints(out, table, L"origin_list", "ORIGIN, ", false);
        writePoints(out, table, L"origin_pixel_list", "ORIGIN IN PIXEL, ", true);
        writePoints(out, table, L"dest_list", "DEST, ", false);
        writePoints(out, table, L"dest_pixel_list", "DEST IN PIXEL, ", true);
        writeLines(out, table, L"pmarker", "MARKER, ");
    }
}

bool ReportToolImpl::writeToFile(const std::wstring& path)
{
    // An empty path returns before any report is built or any file is touched.
    if (path.empty())
        return false;
    std::ostringstream report;
    writeReport(report);
    // The report is complete in memory before the file is replaced.
    const FileReplacer::Outcome outcome = FileReplacer().replace(pathFromWide(path), report.str());
    if (!outcome.written)
        VELMO_LOG_FAILURE("RES", "REPORT FAILED: \"" << outcome.target.string() << "\": " << outcome.failure);
    else
        logWrittenFile(outcome, false);
    return outcome.written;
}

void ReportToolImpl::writeToLog()
{
    std::ostringstream report;
    writeReport(report);
    // Constructed once, on the first call.
    static const LogChannel channel("EXPORT");
    channel.write(report.str());
}
