/*
 * Tests for FlashySerializer that save the canvas scene to an XML project archive and load it
 * back. They check byte-identical round trips, refused archives that leave the scene untouched,
 * failed saves that keep an earlier file, image paths resolved against the project folder, and
 * rollback when building a canvas throws. Each test builds on CanvasTest with two fresh temporary
 * folders: dir_ plays the project folder and outside_ a place beyond it, so saved paths show up as
 * relative or absolute. Scenes are compared through ProjectInfo snapshots from collectProjectInfo.
 * Registries are emptied in SetUp and again before each reload, so whatever a load adds comes from
 * the file.
 */
#include "project/FlashySerializer.h"

#include "app/TextConversion.h"
#include "canvas/ControlPointNodeImpl.h"
#include "canvas/InformatinBoard.h"
#include "markers/GridMarkerNode.h"
#include "markers/GridMarkerNodeImpl.h"
#include "markers/PointMarkerNode.h"
#include "markers/PointMarkerNodeImpl.h"
#include "project/ProjectArchive.h"
#include "project/ProjectInfo.h"
#include "project/ProjectScene.h"
#include "project/ResourceManagerImpl.h"
#include "project/SymbolRegistry.h"
#include "canvas/CanvasManagerImpl.h"
#include "canvas/CanvasNodeImpl.h"
#include "app/ValueAccessor.h"
#include "tests/app/FailureNoticeSupport.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/project/FailingWriteSupport.h"

#include <IImage.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <boost/algorithm/string/join.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using Vec = irr::core::vector2df;
using Line = irr::core::line2df;

// Converts through the path's narrow string, because the serializer, the image manager and the
// property store all take wide strings.
std::wstring wide(const fs::path& path) { return narrowToWide(path.string()); }

// Reads the whole file in binary mode so byte comparisons of two saves see exactly what was
// written; a file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes in binary mode and truncates, so a refused or previous file holds exactly these bytes.
void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path.string(), std::ios::binary) << bytes;
}

// Snapshot of the current scene in the same ProjectInfo form the archive is written from, so
// scenes can be compared without going through a file.
ProjectInfo collected()
{
    ProjectInfo info;
    collectProjectInfo(info);
    return info;
}

// Compares two snapshots field by field, in order. Size mismatches use ASSERT so the loops never
// index past the shorter list. Both sides must carry exactly one grid marker per canvas, which is
// the form a save produces even for a canvas with no lines.
void expectSameProject(const ProjectInfo& a, const ProjectInfo& b)
{
    ASSERT_EQ(a.canvas_list.size(), b.canvas_list.size());
    for (std::size_t i = 0; i < a.canvas_list.size(); ++i) {
        SCOPED_TRACE("canvas " + std::to_string(i));
        const CanvasInfo& x = a.canvas_list[i];
        const CanvasInfo& y = b.canvas_list[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.image_file, y.image_file);
        EXPECT_EQ(x.target_image_name, y.target_image_name);
        EXPECT_EQ(x.target_image_file, y.target_image_file);
        EXPECT_TRUE(x.canvas_rect == y.canvas_rect);
        EXPECT_TRUE(x.pixel_size == y.pixel_size);
        EXPECT_TRUE(x.resolution == y.resolution);
        ASSERT_EQ(x.control_list.size(), y.control_list.size());
        for (std::size_t j = 0; j < x.control_list.size(); ++j) {
            EXPECT_TRUE(x.control_list[j].origin == y.control_list[j].origin) << j;
            EXPECT_TRUE(x.control_list[j].dest == y.control_list[j].dest) << j;
            EXPECT_EQ(x.control_list[j].symbol, y.control_list[j].symbol) << j;
        }
        ASSERT_EQ(x.point_marker_list.size(), y.point_marker_list.size());
        for (std::size_t j = 0; j < x.point_marker_list.size(); ++j) {
            EXPECT_TRUE(x.point_marker_list[j].position == y.point_marker_list[j].position) << j;
            EXPECT_EQ(x.point_marker_list[j].symbol, y.point_marker_list[j].symbol) << j;
        }
        ASSERT_EQ(x.grid_marker_list.size(), 1u);
        ASSERT_EQ(y.grid_marker_list.size(), 1u);
        EXPECT_TRUE(x.grid_marker_list[0].edge_list == y.grid_marker_list[0].edge_list);
    }
    ASSERT_EQ(a.symbol_list.size(), b.symbol_list.size());
    for (std::size_t i = 0; i < a.symbol_list.size(); ++i)
        EXPECT_EQ(a.symbol_list[i].name, b.symbol_list[i].name);
    ASSERT_EQ(a.image_list.size(), b.image_list.size());
    for (std::size_t i = 0; i < a.image_list.size(); ++i) {
        EXPECT_EQ(a.image_list[i].name, b.image_list[i].name);
        EXPECT_EQ(a.image_list[i].path, b.image_list[i].path);
    }
}

// Fixture owning one serializer plus the two temporary folders; every test starts with empty
// symbol and image registries.
class FlashySerializerTest : public CanvasTest {
protected:
    void SetUp() override
    {
        // unique_path fills each % with a random hex digit, so concurrent runs get separate
        // folders.
        dir_ = fs::temp_directory_path() / fs::unique_path("velmo-project-%%%%-%%%%-%%%%");
        outside_ = fs::temp_directory_path() / fs::unique_path("velmo-outside-%%%%-%%%%-%%%%");
        fs::create_directories(dir_);
        fs::create_directories(outside_);
        // Clears the symbol and image registries so names left by an earlier test cannot appear in
        // this one's saves or comparisons.
        emptyRegistries();
    }
    void TearDown() override
    {
        // The base teardown runs first, then the folders go; the error_code overload keeps a
        // failed removal from throwing during teardown.
        CanvasTest::TearDown();
        boost::system::error_code error;
        fs::remove_all(dir_, error);
        fs::remove_all(outside_, error);
    }

    //! Writes a small PNG at file.
    static void writeImage(const fs::path& file)
    {
        // Creates parent folders first so callers can name nested paths. The image is 4 x 3, RGB,
        // one colour, and is dropped after writing because createImage hands back a reference the
        // caller must release.
        fs::create_directories(file.parent_path());
        irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
        irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2du(4, 3));
        image->fill(irr::video::SColor(255, 20, 120, 220));
        EXPECT_TRUE(driver->writeImageToFile(image, irr::io::path(file.string().c_str()))) << file;
        image->drop();
    }

    //! A canvas whose source and target are loaded from the project folder.
    CanvasNodeImpl* canvasWithImages(irr::s32 width, irr::s32 height, const fs::path& source, const fs::path& target)
    {
        CanvasNodeImpl* canvas = addCanvas(width, height);
        // Both requests pass dir_ as the root, so an image inside the project folder is recorded
        // relative to it and one outside stays absolute.
        canvas->loadImage(ImageRequest{wide(dir_), wide(source), ImageRequest::Source});
        canvas->loadImage(ImageRequest{wide(dir_), wide(target), ImageRequest::Target});
        return canvas;
    }

    //! Runs action with standard output captured.
    static std::string printed(const std::function<void()>& action)
    {
        // Captures stdout so diagnostics can be searched and stay out of the test log.
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    // One serializer serves every save and load in a test, so nothing can depend on a fresh
    // instance per call.
    FlashySerializer serializer_;
    fs::path dir_;
    fs::path outside_;
};

// Round trip: two canvases with swapped images, control points, a marker and grid lines are saved,
// reloaded into an empty scene, compared, and saved again to the same bytes.
TEST_F(FlashySerializerTest, RoundTripRebuildsEveryCanvasAndSavesTheSameBytes)
{
    const fs::path inside = dir_ / "img" / "inside.png";
    const fs::path outside = outside_ / "outside.png";
    writeImage(inside);
    writeImage(outside);
    ImageSourceManager::instance().loadImage(wide(dir_), wide(inside));
    ImageSourceManager::instance().loadImage(wide(dir_), wide(outside));
    SymbolRegistry::instance().addName(L"\u6771");

    // Four grid lines, two horizontal and two vertical, shared by both canvases.
    const std::vector<Line> lines = {Line(-0.4f, -0.3f, 0.4f, -0.3f), Line(-0.4f, 0.3f, 0.4f, 0.3f),
                                     Line(-0.2f, -0.35f, -0.2f, 0.35f), Line(0.2f, -0.35f, 0.2f, 0.35f)};
    const std::pair<irr::s32, irr::s32> sizes[] = {{40, 30}, {30, 40}};
    for (int i = 0; i < 2; ++i) {
        // Canvas 0 gets inside.png as source and outside.png as target; canvas 1 gets the reverse,
        // so each canvas stores one relative and one absolute path.
        CanvasNodeImpl* canvas = canvasWithImages(sizes[i].first, sizes[i].second, i ? outside : inside,
                                                  i ? inside : outside);
        // s is 0.05 for canvas 0 and 0.10 for canvas 1, so the canvases' destinations differ and a
        // mix-up between them would show.
        const float s = 0.05f * static_cast<float>(i + 1);
        canvas->getControlPointNode()->addControlPoint(Vec(-0.1f, 0.1f), Vec(-0.1f + s, 0.1f), L"\u5317");
        canvas->getControlPointNode()->addControlPoint(Vec(0.2f, -0.1f), Vec(0.2f, -0.1f - s), L"sym <&> 2");
        // The marker sits at x 0 on canvas 0 and x 0.1 on canvas 1.
        canvas->getPointMarkerNode()->addMarker(Vec(0.1f * static_cast<float>(i), 0.05f));
        canvas->getPointMarkerNode()->setSymbol(0, L"\u5370");
        canvas->getGridMarkerNode()->setLines(lines);
        canvas->refresh();
    }

    const fs::path first = dir_ / "project.xml";
    ASSERT_TRUE(serializer_.saveProject(wide(first)));
    const ProjectInfo before = collected();
    ASSERT_EQ(before.canvas_list.size(), 2u);
    const CanvasInfo& saved = before.canvas_list[0];
    // inside.png lies under dir_, so it is stored as "./img/inside.png"; outside.png does not, so
    // its full path is kept.
    EXPECT_EQ(saved.image_file, L"./img/inside.png");
    EXPECT_EQ(saved.target_image_file, wide(outside));
    EXPECT_EQ(saved.control_list.size(), 2u);
    EXPECT_EQ(saved.control_list[0].symbol, L"\u5317");
    ASSERT_EQ(saved.point_marker_list.size(), 1u);
    EXPECT_TRUE(saved.point_marker_list[0].position == Vec(0.f, 0.05f));
    EXPECT_EQ(saved.point_marker_list[0].symbol, L"\u5370");
    EXPECT_EQ(saved.grid_marker_list[0].edge_list.size(), 4u);
    // Checks the raw XML as well, so the relative form is what reaches the file and not only the
    // snapshot.
    EXPECT_NE(readBytes(first).find("<image_file>./img/inside.png</image_file>"), std::string::npos);

    // Read back into an empty scene, symbols and images included.
    emptyRegistries();
    // Both registries must be empty before the load, so every symbol and image afterwards was
    // restored from the file.
    ASSERT_TRUE(SymbolRegistry::instance().names().empty());
    ASSERT_TRUE(ImageSourceManager::instance().imageNames().empty());
    ASSERT_TRUE(serializer_.loadProject(wide(first)));
    ASSERT_EQ(CanvasManager::instance().canvasCount(), 2u);
    expectSameProject(before, collected());

    const fs::path second = dir_ / "again.xml";
    ASSERT_TRUE(serializer_.saveProject(wide(second)));
    // A second save of the reloaded scene must match the first byte for byte, which holds only if
    // loading restores everything that saving writes.
    EXPECT_EQ(readBytes(second), readBytes(first));
}

// An older archive without pixel_size loads with a pixel size of 0 x 0 and its stored resolution
// and rectangle.
TEST_F(FlashySerializerTest, AFileWithoutPixelSizeBuildsItsCanvasFromRectangleAndResolution)
{
    writeImage(dir_ / "a.png");
    // The fixture is copied into dir_ so its relative image path is found in the file's own
    // folder, next to the a.png written just before.
    fs::copy_file(fs::path(VELMO_TEST_DATA_DIR) / "project-canvas-v1.xml", dir_ / "old.xml");
    ASSERT_TRUE(serializer_.loadProject(wide(dir_ / "old.xml")));
    ASSERT_EQ(CanvasManager::instance().canvasCount(), 1u);
    const ProjectInfo info = collected();
    const CanvasInfo& canvas = info.canvas_list[0];
    EXPECT_TRUE(canvas.pixel_size == irr::core::dimension2di(0, 0));
    EXPECT_TRUE(canvas.resolution == irr::core::dimension2di(24, 18));
    // The rectangle's height-to-width ratio, 0.75 / 1.0, equals the resolution's 18 / 24.
    EXPECT_TRUE(canvas.canvas_rect == irr::core::rectf(-0.5f, -0.375f, 0.5f, 0.375f));
    EXPECT_EQ(canvas.image_file, L"./a.png"); // found under the file's own folder
    EXPECT_TRUE(canvas.target_image_file.empty());
    ASSERT_EQ(canvas.control_list.size(), 1u);
    EXPECT_EQ(canvas.control_list[0].symbol, L"\u5317");
    ASSERT_EQ(canvas.point_marker_list.size(), 1u);
    EXPECT_TRUE(canvas.point_marker_list[0].position == Vec(0.25f, -0.125f));
    EXPECT_EQ(canvas.point_marker_list[0].symbol, L"p");
    ASSERT_EQ(canvas.grid_marker_list[0].edge_list.size(), 1u);
    EXPECT_TRUE(canvas.grid_marker_list[0].edge_list[0] == Line(0.f, 0.f, 0.5f, 0.25f));
}

// A canvas with no grid lines is still written with one grid marker, and its pixel size is that of
// the canvas.
TEST_F(FlashySerializerTest, ACanvasWithoutGridLinesIsWrittenWithOneEmptyGridMarker)
{
    addCanvas(20, 10);
    const fs::path file = dir_ / "plain.xml";
    ASSERT_TRUE(serializer_.saveProject(wide(file)));
    ProjectInfo info;
    // Parses the saved file directly into a ProjectInfo, without the scene, so the archive's own
    // contents are checked.
    readProjectArchive(readBytes(file), info);
    ASSERT_EQ(info.canvas_list.size(), 1u);
    ASSERT_EQ(info.canvas_list[0].grid_marker_list.size(), 1u);
    EXPECT_TRUE(info.canvas_list[0].grid_marker_list[0].edge_list.empty());
    EXPECT_TRUE(info.canvas_list[0].pixel_size == irr::core::dimension2di(20, 10));
}

// Each malformed or oversized archive is refused with a logged and printed reason, and the scene's
// canvases, symbols and images stay as they were; a file that does not exist fails silently.
TEST_F(FlashySerializerTest, RefusedFilesReachNothingOfTheScene)
{
    const std::string base = readBytes(fs::path(VELMO_TEST_DATA_DIR) / "project-current.xml");
    // Replaces the first occurrence of from. With an empty from, find returns 0 and nothing is
    // removed, so replaced("", "") is the fixture with only the symbol rename. The 14 is the
    // length of "<name>p</name>".
    const auto replaced = [&base](const std::string& from, const std::string& to) {
        std::string text = base;
        text.replace(text.find(from), from.size(), to);
        // A symbol no other file carries: it must not reach the registry.
        text.replace(text.find("<name>p</name>"), 14, "<name>refused-symbol</name>");
        return text;
    };
    // The fixture changed and written again: each canvas within its own limits
    // where only a bound of the whole is passed.
    const auto rewritten = [&replaced](const std::function<void(ProjectInfo&)>& change) {
        // Parses the fixture, applies change and writes it again with writeProjectArchive.
        // Oversized cases come out well formed in every other respect, so only the intended bound
        // is broken.
        ProjectInfo info;
        readProjectArchive(replaced("", ""), info);
        change(info);
        std::wostringstream text;
        writeProjectArchive(text, info);
        return wideToNarrow(text.str());
    };
    struct Case {
        const char* name;
        std::string text;
        const char* diagnostic;
    };
    // Each case pairs a label and the file text with a fragment that must appear on stdout.
    const Case cases[] = {
        {"canvas version 4", replaced("tracking_level=\"0\" version=\"3\"", "tracking_level=\"0\" version=\"4\""),
         "class version CanvasInfo"},
        {"wrong signature", replaced("serialization::archive", "serialization::archivX"), "invalid signature"},
        {"truncated", replaced("", "").substr(0, base.size() * 2 / 3), "archive_exception"},
        {"count 2147483647", replaced("<count>1</count>\n\t\t\t\t<item_version>1</item_version>",
                                      "<count>2147483647</count>\n\t\t\t\t<item_version>1</item_version>"),
         "claims 2147483647 items"},
        {"NaN coordinate", replaced("<x>0.125</x>", "<x>nan</x>"), "archive_exception"},
        {"resolution 0 x 5", replaced("<width>48</width>\n\t\t\t\t<height>36</height>",
                                      "<width>0</width>\n\t\t\t\t<height>5</height>"),
         "resolution 0 x 5"},
        {"resolution 300 x 300", replaced("<width>48</width>\n\t\t\t\t<height>36</height>",
                                          "<width>300</width>\n\t\t\t\t<height>300</height>"),
         "resolution 300 x 300"},
        {"pixel size -1 x 10", replaced("<width>40</width>\n\t\t\t\t<height>30</height>",
                                        "<width>-1</width>\n\t\t\t\t<height>10</height>"),
         "pixel_size -1 x 10"},
        {"coordinate 1e30", replaced("<x>0.125</x>", "<x>1e30</x>"), "a control point is not finite or beyond"},
        {"coordinate 3e38", replaced("<y>-0.125</y>", "<y>3e38</y>"), "a point marker is not finite or beyond"},
        {"control points over the bound", rewritten([](ProjectInfo& info) {
             // One more control point than canvas_limits allows; the expected text names 2001
             // against a limit of 2000.
             info.canvas_list[0].control_list.resize(canvas_limits::maxControlPoints + 1);
         }),
         "2001 control points, more than 2000"},
        {"canvases over the mesh budget", rewritten([](ProjectInfo& info) {
             // Five canvases, each with resolution 255 x 255; the expected total, 327680, is five
             // times 256 x 256.
             info.canvas_list[0].resolution = irr::core::dimension2di(255, 255);
             info.canvas_list.resize(5, info.canvas_list[0]);
         }),
         "add up to 327680 mesh vertices"},
        {"symbol list name over the bound", replaced("<name>\xE5\x8C\x97</name>", "<name>" + std::string(257, 'n') + "</name>"),
         "symbol_list: a symbol name of 257 characters is longer than maxSymbolNameLength (256)"},
        {"control point symbol over the bound",
         replaced("<symbol>\xE5\x8C\x97</symbol>", "<symbol>" + std::string(5 << 20, 's') + "</symbol>"),
         "canvas 1: a control point's a symbol name of 5242880 characters"},
    };
    // The scene holds one canvas before the loop; after each refused load it must still hold only
    // that one.
    addCanvas(20, 10);
    const std::vector<std::wstring> names = SymbolRegistry::instance().names();
    const std::vector<std::wstring> images = ImageSourceManager::instance().imageNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir_ / "refused.xml";
        writeBytes(file, c.text);
        bool loaded = true;
        std::vector<std::wstring> lines;
        std::vector<std::wstring> told;
        const std::string out = printed([&] {
            // Three layers of capture: stdout, the notices shown to the window and the "RES" log
            // lines. Equal notices and log lines mean every logged line also reached the window.
            told = noticedLines([&] { lines = logged("RES", [&] { loaded = serializer_.loadProject(wide(file)); }); });
        });
        EXPECT_FALSE(loaded);
        EXPECT_EQ(told, lines) << "the window is not told";
        EXPECT_NE(out.find(c.diagnostic), std::string::npos) << out;
        ASSERT_EQ(lines.size(), 1u);
        // The one log line names the file in quotes, followed by a colon and a reason.
        EXPECT_NE(lines[0].find(L"NOT LOADED: \"" + wide(file) + L"\": "), std::wstring::npos) << c.name;
        // There must be text after the closing quote and colon, so an empty reason fails the
        // check.
        EXPECT_GT(lines[0].size(), lines[0].find(L"\": ") + 3) << "no reason given for " << c.name;
        EXPECT_EQ(CanvasManager::instance().canvasCount(), 1u);
        EXPECT_EQ(SymbolRegistry::instance().names(), names);
        EXPECT_EQ(ImageSourceManager::instance().imageNames(), images);
    }
    // A file that is not there is no error to print.
    bool loaded = true;
    // A file that does not exist prints nothing yet still answers false.
    EXPECT_EQ(printed([&] { loaded = serializer_.loadProject(wide(dir_ / "missing.xml")); }), "");
    EXPECT_FALSE(loaded);
}

// Saves that would write non-finite coordinates, or that cannot be written at all, answer false,
// log one "NOT SAVED" line with a reason, and leave an earlier file and its folder as they were.
TEST_F(FlashySerializerTest, SavesThatCouldNotBeReadBackOrWrittenAnswerFalse)
{
    // Every refusal says why on "RES", and a previous file stays as it was.
    struct Case {
        const char* name;
        float coordinate;
        fs::path path;
        bool diskFull;
        const wchar_t* reason;
    };
    // The first two cases fail on the data, the next two on the path, and the last on a file size
    // limit of 100 bytes.
    const std::vector<Case> cases = {
        {"NaN coordinate", std::numeric_limits<float>::quiet_NaN(), dir_ / "nan.xml", false, L"not finite"},
        {"infinite coordinate", std::numeric_limits<float>::infinity(), dir_ / "inf.xml", false, L"not finite"},
        {"folder missing", 0.25f, dir_ / "no-such-folder" / "p.xml", false, L"no such folder"},
        {"path is a folder", 0.25f, dir_, false, L"not a regular file"},
        {"disk full", 0.25f, dir_ / "full.xml", true, L"File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas each round, whose single control point carries the case's coordinate.
        CanvasNodeImpl* canvas = addCanvas(20, 10);
        canvas->getControlPointNode()->addControlPoint(Vec(c.coordinate, 0.f), Vec(0.f, 0.f), L"");
        // In the "path is a folder" case the path is dir_ itself, where no previous file can be
        // written or checked.
        const bool regular = c.path != dir_;
        // Writes known bytes first, so the check afterwards shows a failed save did not touch
        // them.
        if (regular && fs::exists(c.path.parent_path()))
            writeBytes(c.path, "previous content");
        bool saved = true;
        std::vector<std::wstring> lines;
        const auto save = [&] {
            // The limit exists only for the disk-full case and only while the save runs, because
            // the unique_ptr releases it when the lambda returns; for other cases it holds null.
            std::unique_ptr<FileSizeLimit> limit(c.diskFull ? new FileSizeLimit(100) : nullptr);
            saved = serializer_.saveProject(wide(c.path));
        };
        const auto told = noticedLines([&] { lines = logged("RES", save); });
        EXPECT_FALSE(saved);
        EXPECT_EQ(told, lines) << "the window is not told";
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(L"NOT SAVED"), std::wstring::npos) << wideToNarrow(lines[0]);
        EXPECT_NE(lines[0].find(c.reason), std::wstring::npos) << wideToNarrow(lines[0]);
        if (regular && fs::exists(c.path.parent_path())) {
            EXPECT_EQ(readBytes(c.path), "previous content");
            // No temporary files may be left beside the target after a failed save.
            EXPECT_EQ(temporaryFilesBeside(c.path.string()), std::vector<std::string>{});
        }
        EXPECT_TRUE(fs::is_directory(dir_));
        // Removes the case's canvas so the next round starts with an empty scene.
        CanvasManager::instance().releaseAll();
    }
}

// A project with non-ASCII folder and file names, 40 control points and 1200 symbols saves to more
// than 64 KiB and survives a load and a second save unchanged.
TEST_F(FlashySerializerTest, ALargeJapaneseProjectLoadsAndSavesBackUnchanged)
{
    const fs::path image = dir_ / "\xE7\x94\xBB\xE5\x83\x8F" / "\xE5\x9C\xB0\xE5\x9B\xB3.png"; // 画像/地図.png
    writeImage(image);
    ImageSourceManager::instance().loadImage(wide(dir_), wide(image));
    CanvasNodeImpl* canvas = canvasWithImages(64, 48, image, image);
    for (int i = 0; i < 40; ++i) {
        const float t = static_cast<float>(i) / 40.f;
        // Origins step across x from -0.5; each destination sits 0.01 to the right and 0.01 lower.
        canvas->getControlPointNode()->addControlPoint(Vec(t - 0.5f, 0.3f * t - 0.2f), Vec(t - 0.49f, 0.3f * t - 0.21f),
                                                       L"\u5236\u5FA1\u70B9" + std::to_wstring(i));
    }
    for (int i = 0; i < 1200; ++i)
        SymbolRegistry::instance().addName(L"\u8A18\u53F7\u306E\u540D\u524D\u3068\u8AAC\u660E" + std::to_wstring(i));

    const fs::path first = dir_ / "\xE6\x97\xA5\xE6\x9C\xAC.xml"; // 日本.xml
    ASSERT_TRUE(serializer_.saveProject(wide(first)));
    const std::string bytes = readBytes(first);
    // The output must be larger than 64 KiB, so the file is not small enough to fit in one modest
    // buffer.
    EXPECT_GT(bytes.size(), 64u * 1024u);
    EXPECT_NE(bytes.find("./\xE7\x94\xBB\xE5\x83\x8F/\xE5\x9C\xB0\xE5\x9B\xB3.png"), std::string::npos);

    emptyRegistries();
    ASSERT_TRUE(serializer_.loadProject(wide(first)));
    // After loading, the registry holds the 1200 listed names plus the 40 control point symbols,
    // 1240 in all.
    EXPECT_EQ(SymbolRegistry::instance().names().size(), 1200u + 40u);
    const fs::path second = dir_ / "again.xml";
    ASSERT_TRUE(serializer_.saveProject(wide(second)));
    EXPECT_EQ(readBytes(second), bytes);
}

//! The text of a value hook of the first canvas.
std::wstring firstCanvasText(const wchar_t* key)
{
    // Finds the named value hook on canvas 0 and reads it as text; the tests use it to see the
    // image names and paths a canvas reports.
    ValueAccessor<std::wstring> value(CanvasManager::instance().canvasAt(0)->getNamedAccess().find(key));
    return value.get_();
}

// Loading merges into the registries: names and images present before the open stay and come
// first, followed by the file's.
TEST_F(FlashySerializerTest, OpeningKeepsTheSymbolsAndImagesLoadedBefore)
{
    writeImage(dir_ / "in-file.png");
    writeImage(outside_ / "before.png");
    canvasWithImages(40, 30, dir_ / "in-file.png", dir_ / "in-file.png");
    SymbolRegistry::instance().addName(L"in-file");
    ASSERT_TRUE(serializer_.saveProject(wide(dir_ / "p.xml")));

    emptyRegistries();
    ImageSourceManager::instance().loadImage(wide(outside_), wide(outside_ / "before.png"));
    SymbolRegistry::instance().addName(L"before");
    ASSERT_TRUE(serializer_.loadProject(wide(dir_ / "p.xml")));
    EXPECT_EQ(SymbolRegistry::instance().names(), (std::vector<std::wstring>{L"before", L"in-file"}));
    EXPECT_EQ(ImageSourceManager::instance().imageNames(), (std::vector<std::wstring>{L"before.png", L"in-file.png"}));
}

// After a load, each canvas shows what the chosen edit type edits: the matching control point
// parts and labels, the point or grid markers, and the matching rows in the information board.
TEST_F(FlashySerializerTest, AProjectOpenedWhileAnEditTypeIsChosenShowsWhatThatTypeEdits)
{
    CanvasNodeImpl* made = addCanvas(40, 30);
    made->getControlPointNode()->addControlPoint(Vec(-0.1f, 0.1f), Vec(-0.05f, 0.1f), L"a");
    made->getControlPointNode()->addControlPoint(Vec(0.2f, -0.1f), Vec(0.2f, -0.15f), L"b");
    made->getPointMarkerNode()->addMarker(Vec(0.1f, 0.05f));
    made->getGridMarkerNode()->setLines({Line(-0.4f, 0.f, 0.4f, 0.f)});
    made->refresh();
    const fs::path file = dir_ / "modes.xml";
    ASSERT_TRUE(serializer_.saveProject(wide(file)));

    struct Case {
        const wchar_t* editType;
        irr::u32 controlParts; // origins 1, destinations 2, edges 4
        bool pointMarkers;
        bool gridMarker;
        std::size_t listRows; // the point list beside the canvas
    };
    // For origin, 5 is origins plus edges (1 | 4); for dest, 6 is destinations plus edges (2 | 4).
    // The list shows two rows for the two control points, one for the single point marker, and
    // none otherwise.
    const Case cases[] = {
        {L"origin", 5, false, false, 2}, {L"dest", 6, false, false, 2},  {L"pmarker", 0, true, false, 1},
        {L"gmarker", 0, false, true, 0}, {L"default", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        // The edit type names are all ASCII, so narrowing each wide character gives a readable
        // trace label.
        SCOPED_TRACE(std::string(c.editType, c.editType + std::wcslen(c.editType)));
        emptyRegistries();
        // The edit type is chosen before the load, so the canvases the load builds must take it up
        // themselves.
        CanvasManager::instance().setEditType(c.editType);
        ASSERT_TRUE(serializer_.loadProject(wide(file)));
        auto* canvas = dynamic_cast<CanvasNodeImpl*>(CanvasManager::instance().canvasAt(0));
        ASSERT_TRUE(canvas);
        auto& points = dynamic_cast<ControlPointNodeImpl&>(*canvas->getControlPointNode());
        EXPECT_EQ(points.controls().visibleParts, c.controlParts);
        // Control point labels are visible exactly when some control point part is.
        for (const auto& label : points.symbols().elements_)
            EXPECT_EQ(label->isVisible(), c.controlParts != 0);
        EXPECT_EQ(dynamic_cast<PointMarkerNodeImpl&>(*canvas->getPointMarkerNode()).isActive(), c.pointMarkers);
        EXPECT_EQ(dynamic_cast<GridMarkerNodeImpl&>(*canvas->getGridMarkerNode()).isActive(), c.gridMarker);
        EXPECT_EQ(canvas->informationBoard().list_.size(), c.listRows);
    }
}

// When building any of the file's canvases throws, the load answers false and the scene,
// registries and driver textures are as before; the same holds when opening through the resource
// manager, which also keeps the project paths.
TEST_F(FlashySerializerTest, AFailureWhileApplyingLeavesTheSceneAsItWas)
{
    // The file: three canvases with images, symbols on their points, a symbol list.
    writeImage(dir_ / "file.png");
    // Three canvases showing the same image, each with a control point carrying its own symbol.
    for (int i = 0; i < 3; ++i) {
        CanvasNodeImpl* canvas = canvasWithImages(40, 30, dir_ / "file.png", dir_ / "file.png");
        addPoint(canvas, Vec(-0.1f, 0.f), Vec(-0.1f, 0.05f), L"point-" + std::to_wstring(i));
    }
    SymbolRegistry::instance().addName(L"listed");
    const fs::path file = dir_ / "p.xml";
    ASSERT_TRUE(serializer_.saveProject(wide(file)));

    // The scene before: one canvas with its own image and symbol.
    emptyRegistries();
    // The scene before the load: one canvas with its own image from outside_ and a control point
    // labelled "before".
    writeImage(outside_ / "before.png");
    CanvasNodeImpl* kept = addCanvas(20, 10);
    kept->loadImage(ImageRequest{wide(outside_), wide(outside_ / "before.png"), ImageRequest::Source});
    addPoint(kept, Vec(0.1f, 0.f), Vec(0.1f, 0.02f), L"before");
    const std::vector<std::wstring> names = SymbolRegistry::instance().names();
    const std::vector<std::wstring> images = ImageSourceManager::instance().imageNames();
    // The save left the file's image in the driver's cache: each open decodes it anew.
    irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
    const irr::io::path fileImage((dir_ / "file.png").string().c_str());
    // With the cached texture removed, the texture count taken next does not include the file's
    // image, so any texture a failed load leaves behind shows up.
    driver->removeTexture(driver->findTexture(fileImage));
    const irr::u32 textures = driver->getTextureCount();

    auto& manager = dynamic_cast<CanvasManagerImpl&>(CanvasManager::instance());
    // The factory throws std::bad_alloc on the first, second and third canvas in turn, so rollback
    // is checked after zero, one and two canvases were already built.
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE("canvas " + std::to_string(failing) + " cannot be made");
        int made = 0;
        manager.setCanvasFactory([&made, failing] {
            if (++made == failing)
                throw std::bad_alloc();
            return createCanvasNode();
        });
        bool loaded = true;
        const std::vector<std::wstring> lines =
            logged("RES", [&] { printed([&] { loaded = serializer_.loadProject(wide(file)); }); });
        // The normal factory is restored before any ASSERT, so a failed check does not leave the
        // throwing factory in place for later code.
        manager.setCanvasFactory(&createCanvasNode);
        EXPECT_FALSE(loaded);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(L"NOT LOADED"), std::wstring::npos) << wideToNarrow(lines.back());
        ASSERT_EQ(CanvasManager::instance().canvasCount(), 1u);
        EXPECT_EQ(CanvasManager::instance().canvasAt(0), kept);
        EXPECT_EQ(SymbolRegistry::instance().names(), names);
        EXPECT_EQ(ImageSourceManager::instance().imageNames(), images);
        // The registry keeps one entry, the kept canvas's label; labels of canvases built before
        // the throw must be gone.
        EXPECT_EQ(SymbolRegistry::instance().entryCount(), 1u) << "only the kept canvas's label";
        EXPECT_EQ(driver->findTexture(fileImage), nullptr) << "the image it loaded leaves the driver";
        EXPECT_EQ(driver->getTextureCount(), textures);
        // The next frames draw what is left.
        irr::IrrlichtDevice* device = App::instance().device();
        // Draws three frames over what remains, so the scene must still be drawable after
        // rollback.
        for (int frame = 0; frame < 3; ++frame) {
            device->getVideoDriver()->beginScene(true, true, irr::video::SColor(255, 100, 100, 100));
            device->getSceneManager()->drawAll();
            device->getVideoDriver()->endScene();
        }
    }
    // Through プロジェクト → 読込: the project paths stay too.
    PropertyStore::instance().setString(L"project.root", L"/old");
    PropertyStore::instance().setString(L"project.path", L"/old/p.xml");
    const fs::path answers = dir_ / "answers";
    std::ofstream(answers.string()) << file.string() << "\n";
    ::setenv("VELMO_PATHPICKER_SCRIPT", answers.c_str(), 1);
    // Here the second canvas is the one that throws.
    int made = 0;
    manager.setCanvasFactory([&made] {
        if (++made == 2)
            throw std::bad_alloc();
        return createCanvasNode();
    });
    printed([] { ResourceManagerImpl(std::make_shared<FlashySerializer>()).openProject(); });
    manager.setCanvasFactory(&createCanvasNode);
    ::unsetenv("VELMO_PATHPICKER_SCRIPT");
    // The open through the resource manager fails, so the scene still has just the kept canvas,
    // and the project paths, symbols and texture count are as before.
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 1u);
    EXPECT_EQ(PropertyStore::instance().getString(L"project.root"), L"/old");
    EXPECT_EQ(PropertyStore::instance().getString(L"project.path"), L"/old/p.xml");
    EXPECT_EQ(SymbolRegistry::instance().names(), names);
    EXPECT_EQ(driver->getTextureCount(), textures);

    // With the normal factory the same file loads and adds its three canvases to the kept one,
    // giving four.
    ASSERT_TRUE(serializer_.loadProject(wide(file))) << "the same file loads when nothing fails";
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 4u);
}

// Images that cannot be found on load keep their recorded names and paths, are logged as MISSING
// once each, and are written back unchanged by a later save.
TEST_F(FlashySerializerTest, MissingImagesKeepTheirNamesAndPathsThroughASave)
{
    // A project whose images lie beside it, copied alone into another folder.
    writeImage(dir_ / "scan.png");
    // The target lies in a subfolder, so its kept path has more than one component.
    writeImage(dir_ / "img" / "ref.png");
    canvasWithImages(40, 30, dir_ / "scan.png", dir_ / "img" / "ref.png");
    ASSERT_TRUE(serializer_.saveProject(wide(dir_ / "p.xml")));
    fs::copy_file(dir_ / "p.xml", outside_ / "p.xml");

    emptyRegistries();
    std::vector<std::wstring> lines;
    std::vector<std::wstring> told;
    printed([&] {
        told = noticedLines([&] { lines = logged("RES", [&] { ASSERT_TRUE(serializer_.loadProject(wide(outside_ / "p.xml"))); }); });
    });
    // Notices and log lines must match, so each MISSING line also reaches the window.
    EXPECT_EQ(told, lines) << "the window is not told why the canvas is blank";
    for (const wchar_t* path : {L"\"./scan.png\"", L"\"./img/ref.png\""}) {
        const auto named = [path](const std::wstring& line) {
            return line.find(L"MISSING") != std::wstring::npos && line.find(path) != std::wstring::npos;
        };
        // Each relative image path is named in exactly one MISSING line.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), named), 1) << wideToNarrow(path);
    }
    EXPECT_EQ(firstCanvasText(L"source_image"), L"scan.png");
    EXPECT_EQ(firstCanvasText(L"target_image_path"), L"./img/ref.png");
    // The kept path follows the project folder, as a loaded image's does.
    ImageSourceManager::instance().setProjectRoot(wide(dir_));
    // The kept path stays tied to outside_, where the file was opened; with the root set to dir_
    // it lies outside the project and shows as absolute, and with the root back at outside_ it is
    // relative again.
    EXPECT_EQ(firstCanvasText(L"target_image_path"), wide(outside_ / "img" / "ref.png"));
    ImageSourceManager::instance().setProjectRoot(wide(outside_));
    EXPECT_EQ(firstCanvasText(L"target_image_path"), L"./img/ref.png");

    // Saved there, the file names the images as before.
    ASSERT_TRUE(serializer_.saveProject(wide(outside_ / "saved.xml")));
    // The image elements and both image-list entries must keep the original relative paths.
    const std::string saved = readBytes(outside_ / "saved.xml");
    for (const char* element : {"<image_file>./scan.png</image_file>", "<target_image_file>./img/ref.png</target_image_file>",
                                "<path>./scan.png</path>", "<path>./img/ref.png</path>"})
        EXPECT_NE(saved.find(element), std::string::npos) << element << " in " << saved;

    // Reopened next to its images, it shows them.
    fs::copy_file(outside_ / "saved.xml", dir_ / "saved.xml");
    // Reopened from dir_, where the images really are, both images load and the canvas shows them.
    emptyRegistries();
    ASSERT_TRUE(serializer_.loadProject(wide(dir_ / "saved.xml")));
    EXPECT_EQ(ImageSourceManager::instance().imageNames(), (std::vector<std::wstring>{L"scan.png", L"ref.png"}));
    EXPECT_EQ(firstCanvasText(L"target_image"), L"ref.png");
}

// An image in the project's image list that no canvas uses survives a load where it is absent and
// a save, written once, until removeUnused drops it.
TEST_F(FlashySerializerTest, ListedImagesNoCanvasUsesStayListedUntilAReset)
{
    // The image list names spare.png besides the canvas's images.
    writeImage(dir_ / "scan.png");
    // spare.png is loaded into the image manager only, never onto a canvas.
    writeImage(dir_ / "spare.png");
    canvasWithImages(40, 30, dir_ / "scan.png", dir_ / "scan.png");
    ASSERT_TRUE(ImageSourceManager::instance().loadImage(wide(dir_), L"./spare.png"));
    ASSERT_TRUE(serializer_.saveProject(wide(dir_ / "p.xml")));
    ASSERT_NE(readBytes(dir_ / "p.xml").find("<path>./spare.png</path>"), std::string::npos);

    // Opened where no image is, saved: spare.png is listed still, once.
    fs::copy_file(dir_ / "p.xml", outside_ / "p.xml");
    // Opened from outside_, where none of the images exist.
    emptyRegistries();
    printed([&] { ASSERT_TRUE(serializer_.loadProject(wide(outside_ / "p.xml"))); });
    ASSERT_TRUE(serializer_.saveProject(wide(outside_ / "saved.xml")));
    const std::string saved = readBytes(outside_ / "saved.xml");
    const std::string spare = "<path>./spare.png</path>";
    ASSERT_NE(saved.find(spare), std::string::npos) << saved;
    // The first and last occurrences coincide, so spare.png is written exactly once.
    EXPECT_EQ(saved.find(spare), saved.rfind(spare)) << saved;

    // A reset lets go of what no canvas uses, as it does for loaded images.
    ImageSourceManager::instance().removeUnused();
    // After removeUnused the save drops spare.png but keeps scan.png, which the canvas still uses.
    ASSERT_TRUE(serializer_.saveProject(wide(outside_ / "reset.xml")));
    const std::string reset = readBytes(outside_ / "reset.xml");
    EXPECT_EQ(reset.find(spare), std::string::npos) << reset;
    EXPECT_NE(reset.find("<path>./scan.png</path>"), std::string::npos) << "the canvas's image stays";
}

TEST_F(FlashySerializerTest, AnImageThatCannotBeLoadedIsLoggedOnceAndSaysWhatIsThere)
{
    // Two canvases show x.png as source and target; the image list names it too.
    writeImage(dir_ / "x.png");
    // Two canvases, each using x.png as source and target, so the one image is asked for four
    // times plus once from the image list.
    canvasWithImages(40, 30, dir_ / "x.png", dir_ / "x.png");
    canvasWithImages(40, 30, dir_ / "x.png", dir_ / "x.png");
    ASSERT_TRUE(serializer_.saveProject(wide(dir_ / "p.xml")));
    const std::string whole = readBytes(dir_ / "x.png");

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::wstring failed; //!< the one FAILED line's end
        std::wstring kept;   //!< the start of the one line that keeps it
    };
    // Each case replaces x.png with a different broken thing. failed is the text after the quoted
    // name on the single FAILED line. kept is the start of the single line that records the path
    // as MISSING or UNUSABLE.
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, L": there is no such file", L"MISSING: \"./x.png\""},
        {"a link to nothing", [this](const fs::path& x) { fs::create_symlink(outside_ / "gone.png", x); },
         L": it is a symbolic link to nothing", L"MISSING: \"./x.png\""},
        {"a FIFO", [](const fs::path& x) { ASSERT_EQ(::mkfifo(x.c_str(), 0600), 0); }, L": it is a FIFO",
         L"UNUSABLE: \"./x.png\" (\"" + wide(dir_ / "x.png") + L"\"): it is a FIFO;"},
        {"a directory", [](const fs::path& x) { fs::create_directories(x); }, L": it is a directory",
         L"UNUSABLE: \"./x.png\" (\"" + wide(dir_ / "x.png") + L"\"): it is a directory;"},
        {"a file cut short", [&whole](const fs::path& x) { writeBytes(x, whole.substr(0, whole.size() / 2)); },
         L"", L"UNUSABLE: \"./x.png\" (\"" + wide(dir_ / "x.png") + L"\"): it was refused;"},
    };
    // The driver keeps a texture by its path after its record is gone: x.png is decoded afresh.
    irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
    // Each case starts with empty registries and no cached texture for x.png, so the image is
    // looked up and decoded again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyRegistries();
        // The driver can hold a texture for that path from an earlier round; removing it makes the
        // load open the file again.
        if (irr::video::ITexture* cached = driver->findTexture(irr::io::path((dir_ / "x.png").string().c_str())))
            driver->removeTexture(cached);
        fs::remove_all(dir_ / "x.png");
        // Removing whatever stood at the path first lets each case build its own kind of entry.
        c.make(dir_ / "x.png");
        std::vector<std::wstring> lines;
        printed([&] { lines = logged("RES", [&] { ASSERT_TRUE(serializer_.loadProject(wide(dir_ / "p.xml"))); }); });
        const auto count = [&lines](const std::wstring& text) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&text](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
        };
        const std::wstring failed = L"FAILED: \"./x.png\"" + c.failed;
        // Exactly one FAILED line per load, however many places name the image.
        EXPECT_EQ(count(L"FAILED: "), 1) << wideToNarrow(boost::algorithm::join(lines, L"\n"));
        EXPECT_EQ(count(failed), 1) << wideToNarrow(failed);
        EXPECT_EQ(count(c.kept), 1) << wideToNarrow(c.kept);
        // A MISSING line is expected only when kept starts with "MISSING", that is only when
        // nothing usable is at the path; a FIFO, directory or cut file is UNUSABLE, not missing.
        EXPECT_EQ(count(L"MISSING"), c.kept.rfind(L"MISSING", 0) == 0 ? 1 : 0) << "only what is not there is missing";
        // Whatever the failure, the canvas keeps the path it was saved with.
        EXPECT_EQ(firstCanvasText(L"target_image_path"), L"./x.png");
    }
}

TEST_F(FlashySerializerTest, RelativeImagePathsAreTakenAgainstTheProjectFolderWhereverVelmoStarts)
{
    // A project written elsewhere names its images relative to its folder,
    // without "./"; the start folders hold other images at those paths.
    const fs::path folder = dir_ / "work" / "P";
    // The project lives in work/P. Its source image is at imgs/scan.png below it, and its target
    // is in the sibling folder work/A.
    const fs::path project = folder / "p.xml";
    const fs::path scan = folder / "imgs" / "scan.png";
    const fs::path sibling = dir_ / "work" / "A" / "scan.png";
    // Two decoys sit where the relative paths would point from the start folders:
    // start1/imgs/scan.png, and A/scan.png one level above start2.
    for (const fs::path& image : {scan, sibling, dir_ / "start1" / "imgs" / "scan.png", dir_ / "A" / "scan.png"})
        writeImage(image);
    fs::create_directories(dir_ / "start2");
    fs::create_directories(dir_ / "links");
    // A relative symlink in another folder leads to the project. Resolving "../A/scan.png" from
    // the link's folder would reach the decoy, so the real file's folder must be used.
    fs::create_symlink("../work/P/p.xml", dir_ / "links" / "current.xml");
    std::string text = readBytes(fs::path(VELMO_TEST_DATA_DIR) / "project-current.xml");
    // Every occurrence in the fixture is replaced, giving one path without "./" and one that
    // climbs out of the folder.
    for (const auto& [from, to] : {std::pair<std::string, std::string>{">./a.png<", ">imgs/scan.png<"},
                                   {">/elsewhere/b.png<", ">../A/scan.png<"}})
        for (std::string::size_type at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    const auto handWritten = [&] { writeBytes(project, text); };
    handWritten();

    // One resource manager serves every opening, so its state carries over from one open to the
    // next.
    ResourceManagerImpl manager(std::make_shared<FlashySerializer>());
    int prompts = 0;
    const fs::path start = fs::current_path();
    // Opens through プロジェクト → 読込 (or the command line) from the folder;
    // both images must be the project's, nothing logged as failed or missing.
    const auto opensWithItsImages = [&](const char* how, const fs::path& from, const fs::path& chosen) {
        SCOPED_TRACE(how);
        emptyRegistries();
        fs::current_path(from);
        std::vector<std::wstring> lines;
        printed([&] {
            lines = logged("RES", [&] {
                if (std::string(how) == "restart") {
                    manager.setStartupFiles({wide(chosen)});
                    manager.openStartupFiles();
                } else {
                    // The prompt reads each script once.
                    const fs::path answers = dir_ / ("answers-" + std::to_string(++prompts));
                    // Each prompt gets a new answers file, numbered by prompts.
                    std::ofstream(answers.string()) << chosen.string() << "\n";
                    ::setenv("VELMO_PATHPICKER_SCRIPT", answers.c_str(), 1);
                    manager.openProject();
                }
            });
        });
        // The working folder is restored before any ASSERT, so a failed check does not leave later
        // code in the wrong folder.
        fs::current_path(start);
        for (const std::wstring& line : lines)
            EXPECT_TRUE(line.find(L"FAILED") == std::wstring::npos && line.find(L"MISSING") == std::wstring::npos)
                << wideToNarrow(line);
        ASSERT_EQ(CanvasManager::instance().canvasCount(), 1u);
        const ImageSourceManager& images = ImageSourceManager::instance();
        for (const auto& [hook, expected] : {std::make_pair(L"source_image", scan), std::make_pair(L"target_image", sibling)}) {
            const std::shared_ptr<TextureProxy> shown = images.find(firstCanvasText(hook));
            EXPECT_EQ(shown ? shown->full_path : L"none", wide(expected)) << wideToNarrow(hook);
        }
        EXPECT_EQ(PropertyStore::instance().getString(L"project.path"), wide(chosen));
        // The root is always the real project folder, even when the file was opened through the
        // link.
        EXPECT_EQ(PropertyStore::instance().getString(L"project.root"), wide(folder));
        // What a save writes: relative to the folder the file really lies in.
        EXPECT_EQ(firstCanvasText(L"source_image_path"), L"./imgs/scan.png");
        // The target image lies outside the project folder, so its path is absolute.
        EXPECT_EQ(firstCanvasText(L"target_image_path"), wide(sibling));
    };

    opensWithItsImages("opened", dir_ / "start1", project);
    // Saves to the recorded project path, rewriting the hand-written file with "./" and absolute
    // paths.
    manager.saveProject();
    const std::string saved = readBytes(project);
    for (const std::string& element : {std::string("<image_file>./imgs/scan.png</image_file>"),
                                       "<target_image_file>" + sibling.string() + "</target_image_file>",
                                       std::string("<path>./imgs/scan.png</path>")})
        EXPECT_NE(saved.find(element), std::string::npos) << element << " in " << saved;
    // The rewritten file must open the same way as a startup file from start2.
    opensWithItsImages("restart", dir_ / "start2", project);

    // Restores the hand-written text, because the save just replaced it, so the link case is
    // tested against the original relative paths.
    handWritten();
    opensWithItsImages("opened through a link in another folder", dir_ / "start2", dir_ / "links" / "current.xml");
    ::unsetenv("VELMO_PATHPICKER_SCRIPT");
}

} // namespace
