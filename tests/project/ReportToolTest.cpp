/*
 * Checks the report tool's text, in the log and in a file, and how it writes that file. Each test
 * runs on a canvas fixture with its own temporary folder. canvasWithImage and the point helpers
 * build a scene, logged captures the EXPORT channel while the tool writes, and the file written
 * afterwards must match that text exactly. Failure cases compare the previous file byte for byte
 * and look for leftover temporary files. The fsync defined here sits in front of the C library's,
 * so a test can act at the moment the writer forces its temporary file to the disk.
 */
#include "project/ReportToolImpl.h"

#include "app/TextConversion.h"
#include "jotter/Jotter.h"
#include "markers/PointMarkerNode.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/project/FailingWriteSupport.h"
#include "tests/project/OtherUserSupport.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string, since the
// stream then yields no characters.
std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

//! Told of every fsync this process makes while set, with the path its
//! descriptor has then.
std::function<void(const std::string& path)> fsyncWatcher;

} // namespace

// The C library's fsync, passed through this one: the writer's library finds
// the test program's definition first.
extern "C" int fsync(int descriptor)
{
    using Fsync = int (*)(int);
    // Looked up once, on the first call: RTLD_NEXT gives the next fsync after this one in the
    // search order, so the real sync still runs for every caller.
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (fsyncWatcher) {
        char name[PATH_MAX];
        // The descriptor's link under /proc/self/fd names the file it has open at this moment.
        // readlink adds no terminating null, so the count n marks the end, and a failure (-1) or
        // an empty result is reported as "?".
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), name, sizeof name);
        fsyncWatcher(n > 0 ? std::string(name, static_cast<std::size_t>(n)) : "?");
    }
    // The watcher runs before the real sync, so whatever it does happens while the writer waits
    // for its file to reach the disk, and the writer still gets the real result.
    return next(descriptor);
}

// Gives each test a folder named by the process id, removed with all it holds before the canvas
// fixture's own teardown.
class ReportToolTest : public CanvasTest {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("velmo-report-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        CanvasTest::TearDown();
    }

    //! A canvas of 200 x 100 pixels (world (-0.5, -0.25) to (0.5, 0.25)) showing an image.
    CanvasNodeImpl* canvasWithImage(const std::string& imageName)
    {
        // The image is written to a real file of this name so the canvas loads it by path; the
        // report's CANVAS line shows that name.
        const fs::path file = dir_ / imageName;
        irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
        irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2du(4, 2));
        image->fill(irr::video::SColor(255, 90, 90, 90));
        EXPECT_TRUE(driver->writeImageToFile(image, irr::io::path(file.c_str())));
        image->drop();
        CanvasNodeImpl* canvas = addCanvas(200, 100);
        canvas->loadImage({L"", narrowToWide(file.string()), ImageRequest::Source});
        canvas->setPixelSize(irr::core::dimension2di(200, 100));
        canvas->refresh();
        return canvas;
    }

    //! The log text written while action runs, each line's sequence number removed.
    static std::string logged(const std::function<void()>& action)
    {
        // The channel is enabled and capture switched on before the queue is emptied, so only
        // lines written by action are read back.
        qox::Jotter* jotter = qox::Jotter::Instance();
        jotter->setChannelEnabled(static_cast<unsigned>(jotter->registerChannel("EXPORT")), true);
        jotter->setCapturing(true);
        while (!jotter->frontLine().empty())
            jotter->popLine();
        action();
        std::string text;
        for (std::wstring line = jotter->frontLine(); !line.empty(); line = jotter->frontLine()) {
            text += wideToNarrow(line) + "\n";
            jotter->popLine();
        }
        jotter->setCapturing(false);
        return std::regex_replace(text, std::regex("^ *[0-9]+ EXPORT "), "");
    }

    fs::path dir_;
};

TEST_F(ReportToolTest, ListsEveryCanvasWithItsPointsAndMarkers)
{
    using irr::core::vector2df;
    CanvasNodeImpl* first = canvasWithImage("report-first.png");
    addPoint(first, vector2df(0.f, 0.f), vector2df(0.25f, 0.125f), L"A");
    addPoint(first, vector2df(-0.25f, -0.125f), vector2df(-0.25f, 0.125f));
    first->getPointMarkerNode()->addMarker(vector2df(0.1f, -0.2f)); // two anchors: the morph is the identity
    first->getPointMarkerNode()->setSymbol(0, L"M");
    first->refresh();
    addCanvas(50, 50); // no image, no points: only its first line

    // With the world (-0.5, -0.25) to (0.5, 0.25) over 200 x 100 pixels, a point maps to ((x +
    // 0.5) * 200, (y + 0.25) * 200): (0, 0) gives (100, 50), (-0.25, -0.125) gives (50, 25) and
    // (0.25, 0.125) gives (150, 75). The first edge's length is the square root of 0.0625 +
    // 0.015625.
    const std::string expected = "CANVAS,report-first.png\n"
                                 "CONTROL_EDGE, (0,0), (0.25,0.125), 0.279509\n" // single precision: 0.2795085013
                                 "CONTROL_EDGE, (-0.25,-0.125), (-0.25,0.125), 0.25\n"
                                 "ORIGIN, 0, 0\n"
                                 "ORIGIN, -0.25, -0.125\n"
                                 "ORIGIN IN PIXEL, 100, 50\n"
                                 "ORIGIN IN PIXEL, 50, 25\n"
                                 "DEST, 0.25, 0.125\n"
                                 "DEST, -0.25, 0.125\n"
                                 "DEST IN PIXEL, 150, 75\n"
                                 "DEST IN PIXEL, 50, 75\n"
                                 "MARKER, (0.1,-0.2), (0.1,-0.2), 0\n"
                                 "CANVAS,\n";
    ReportToolImpl tool;
    EXPECT_EQ(logged([&tool] { tool.writeToLog(); }), expected);
    const fs::path file = dir_ / "report.txt";
    // The stale report is longer than the new one, and the file must equal the new text exactly,
    // so no tail of the old one may remain.
    std::ofstream(file) << "an older, longer report that must be replaced entirely\n";
    tool.writeToFile(narrowToWide(file.string()));
    EXPECT_EQ(read(file), expected);
}

TEST_F(ReportToolTest, UnwritablePathsWriteNothing)
{
    addCanvas();
    ReportToolImpl tool;
    struct Case {
        const char* name;
        fs::path path;
    };
    // A folder sitting at a target name, which must not be replaced by a file.
    fs::create_directories(dir_ / "a-folder");
    const Case cases[] = {
        {"missing folder", dir_ / "missing" / "r.txt"},
        {"a folder", dir_ / "a-folder"},
    };
    for (const Case& c : cases) {
        tool.writeToFile(narrowToWide(c.path.string()));
        EXPECT_FALSE(fs::is_regular_file(c.path)) << c.name;
    }
    tool.writeToFile(L""); // the cancelled prompt
    // After all three attempts the test folder holds only a-folder, so no temporary or partial
    // file was left anywhere in it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing but the folder";
}

TEST_F(ReportToolTest, FailedWritesKeepThePreviousFileByteForByteAndSaySo)
{
    CanvasNodeImpl* canvas = addCanvas(200, 100);
    // Forty control edges make the report longer than the 512-byte size limit below, so that write
    // fails part way.
    for (int i = 0; i < 40; ++i)
        addPoint(canvas, irr::core::vector2df(0.01f * i - 0.2f, 0.1f), irr::core::vector2df(0.01f * i - 0.2f, 0.12f));
    fs::create_directories(dir_ / "a-folder");
    struct Case {
        const char* name;
        fs::path path;
        rlim_t sizeLimit; // 0: none
        const char* reason;
    };
    const Case cases[] = {
        {"disk full while writing", dir_ / "report.txt", 512, "File too large"},
        {"missing folder", dir_ / "missing" / "r.txt", 0, "no such folder"},
        {"a folder at the name", dir_ / "a-folder", 0, "not a regular file"},
        // A file that is there but cannot be rewritten, even by root.
        {"a file in a folder that takes no files", "/proc/version", 0, "the previous file is kept unchanged"},
    };
    const std::string previous(3000, 'r');
    ReportToolImpl tool;
    for (const Case& c : cases) {
        std::ofstream(dir_ / "report.txt", std::ios::binary) << previous;
        // Reads the case's own target, or "<not a file>" where it is a folder, missing or not a
        // regular file, so every case compares before and after.
        const auto content = [&c] { return fs::is_regular_file(c.path) ? read(c.path) : "<not a file>"; };
        const std::string before = content();
        bool written = true;
        // The limit is made inside the action, so it is held only while the write runs and not
        // while the test reads files back.
        const std::vector<std::wstring> lines = loggedLines("RES", [&] {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            written = tool.writeToFile(narrowToWide(c.path.string()));
        });
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(read(dir_ / "report.txt"), previous) << c.name;
        EXPECT_EQ(content(), before) << c.name;
        EXPECT_EQ(temporaryFilesBeside(c.path), std::vector<std::string>{}) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(L"REPORT FAILED"), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
        EXPECT_NE(lines[0].find(narrowToWide(c.reason)), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
    }
    // With nothing in the way the same tool writes again and returns true; the file now begins
    // with CANVAS, so the 3000 bytes of r were replaced whole.
    EXPECT_TRUE(tool.writeToFile(narrowToWide((dir_ / "report.txt").string())));
    EXPECT_EQ(read(dir_ / "report.txt").rfind("CANVAS,", 0), 0u) << "replaced whole where nothing stops it";
}

TEST_F(ReportToolTest, ANewReportNeverTakesTheNameAnotherTookMeanwhile)
{
    // Root exports a report to r.txt, not there when the export begins, in a
    // folder everyone may write and in a sticky one of root's own; while the
    // report is forced to the disk another user (nobody) makes r.txt a file
    // of theirs, mode 0666. The export fails saying so, their file stays
    // byte for byte and theirs, and nothing of the export is left.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    addCanvas();
    ReportToolImpl tool;
    // 0777 lets everyone create files; 01777 adds the sticky bit.
    for (const mode_t folderMode : {0777, 01777}) {
        const fs::path folder = dir_ / (folderMode == 0777 ? "open" : "sticky");
        fs::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), folderMode), 0);
        const fs::path file = folder / "r.txt";
        bool tried = false;
        // Acts only on the first fsync of a file whose path ends in ".save/r.txt", the new report
        // being forced to the disk; the length check keeps compare inside the string.
        fsyncWatcher = [&](const std::string& path) {
            if (tried || path.size() < 11 || path.compare(path.size() - 11, 11, ".save/r.txt") != 0)
                return;
            tried = true;
            std::string answer;
            EXPECT_TRUE(runAsOtherUser(
                [&] {
                    // O_EXCL makes the open fail if the name exists, so success shows r.txt was
                    // still free while the report was being synced.
                    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                    // fchmod sets 0666 exactly, whatever the umask took from the mode given to
                    // open.
                    const bool done = made >= 0 && ::fchmod(made, 0666) == 0 && ::write(made, "theirs", 6) == 6;
                    const std::string why = done ? "" : std::strerror(errno);
                    if (made >= 0)
                        ::close(made);
                    return why;
                },
                answer))
                << folder << ": " << answer;
            EXPECT_EQ(answer, "") << folder;
        };
        bool written = true;
        const std::vector<std::wstring> lines =
            loggedLines("RES", [&] { written = tool.writeToFile(narrowToWide(file.string())); });
        // Cleared at once, so later fsyncs of the process are not watched.
        fsyncWatcher = nullptr;
        EXPECT_TRUE(tried) << folder;
        EXPECT_FALSE(written) << folder;
        // The other user's file keeps its content, owner and mode, and it is the only entry left
        // in the folder.
        EXPECT_EQ(read(file), "theirs") << folder;
        struct stat status {};
        ASSERT_EQ(::lstat(file.c_str(), &status), 0) << folder;
        EXPECT_EQ(status.st_uid, otherUser) << folder;
        EXPECT_EQ(status.st_mode & 07777, 0666u) << folder;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder;
        ASSERT_EQ(lines.size(), 1u) << folder;
        EXPECT_NE(lines[0].find(narrowToWide("REPORT FAILED: \"" + file.string() +
                                             "\": its name was taken meanwhile by a file that belongs to nobody, "
                                             "which is not replaced; nothing was written")),
                  std::wstring::npos)
            << wideToNarrow(lines[0]);
    }
}
