/*
 * Tests the project archive: readProjectArchive, writeProjectArchive and findProjectInfoFault.
 * Fixtures of each stored version are read from the test data folder, and each must load with the
 * fields that version held and pass findProjectInfoFault. Written text must keep the library's
 * header and field order, and it must come back byte for byte after a second read and write.
 * Forged list counts and malformed files must throw and leave the target ProjectInfo untouched.
 * findProjectInfoFault is driven one canvas field at a time, and then across canvases, to show
 * where each bound lies and how its message starts.
 */
#include "project/ProjectArchive.h"

#include <boost/archive/archive_exception.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string readFixture(const std::string& name)
{
    // The fixture is read in binary so its bytes reach the reader exactly as stored; a missing
    // file records a failure and yields an empty string.
    std::ifstream in(std::string(VELMO_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

//! The UTF-8 bytes the archive writes for info.
std::string written(const ProjectInfo& info)
{
    std::wstringstream stream;
    writeProjectArchive(stream, info);
    std::string bytes;
    for (wchar_t c : stream.str())
        bytes += static_cast<char>(c); // the test projects are ASCII
    return bytes;
}

using Vec = irr::core::vector2d<float>;

// Old files: each version leaves out what it did not store.
struct OlderFile {
    // The fixture's file name under the test data folder.
    const char* file;
    // Checks the fields that this fixture's version stored.
    std::function<void(const ProjectInfo&)> check;
};

// The fields shared by every fixture version, from the oldest up.
void expectFullCanvas(const CanvasInfo& canvas)
{
    EXPECT_EQ(canvas.name, L"a.png");
    EXPECT_EQ(canvas.image_file, L"./a.png");
    EXPECT_TRUE(canvas.canvas_rect == irr::core::rect<float>(-0.5f, -0.375f, 0.5f, 0.375f));
    ASSERT_EQ(canvas.point_marker_list.size(), 1u);
    EXPECT_TRUE(canvas.point_marker_list[0].position == Vec(0.25f, -0.125f));
    EXPECT_EQ(canvas.point_marker_list[0].symbol, L"p");
    ASSERT_EQ(canvas.grid_marker_list.size(), 1u);
    ASSERT_EQ(canvas.grid_marker_list[0].edge_list.size(), 1u);
    EXPECT_TRUE(canvas.grid_marker_list[0].edge_list[0] == irr::core::line2d<float>(0.f, 0.f, 0.5f, 0.25f));
}

// Every field of the current version, including the non-ASCII control symbol and the second entry
// of the symbol list.
void expectCurrentFields(const ProjectInfo& info)
{
    ASSERT_EQ(info.canvas_list.size(), 1u);
    const CanvasInfo& canvas = info.canvas_list[0];
    expectFullCanvas(canvas);
    EXPECT_EQ(canvas.target_image_name, L"b.png");
    EXPECT_EQ(canvas.target_image_file, L"/elsewhere/b.png");
    EXPECT_TRUE(canvas.pixel_size == irr::core::dimension2d<int>(40, 30));
    EXPECT_TRUE(canvas.resolution == irr::core::dimension2d<int>(48, 36));
    ASSERT_EQ(canvas.control_list.size(), 1u);
    EXPECT_TRUE(canvas.control_list[0].origin == Vec(0.125f, 0.25f));
    EXPECT_TRUE(canvas.control_list[0].dest == Vec(0.375f, 0.5f));
    EXPECT_EQ(canvas.control_list[0].symbol, L"\u5317");
    ASSERT_EQ(info.symbol_list.size(), 2u);
    EXPECT_EQ(info.symbol_list[0].name, L"p");
    EXPECT_EQ(info.symbol_list[1].name, L"\u5317");
    ASSERT_EQ(info.image_list.size(), 1u);
    EXPECT_EQ(info.image_list[0].name, L"a.png");
    EXPECT_EQ(info.image_list[0].path, L"./a.png");
}

TEST(ProjectArchiveTest, OlderFilesLoadWithTheFieldsTheirVersionsStored)
{
    const OlderFile cases[] = {
        {"project-current.xml", expectCurrentFields},
        {"project-archive-v7.xml", expectCurrentFields},
        {"project-no-closing-root.xml", expectCurrentFields},
        {"project-info-v1.xml",
         [](const ProjectInfo& info) {
             EXPECT_TRUE(info.image_list.empty());
             ASSERT_EQ(info.canvas_list.size(), 1u);
             expectFullCanvas(info.canvas_list[0]);
             EXPECT_EQ(info.symbol_list.size(), 2u);
         }},
        {"project-canvas-v1.xml",
         [](const ProjectInfo& info) {
             ASSERT_EQ(info.canvas_list.size(), 1u);
             const CanvasInfo& canvas = info.canvas_list[0];
             expectFullCanvas(canvas);
             EXPECT_TRUE(canvas.target_image_name.empty());
             EXPECT_TRUE(canvas.target_image_file.empty());
             EXPECT_TRUE(canvas.pixel_size == irr::core::dimension2d<int>(0, 0));
             // The oldest canvas version has no pixel size, which reads as 0 x 0, and its fixture
             // holds a coarser resolution than the current one.
             EXPECT_TRUE(canvas.resolution == irr::core::dimension2d<int>(24, 18));
             EXPECT_EQ(canvas.control_list.size(), 1u);
         }},
        {"project-canvas-v2.xml",
         [](const ProjectInfo& info) {
             ASSERT_EQ(info.canvas_list.size(), 1u);
             const CanvasInfo& canvas = info.canvas_list[0];
             expectFullCanvas(canvas);
             EXPECT_TRUE(canvas.target_image_file.empty());
             EXPECT_TRUE(canvas.pixel_size == irr::core::dimension2d<int>(40, 30));
         }},
        {"project-control-v0.xml",
         [](const ProjectInfo& info) {
             ASSERT_EQ(info.canvas_list.size(), 1u);
             const std::vector<ControlInfo>& controls = info.canvas_list[0].control_list;
             ASSERT_EQ(controls.size(), 2u);
             EXPECT_TRUE(controls[1].origin == Vec(-0.25f, 0.125f));
             EXPECT_TRUE(controls[1].dest == Vec(-0.125f, 0.f));
             for (const ControlInfo& control : controls)
                 EXPECT_TRUE(control.symbol.empty());
         }},
    };
    // Each fixture must read without throwing, match its version's fields and pass
    // findProjectInfoFault.
    for (const OlderFile& c : cases) {
        SCOPED_TRACE(c.file);
        ProjectInfo info;
        EXPECT_NO_THROW(readProjectArchive(readFixture(c.file), info));
        c.check(info);
        EXPECT_EQ(findProjectInfoFault(info), "");
    }
}

TEST(ProjectArchiveTest, WritesTheLibrarysHeaderAndFinishesWithTheRootElement)
{
    ProjectInfo info;
    readProjectArchive(readFixture("project-archive-v7.xml"), info);
    info.symbol_list.clear(); // ASCII only, for the byte comparison
    // The one non-ASCII control symbol is replaced, so written()'s narrowing to single bytes loses
    // nothing.
    info.canvas_list[0].control_list[0].symbol = L"n";
    const std::string text = written(info);
    EXPECT_NE(text.find("<boost_serialization signature=\"serialization::archive\" version=\"18\">"),
              std::string::npos);
    // 34 is the length of the closing text: "</project>\n" is 11 characters and
    // "</boost_serialization>\n" is 23.
    EXPECT_EQ(text.substr(text.size() - 34), "</project>\n</boost_serialization>\n");
    // pixel_size precedes canvas_rect, which precedes resolution.
    EXPECT_LT(text.find("<pixel_size"), text.find("<canvas_rect"));
    EXPECT_LT(text.find("<canvas_rect"), text.find("<resolution"));

    // A second read and write must reproduce the text byte for byte, so the writer adds and drops
    // nothing.
    ProjectInfo again;
    readProjectArchive(text, again);
    EXPECT_EQ(written(again), text);
}

TEST(ProjectArchiveTest, ListCountsBeyondWhatTheFileHoldsAreRefusedBeforeAnyAllocation)
{
    std::string text = readFixture("project-current.xml");
    const std::string count = "<count>1</count>";
    // The first count is the canvas list's, the next the control list's.
    for (const std::size_t skip : {0, 1}) {
        std::string forged = text;
        // The first match is the canvas list's count; each pass of the loop below moves on to the
        // next match.
        std::size_t at = forged.find(count);
        for (std::size_t i = 0; i < skip; ++i)
            at = forged.find(count, at + 1);
        // The count is raised to the largest int, far more entries than the file holds.
        forged.replace(at, count.size(), "<count>2147483647</count>");
        SCOPED_TRACE(skip);
        ProjectInfo info;
        info.project_dir = L"kept";
        // A refused count leaves info as it was: no canvas is added and the field set beforehand
        // is kept.
        EXPECT_THROW(readProjectArchive(forged, info), ProjectFileError);
        EXPECT_TRUE(info.canvas_list.empty());
        EXPECT_EQ(info.project_dir, L"kept");
    }
}

TEST(ProjectArchiveTest, FaultsNameTheCanvasAndWhatIsWrong)
{
    // Non-finite values stand in for damaged coordinates, which the fault check must name.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(CanvasInfo&)> change;
        const char* fault; //!< "" for a project that passes
    };
    const Case cases[] = {
        {"as read", [](CanvasInfo&) {}, ""},
        {"pixel size 0 x 0 (use the rectangle)", [](CanvasInfo& c) { c.pixel_size = {0, 0}; }, ""},
        {"largest pixel area", [](CanvasInfo& c) { c.pixel_size = {65536, 32767}; }, ""},
        {"finest resolution", [](CanvasInfo& c) { c.resolution = {255, 255}; }, ""},
        {"NaN origin", [nan](CanvasInfo& c) { c.control_list[0].origin.X = nan; }, "canvas 2: a control point"},
        {"infinite destination", [inf](CanvasInfo& c) { c.control_list[0].dest.Y = -inf; }, "canvas 2: a control"},
        {"NaN marker", [nan](CanvasInfo& c) { c.point_marker_list[0].position.Y = nan; }, "canvas 2: a point marker"},
        {"NaN grid line", [nan](CanvasInfo& c) { c.grid_marker_list[0].edge_list[0].end.X = nan; }, "canvas 2: a grid"},
        {"infinite rectangle", [inf](CanvasInfo& c) { c.canvas_rect.LowerRightCorner.X = inf; }, "canvas 2: canvas_rect"},
        {"negative pixel size", [](CanvasInfo& c) { c.pixel_size = {-1, 10}; }, "canvas 2: pixel_size -1 x 10"},
        {"both sides negative", [](CanvasInfo& c) { c.pixel_size = {-10, -10}; }, "canvas 2: pixel_size -10 x -10"},
        {"pixel area over int", [](CanvasInfo& c) { c.pixel_size = {65536, 32768}; }, "canvas 2: pixel_size 65536"},
        {"resolution 0 x 5", [](CanvasInfo& c) { c.resolution = {0, 5}; }, "canvas 2: resolution 0 x 5"},
        {"resolution 300 x 300", [](CanvasInfo& c) { c.resolution = {300, 300}; }, "canvas 2: resolution 300 x 300"},
        {"resolution overflowing int", [](CanvasInfo& c) { c.resolution = {2147483647, 2147483647}; },
         "canvas 2: resolution"},
        {"side over the canvas bound", [](CanvasInfo& c) { c.pixel_size = {65537, 1}; }, "canvas 2: pixel_size 65537"},
        {"coordinates at the bound", [](CanvasInfo& c) { c.control_list[0].origin.set(-1e6f, 1e6f); }, ""},
        {"origin at 1e30", [](CanvasInfo& c) { c.control_list[0].origin.X = 1e30f; }, "canvas 2: a control point"},
        {"destination at 3e38", [](CanvasInfo& c) { c.control_list[0].dest.Y = -3e38f; }, "canvas 2: a control"},
        {"marker just beyond", [](CanvasInfo& c) { c.point_marker_list[0].position.X = 1.0001e6f; },
         "canvas 2: a point marker"},
        {"grid line at 1e30", [](CanvasInfo& c) { c.grid_marker_list[0].edge_list[0].start.Y = 1e30f; },
         "canvas 2: a grid line"},
        {"rectangle at 1e30", [](CanvasInfo& c) { c.canvas_rect.UpperLeftCorner.X = -1e30f; }, "canvas 2: canvas_rect"},
        {"most control points", [](CanvasInfo& c) { c.control_list.resize(canvas_limits::maxControlPoints); }, ""},
        {"one control point too many",
         [](CanvasInfo& c) { c.control_list.resize(canvas_limits::maxControlPoints + 1); },
         "canvas 2: 2001 control points"},
    };
    ProjectInfo base;
    readProjectArchive(readFixture("project-current.xml"), base);
    // The changed canvas is the copy at index 1, so faults name it "canvas 2": canvases are
    // numbered from 1, and the untouched first canvas must not trigger the fault.
    base.canvas_list.push_back(base.canvas_list[0]);
    for (const Case& c : cases) {
        ProjectInfo info = base;
        c.change(info.canvas_list[1]);
        const std::string fault = findProjectInfoFault(info);
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "") << c.name;
        } else {
            // rfind with position 0 matches only at the start, so the fault must begin with the
            // expected text and may go on with details.
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.name << ": " << fault;
        }
    }
}

TEST(ProjectArchiveTest, TheCanvasesTogetherStayWithinTheMeshBudget)
{
    // Each canvas is within its own limit; only the sum decides.
    struct Case {
        const char* name;
        std::size_t canvases;
        irr::core::dimension2d<int> resolution;
        const char* fault; //!< "" for a project that passes
    };
    // The sums in the messages match (width + 1) x (height + 1) per canvas. 110 x 49 x 49 = 264110
    // fails while 109 x 49 x 49 = 261709 passes. 5 x 256 x 256 = 327680 fails, and four of the
    // finest, 262144, is the budget itself.
    const Case cases[] = {
        {"109 canvases of 48 x 48 cells", 109, {48, 48}, ""},
        {"110 canvases of 48 x 48 cells", 110, {48, 48}, "the canvases' resolutions add up to 264110 "},
        {"4 of the finest: the budget itself", 4, {255, 255}, ""},
        {"5 of the finest", 5, {255, 255}, "the canvases' resolutions add up to 327680 "},
    };
    ProjectInfo base;
    readProjectArchive(readFixture("project-current.xml"), base);
    for (const Case& c : cases) {
        ProjectInfo info;
        CanvasInfo canvas = base.canvas_list[0];
        canvas.resolution = c.resolution;
        // Every canvas is the same copy, each within its own limits, so only the total can fail.
        info.canvas_list.assign(c.canvases, canvas);
        const std::string fault = findProjectInfoFault(info);
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "") << c.name;
        } else {
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << c.name << ": " << fault;
        }
    }
}

TEST(ProjectArchiveTest, MalformedFilesThrowTheArchiveError)
{
    const std::string base = readFixture("project-current.xml");
    struct Case {
        const char* name;
        std::string text;
        //! The archive's error code, or -1 where any archive error will do.
        int code;
    };
    std::string newerCanvas = base;
    // The first version="3" in the fixture is raised by one, beyond what the reader supports.
    newerCanvas.replace(newerCanvas.find("version=\"3\""), 11, "version=\"4\"");
    std::string signature = base;
    signature.replace(signature.find("serialization::archive"), 22, "serialization::archivX");
    std::string nan = base;
    // The first 0.125 coordinate becomes the text "nan", which the archive must refuse; any
    // archive error will do.
    nan.replace(nan.find("<x>0.125</x>"), 12, "<x>nan</x>");
    const Case cases[] = {
        {"newer canvas version", newerCanvas, boost::archive::archive_exception::unsupported_class_version},
        {"wrong signature", signature, boost::archive::archive_exception::invalid_signature},
        {"NaN text", nan, -1},
        {"truncated", base.substr(0, base.size() / 2), -1},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        ProjectInfo info;
        try {
            readProjectArchive(c.text, info);
            ADD_FAILURE() << c.name << ": read";
        } catch (const boost::archive::archive_exception& error) {
            // A code of -1 accepts any archive error; only the listed codes are compared.
            if (c.code >= 0) {
                EXPECT_EQ(error.code, c.code) << c.name << ": " << error.what();
            }
        } catch (const std::exception& error) {
            // Any other exception type fails the case, since malformed files must surface as the
            // archive's own error.
            ADD_FAILURE() << c.name << ": " << error.what();
        }
        // A failed read leaves info empty, whichever way it failed.
        EXPECT_TRUE(info.canvas_list.empty()) << c.name;
    }
}

} // namespace
