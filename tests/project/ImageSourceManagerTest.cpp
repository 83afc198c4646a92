/*
 * Tests for ImageSourceManagerImpl, which turns a path and a project base into a loaded texture
 * record, names records uniquely, logs each outcome on the "RES" channel and fires signals on
 * change and around long decodes. The fixture attaches the manager to a null engine device's scene
 * manager, makes a fresh temporary folder for each test, counts every changed_ signal and enables
 * the "RES" channel. Helpers write small images or text into that folder and capture the log lines
 * produced while an action runs, with their prefixes removed. Each test then loads files through
 * loadImage and checks the returned record, the log lines, the signal counts and the driver's
 * texture cache.
 */
#include "project/ImageSourceManagerImpl.h"

#include "app/TextConversion.h"
#include "jotter/Jotter.h"
#include "platform/NullDevice.h"
#include "tests/app/FailureNoticeSupport.h"
#include "tests/project/JpegTestSupport.h"
#include "tests/project/PngTestSupport.h"

#include <IImage.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

// Converts a filesystem path to the wide form that loadImage and the record fields use, so
// expected values are built the same way as the inputs.
std::wstring wide(const fs::path& path) { return narrowToWide(path.string()); }

class ImageSourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the device's scene manager and video driver; without a device,
        // ASSERT_TRUE ends SetUp and the test body does not run.
        device_ = platform::createNullDevice();
        ASSERT_TRUE(device_);
        manager_.setSceneManager(device_->getSceneManager());
        // Each run gets its own unique folder, so parallel or leftover runs cannot see each
        // other's files; TearDown removes it again.
        dir_ = fs::temp_directory_path() / fs::unique_path("velmo-images-%%%%-%%%%-%%%%");
        fs::create_directories(dir_);
        // The handler checks that the sender is this manager and counts each signal in changed_,
        // which tests reset to zero before the step they measure. The connection lives in
        // changes_, which is declared after manager_ and is therefore destroyed before it.
        changes_.add(manager_.changed_.connect([this](const ImageSourceManager* sender) {
            EXPECT_EQ(sender, &manager_);
            ++changed_;
        }));
        qox::Jotter* jotter = qox::Jotter::Instance();
        // The manager's lines go to the "RES" channel; enabling it here is what lets logged() see
        // them.
        jotter->setChannelEnabled(static_cast<unsigned>(jotter->registerChannel("RES")), true);
    }

    void TearDown() override
    {
        boost::system::error_code error;
        // Uses the error_code overload so that a failed cleanup does not throw from TearDown; the
        // result is not checked.
        fs::remove_all(dir_, error);
    }

    //! Writes a small image (format by extension) at dir_/relative.
    fs::path writeImage(const std::string& relative)
    {
        const fs::path file = dir_ / relative;
        fs::create_directories(file.parent_path());
        irr::video::IVideoDriver* driver = device_->getVideoDriver();
        // A 4 x 3 RGB image filled with one colour, small enough to decode quickly; the driver's
        // writer picks the file format from the extension, so "a.jpg" becomes a JPEG and "c.bmp" a
        // BMP.
        irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2du(4, 3));
        image->fill(irr::video::SColor(255, 200, 100, 50));
        const bool written = driver->writeImageToFile(image, irr::io::path(file.string().c_str()));
        // The image was created by the driver and is released here once written; writing does not
        // need it afterwards.
        image->drop();
        EXPECT_TRUE(written) << file;
        return file;
    }

    // Writes a line of plain text under the given relative name, so that a file with an image
    // extension can hold data that is not an image.
    fs::path writeText(const std::string& relative)
    {
        const fs::path file = dir_ / relative;
        fs::create_directories(file.parent_path());
        fs::ofstream(file) << "not an image\n";
        return file;
    }

    //! The lines logged while action runs.
    static std::vector<std::string> logged(const std::function<void()>& action)
    {
        qox::Jotter* jotter = qox::Jotter::Instance();
        jotter->setCapturing(true);
        // Drains lines left over from earlier steps, so that only what action() logs is returned.
        // An empty front line counts as the end of the queue.
        while (!jotter->frontLine().empty())
            jotter->popLine();
        action();
        std::vector<std::string> lines;
        for (; !jotter->frontLine().empty(); jotter->popLine())
            lines.push_back(message(jotter->frontLine()));
        // Capturing is switched off again so that later logging in the same test goes to the
        // normal output.
        jotter->setCapturing(false);
        return lines;
    }

    //! The line without its number and "RES".
    static std::string message(const std::wstring& wideLine)
    {
        const std::string line = wideToNarrow(wideLine);
        const std::string::size_type res = line.find(" RES ");
        // Skips everything up to and including " RES " (5 characters), so a line such as "12 RES
        // LOADED: ..." becomes "LOADED: ..."; a line without that marker comes back whole.
        return res == std::string::npos ? line : line.substr(res + 5);
    }

    platform::EngineRef<irr::IrrlichtDevice> device_;
    ImageSourceManagerImpl manager_;
    fs::path dir_;
    ConnectionHolder changes_;
    int changed_ = 0;
};

} // namespace

// With an empty base, each file is found by its full path, and each load fires changed_ once and
// logs a single LOADED line.
TEST_F(ImageSourceManagerTest, LoadsPngJpegAndBmp)
{
    for (const char* name : {"a.png", "b.jpg", "c.bmp"}) {
        const fs::path file = writeImage(name);
        std::shared_ptr<TextureProxy> record;
        const std::vector<std::string> lines = logged([&] { record = manager_.loadImage(L"", wide(file)); });
        ASSERT_TRUE(record) << name;
        EXPECT_NE(record->texture, nullptr) << name;
        EXPECT_EQ(record->short_name, narrowToWide(name));
        EXPECT_EQ(record->unique_name, narrowToWide(name));
        EXPECT_EQ(record->full_path, wide(file));
        // With no project root set, the relative path is the full path.
        EXPECT_EQ(record->relative_path, wide(file)) << "no root given";
        EXPECT_EQ(lines, std::vector<std::string>{std::string("LOADED: short=\"") + name + "\" unique=\"" + name +
                                                  "\" path=\"" + file.string() + "\""});
    }
    EXPECT_EQ(changed_, 3);
    EXPECT_EQ(manager_.imageNames(), (std::vector<std::wstring>{L"a.png", L"b.jpg", L"c.bmp"}));
    EXPECT_EQ(manager_.find(L"b.jpg")->short_name, L"b.jpg");
    // Lookup by name is exact: "B.JPG" does not match the record named "b.jpg".
    EXPECT_FALSE(manager_.find(L"B.JPG"));
    // pathOf returns an empty string for a name that has no record.
    EXPECT_EQ(manager_.pathOf(L"missing"), L"");
}

// A PNG renamed to .jpg still loads, and the driver caches its texture under the path as it was
// given.
TEST_F(ImageSourceManagerTest, FormatComesFromTheContent)
{
    const fs::path png = writeImage("png.png");
    const fs::path named = dir_ / "named.jpg";
    fs::rename(png, named);
    const std::shared_ptr<TextureProxy> record = manager_.loadImage(L"", wide(named));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->texture, device_->getVideoDriver()->findTexture(named.string().c_str()));
}

TEST_F(ImageSourceManagerTest, ReleasingTheDeviceLetsGoOfTexturesAndSceneManager)
{
    const fs::path file = writeImage("a.png");
    const std::shared_ptr<TextureProxy> held = manager_.loadImage(L"", wide(file));
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->texture);
    // Resetting the count shows that releaseDevice itself fires no changed_ signal.
    changed_ = 0;

    manager_.releaseDevice();
    // The caller's record survives the release, but its texture pointer is cleared, so it no
    // longer points into the released driver.
    EXPECT_EQ(held->texture, nullptr) << "a record still held shows no texture of the dropped driver";
    EXPECT_TRUE(manager_.imageNames().empty());
    EXPECT_FALSE(manager_.find(L"a.png"));
    EXPECT_EQ(changed_, 0);
    // After the release the manager has no scene manager, so loading returns null instead of
    // reusing the old record.
    EXPECT_FALSE(manager_.loadImage(L"", wide(file))) << "no scene manager any more";

    // A new device: the same file loads afresh with a texture of its own.
    manager_.setSceneManager(device_->getSceneManager());
    const std::shared_ptr<TextureProxy> again = manager_.loadImage(L"", wide(file));
    ASSERT_TRUE(again);
    EXPECT_NE(again, held);
    EXPECT_TRUE(again->texture);
    EXPECT_EQ(again->unique_name, L"a.png");
}

// Checks the order in which candidate files are tried for one requested path, using base as the
// project folder.
TEST_F(ImageSourceManagerTest, CandidatesInOrder)
{
    const std::wstring base = wide(dir_);
    const fs::path nested = writeImage("img/a.png");
    writeImage("a.png");
    writeImage("b.png");
    // A directory named c.png, so the full-path candidate exists but is not a regular file.
    fs::create_directories(dir_ / "dir" / "c.png");
    const fs::path c = writeImage("c.png");

    struct Case {
        const char* name;
        std::wstring path;
        fs::path expected;
    };
    // First case: "./" is taken under the base, so img/a.png is found before a.png in the base.
    // Second: a full path that does not exist falls back to the base joined with the file name.
    // Third: the directory is passed over for base/c.png.
    const Case cases[] = {
        {"./ path under the base first", L"./img/a.png", nested},
        {"base with the file name", L"/nowhere/at/all/b.png", dir_ / "b.png"},
        {"a directory is skipped", wide(dir_ / "dir" / "c.png"), c},
    };
    for (const Case& test : cases) {
        const std::shared_ptr<TextureProxy> record = manager_.loadImage(base, test.path);
        ASSERT_TRUE(record) << test.name;
        EXPECT_EQ(record->full_path, wide(test.expected)) << test.name;
    }
    // A file under the base reports its path relative to it, with a leading "./".
    EXPECT_EQ(manager_.pathOf(L"a.png"), L"./img/a.png");
}

// The cases are resolved while the current directory holds decoys at the same relative paths, so a
// load that used the current directory instead of the base would return a decoy and fail the
// check.
TEST_F(ImageSourceManagerTest, RelativePathsAreTakenUnderTheBaseWhateverTheCurrentDirectory)
{
    // The project folder P holds imgs/scan.png, its sibling A scan.png; the
    // current directory holds other images at the same relative paths.
    const fs::path inImgs = writeImage("work/P/imgs/scan.png");
    const fs::path inA = writeImage("work/A/scan.png");
    for (const char* decoy : {"start/here/imgs/scan.png", "start/A/scan.png", "start/here/only-here.png"})
        writeImage(decoy);
    // P/lnk leads to A/sub: the system reads lnk/../scan.png as A/scan.png.
    fs::create_directories(dir_ / "work" / "A" / "sub");
    // The link makes lnk/.. resolve to A, not P, as the system resolves it; reducing "lnk/.." to
    // nothing by text would wrongly give P/scan.png.
    fs::create_directory_symlink("../A/sub", dir_ / "work" / "P" / "lnk");
    const std::wstring base = wide(dir_ / "work" / "P");
    const fs::path start = fs::current_path();
    // The current directory is changed for the cases and restored afterwards; if an ASSERT fails
    // before the restore, the change stays for later tests.
    fs::current_path(dir_ / "start" / "here");

    struct Case {
        std::wstring path;
        fs::path expected; //!< empty: nothing loads
    };
    // Three spellings lead to P/imgs/scan.png and four to A/scan.png, including the absolute path
    // and the route through the link. only-here.png exists only in the current directory, so both
    // of its spellings must fail.
    const Case cases[] = {
        {L"imgs/scan.png", inImgs},   {L"./imgs/scan.png", inImgs}, {L"imgs/../imgs/scan.png", inImgs},
        {L"../A/scan.png", inA},      {L"./../A/scan.png", inA},    {wide(inA), inA},
        {L"lnk/../scan.png", inA},
        {L"only-here.png", fs::path()}, {L"./only-here.png", fs::path()},
    };
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        std::shared_ptr<TextureProxy> record;
        const std::vector<std::string> logs = logged([&] { record = manager_.loadImage(base, c.path); });
        lines.insert(lines.end(), logs.begin(), logs.end());
        const std::wstring loaded = record ? record->full_path : L"nothing";
        EXPECT_EQ(loaded, c.expected.empty() ? L"nothing" : wide(c.expected)) << wideToNarrow(c.path);
    }
    fs::current_path(start);
    // Repeated loads of an already loaded file log nothing, so seven successes give only two
    // LOADED lines; the two failing paths add one FAILED line each.
    EXPECT_EQ(lines.size(), 4u) << "two loaded, two failed";
    EXPECT_EQ(manager_.pathOf(L"scan.png"), L"./imgs/scan.png");
    // Both files have the short name scan.png, so the second gets the unique name scan.png_#1.
    // Because A lies outside the base, its path stays absolute.
    EXPECT_EQ(manager_.pathOf(L"scan.png_#1"), wide(inA)) << "outside the base: kept full";
}

TEST_F(ImageSourceManagerTest, AnImageNamedWithLeadingSlashesIsTheSystemsFile)
{
    // "//a.png" is a.png in "/", as the system reads it, not a name taken
    // under the project's folder (which holds an image of that name too).
    const fs::path elsewhere = writeImage("elsewhere/a.png");
    // A unique file name for a copy placed in the system root. The same name is also written under
    // P, so taking "//name" under the base would find the wrong file.
    const std::string top = fs::unique_path("velmo-top-%%%%-%%%%.png").string();
    writeImage("P/" + top);
    writeImage("P/a.png");
    const fs::path inTop = fs::path("/") / top;
    boost::system::error_code error;
    // Writing to "/" often needs privileges; if the copy fails, that case is left out and a note
    // is printed instead of failing the test.
    fs::copy_file(elsewhere, inTop, error);
    struct Case {
        std::wstring path;
        fs::path expected;
    };
    // One and two leading slashes in front of an absolute path both mean the same file, not a path
    // under P.
    std::vector<Case> cases{{L"/" + wide(elsewhere), elsewhere}, {L"//" + wide(elsewhere), elsewhere}};
    if (!error)
        cases.push_back({L"//" + narrowToWide(top), inTop});
    else
        std::cout << "[ note ] no file of the top folder tried: " << error.message() << "\n";
    for (const Case& c : cases) {
        const std::shared_ptr<TextureProxy> record = manager_.loadImage(wide(dir_ / "P"), c.path);
        EXPECT_EQ(record ? record->full_path : L"nothing", wide(c.expected)) << wideToNarrow(c.path);
    }
    // Removes the copy from the root; when the copy failed, this call only sets error.
    fs::remove(inTop, error);
}

// Each case expects exact log lines and the same lines shown to the window. No case may add a
// record or fire changed_.
TEST_F(ImageSourceManagerTest, FailuresAreLoggedAndChangeNothing)
{
    const std::wstring base = wide(dir_);
    writeImage("d.png");
    const fs::path text = writeText("text/d.png");
    fs::create_directories(dir_ / "only-a-dir.png");
    // A FIFO would block anyone who opened it for reading, so the manager must reject it by its
    // file type alone.
    ASSERT_EQ(::mkfifo((dir_ / "fifo.png").c_str(), 0600), 0);
    fs::create_symlink(dir_ / "gone.png", dir_ / "dangling.png");
    // A JPEG cut short, as a failed copy leaves it.
    const fs::path whole = writeImage("whole.jpg");
    const fs::path damaged = dir_ / "damaged.jpg";
    fs::copy_file(whole, damaged);
    // Halving the length leaves a valid JPEG start whose data ends early, so the decode begins and
    // then fails.
    fs::resize_file(damaged, fs::file_size(whole) / 2);

    struct Case {
        const char* name;
        std::wstring path;
        std::vector<std::string> lines;
    };
    // The order of the lines shows the stages: a refused decode is followed by NOT TEXTURE and
    // then FAILED. Paths that are not regular files give a single FAILED line that names the file
    // type. The empty path resolves to the base folder itself, which is why it reports a
    // directory.
    const Case cases[] = {
        {"a JPEG cut short", wide(damaged),
         {"REFUSED: \"" + damaged.string() + "\": its JPEG data is damaged (Premature end of JPEG file)",
          "NOT TEXTURE: \"" + damaged.string() + "\"", "FAILED: \"" + damaged.string() + "\""}},
        {"not an image; later candidates untried", wide(text),
         {"REFUSED: \"" + text.string() + "\": it is not a PNG, JPEG or BMP image",
          "NOT TEXTURE: \"" + text.string() + "\"", "FAILED: \"" + text.string() + "\""}},
        {"nothing there", L"./missing/none.png", {"FAILED: \"./missing/none.png\": there is no such file"}},
        {"only a directory", L"./only-a-dir.png", {"FAILED: \"./only-a-dir.png\": it is a directory"}},
        {"a FIFO, never opened", L"fifo.png", {"FAILED: \"fifo.png\": it is a FIFO"}},
        {"a device", L"/dev/null", {"FAILED: \"/dev/null\": it is a device"}},
        {"a link to nothing", L"dangling.png", {"FAILED: \"dangling.png\": it is a symbolic link to nothing"}},
        {"empty path", L"", {"FAILED: \"\": it is a directory"}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<TextureProxy> record;
        std::vector<std::string> lines;
        // noticedLines collects what is shown to the window while the load runs, and logged
        // collects the log lines; both must list the same messages.
        const auto told = noticedLines([&] { lines = logged([&] { record = manager_.loadImage(base, c.path); }); });
        EXPECT_EQ(lines, c.lines) << c.name;
        std::vector<std::string> toldMessages;
        for (const std::wstring& line : told)
            toldMessages.push_back(message(line));
        EXPECT_EQ(toldMessages, c.lines) << c.name << ": the window is not told";
        EXPECT_FALSE(record) << c.name;
    }
    EXPECT_TRUE(manager_.imageNames().empty());
    EXPECT_EQ(changed_, 0);

    // A manager that never received a scene manager refuses every load, even of a valid file.
    ImageSourceManagerImpl unattached;
    EXPECT_FALSE(unattached.loadImage(base, L"./d.png")) << "no scene manager";
}

TEST_F(ImageSourceManagerTest, SameFileGivesTheSameRecordQuietly)
{
    const fs::path file = writeImage("img/a.png");
    const std::shared_ptr<TextureProxy> first = manager_.loadImage(L"", wide(file));
    ASSERT_TRUE(first);
    ASSERT_EQ(changed_, 1);

    // An absolute path, a path relative to the base and a path through ".." all name the same
    // file. Each must return the first record without logging or signalling.
    const std::wstring spellings[] = {wide(file), L"./img/a.png", wide(dir_ / "img" / ".." / "img" / "a.png")};
    for (const std::wstring& path : spellings) {
        std::shared_ptr<TextureProxy> again;
        EXPECT_TRUE(logged([&] { again = manager_.loadImage(wide(dir_), path); }).empty());
        EXPECT_EQ(again, first) << wideToNarrow(path);
    }
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(manager_.imageNames().size(), 1u);
}

TEST_F(ImageSourceManagerTest, UniqueNamesAmongAllRecords)
{
    struct Step {
        // A step whose dir is null releases the record held under its unique name; removeUnused
        // then drops it because no other holder remains.
        const char* dir; // null: release the named image and remove unused ones
        const char* file;
        const char* unique;
    };
    // In this table a new duplicate gets one more than the highest number in use: after _#1 is
    // released while _#2 remains, the next copy is _#3. Only once _#2 and _#3 are gone does _#1
    // come back. A file whose own name looks like a generated name ("a.png_#2") takes part in this
    // count, so t gets _#3. A name that collides with such a name gets its own suffix, as in
    // "a.png_#3_#1". The #7 in "b#7.png" is not read as a suffix.
    const Step steps[] = {
        {"x", "a.png", "a.png"},
        {"y", "a.png", "a.png_#1"},
        {"z", "a.png", "a.png_#2"},
        {nullptr, nullptr, "a.png_#1"},
        {"w", "a.png", "a.png_#3"},
        {nullptr, nullptr, "a.png_#2"},
        {nullptr, nullptr, "a.png_#3"},
        {"v", "a.png", "a.png_#1"},
        // Files whose own names look generated.
        {"u", "a.png_#2.png", "a.png_#2.png"},
        {"s", "a.png_#2", "a.png_#2"},
        {"t", "a.png", "a.png_#3"},
        {"r", "a.png_#3", "a.png_#3_#1"},
        {"q", "a.png_#3", "a.png_#3_#2"},
        {"x", "b#7.png", "b#7.png"},
        {"y", "b#7.png", "b#7.png_#1"},
    };
    // Keeps every loaded record alive so that removeUnused drops only the records that the steps
    // release.
    std::map<std::wstring, std::shared_ptr<TextureProxy>> held;
    for (const Step& step : steps) {
        const std::wstring unique = narrowToWide(step.unique);
        if (!step.dir) {
            ASSERT_EQ(held.erase(unique), 1u) << step.unique;
            manager_.removeUnused();
            EXPECT_FALSE(manager_.find(unique)) << step.unique;
            continue;
        }
        fs::path file = dir_ / step.dir / step.file;
        // The engine writer picks the format from the extension, so names without .png are written
        // as PNG under a temporary name and then renamed.
        if (file.extension() != ".png") {
            // Written as PNG, then renamed: the engine recognises the content.
            const fs::path png = writeImage(std::string(step.dir) + "/tmp.png");
            fs::rename(png, file);
        } else {
            writeImage(std::string(step.dir) + "/" + step.file);
        }
        const std::shared_ptr<TextureProxy> record = manager_.loadImage(L"", wide(file));
        ASSERT_TRUE(record) << file;
        EXPECT_EQ(record->unique_name, unique) << step.dir << "/" << step.file;
        held[record->unique_name] = record;
    }
    std::vector<std::wstring> names = manager_.imageNames();
    std::sort(names.begin(), names.end());
    // After sorting, any repeated name would sit next to its copy, so adjacent_find checks that
    // all names are distinct.
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end()) << "names repeat";
    EXPECT_EQ(names.size(), held.size());
}

TEST(ImageSourceManagerHashNumber, ReadsTheWholeTextAfterTheLastHash)
{
    struct Case {
        const wchar_t* name;
        int number;
    };
    // The whole text after the last '#' must be a number that fits in an int. "x#12#4" gives 4 and
    // "#-2" gives -2. An empty tail ("x#"), a trailing space, an overflowing value or a tail such
    // as "7.png" gives the fallback -1.
    const Case cases[] = {
        {L"a.png", -1},   {L"a.png_#3", 3}, {L"b#7.png", -1},        {L"x#", -1},
        {L"x#12#4", 4},   {L"#-2", -2},     {L"x#99999999999", -1}, {L"x#4 ", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashNumber(c.name, -1), c.number) << wideToNarrow(c.name);
}

TEST_F(ImageSourceManagerTest, RemoveUnusedKeepsWhatOthersHold)
{
    const std::wstring base = wide(dir_);
    writeImage("a.png");
    writeImage("b.png");
    writeImage("c.png");
    // Only b.png is held outside the manager, so removeUnused keeps it and drops a.png and c.png.
    const std::shared_ptr<TextureProxy> shown = manager_.loadImage(base, L"./b.png");
    manager_.loadImage(base, L"./a.png");
    manager_.loadImage(base, L"./c.png");
    changed_ = 0;

    manager_.removeUnused();
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(manager_.imageNames(), std::vector<std::wstring>{L"b.png"});
    EXPECT_EQ(manager_.find(L"b.png"), shown);
    EXPECT_FALSE(manager_.find(L"a.png"));
    EXPECT_EQ(manager_.pathOf(L"c.png"), L"");

    manager_.removeUnused();
    // removeUnused fires changed_ even when it drops nothing.
    EXPECT_EQ(changed_, 2) << "fires also when nothing changed";
    EXPECT_EQ(manager_.imageNames().size(), 1u);
}

TEST_F(ImageSourceManagerTest, ProjectRootRecomputesRelativePaths)
{
    const fs::path file = writeImage("proj/img/a.png");
    const std::shared_ptr<TextureProxy> record = manager_.loadImage(L"", wide(file));
    ASSERT_TRUE(record);
    changed_ = 0;

    // Each setProjectRoot recomputes the relative paths of existing records and fires changed_,
    // four times in all, including the empty root.
    manager_.setProjectRoot(wide(dir_ / "proj"));
    EXPECT_EQ(manager_.pathOf(L"a.png"), L"./img/a.png");
    manager_.setProjectRoot(wide(dir_ / "pro"));
    // "pro" is a prefix of "proj" as text, but it is not a parent folder, so the path stays
    // absolute.
    EXPECT_EQ(manager_.pathOf(L"a.png"), wide(file)) << "a common text prefix is not a parent";
    manager_.setProjectRoot(wide(dir_));
    EXPECT_EQ(manager_.pathOf(L"a.png"), L"./proj/img/a.png");
    manager_.setProjectRoot(L"");
    // An empty root keeps the previous root, dir_, rather than clearing it.
    EXPECT_EQ(manager_.pathOf(L"a.png"), L"./proj/img/a.png") << "an empty root changes nothing";
    EXPECT_EQ(changed_, 4);
}

TEST_F(ImageSourceManagerTest, DroppedImagesLeaveTheDriversCache)
{
    const std::wstring base = wide(dir_);
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    const fs::path a = writeImage("a.png");
    writeImage("b.png");
    const std::shared_ptr<TextureProxy> shown = manager_.loadImage(base, L"./b.png");
    manager_.loadImage(base, L"./a.png");
    // Counted after both loads, so dropping a.png must lower the count by exactly one.
    const irr::u32 textures = driver->getTextureCount();

    manager_.removeUnused();
    EXPECT_EQ(driver->getTextureCount(), textures - 1);
    EXPECT_EQ(driver->findTexture(irr::io::path(a.string().c_str())), nullptr);
    // The texture of the held image stays in the cache under its full path.
    EXPECT_EQ(driver->findTexture(irr::io::path((dir_ / "b.png").string().c_str())), shown->texture);

    // Loaded again, it is decoded again (the file may have changed since).
    const std::shared_ptr<TextureProxy> again = manager_.loadImage(base, L"./a.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(driver->findTexture(irr::io::path(a.string().c_str())), again->texture);
    // The new load adds a texture again, bringing the count back to where it was before the drop.
    EXPECT_EQ(driver->getTextureCount(), textures);
}

TEST_F(ImageSourceManagerTest, UndoneLoadsLeaveTheDriversCache)
{
    const std::wstring base = wide(dir_);
    irr::video::IVideoDriver* driver = device_->getVideoDriver();
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        writeImage(name);
    manager_.loadImage(base, L"./a.png");
    // Counted after the first load only. Three more loads follow, two of them are dropped, so one
    // more texture than this is expected.
    const irr::u32 textures = driver->getTextureCount();
    manager_.loadImage(base, L"./b.png");
    const std::shared_ptr<TextureProxy> shown = manager_.loadImage(base, L"./c.png");
    manager_.loadImage(base, L"./d.png");
    changed_ = 0;

    // Drops the records loaded after the first one unless something else still holds them; c.png
    // is held by shown and stays.
    manager_.removeLoadedAfter(1);
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(manager_.imageNames(), (std::vector<std::wstring>{L"a.png", L"c.png"})) << "c.png is still shown";
    for (const char* name : {"b.png", "d.png"})
        EXPECT_EQ(driver->findTexture(irr::io::path((dir_ / name).string().c_str())), nullptr) << name;
    EXPECT_EQ(driver->findTexture(irr::io::path((dir_ / "c.png").string().c_str())), shown->texture);
    EXPECT_EQ(driver->getTextureCount(), textures + 1);

    manager_.removeLoadedAfter(2);
    // When removeLoadedAfter drops nothing it fires no changed_, unlike removeUnused.
    EXPECT_EQ(changed_, 1) << "nothing dropped";
}

// Which decodes are announced follows from the work their files ask for,
// not from their sizes.
TEST_F(ImageSourceManagerTest, ALongDecodeIsAnnouncedBeforeItStarts)
{
    // An RLE8 BMP of 6000 x 4000 pixels that ends at once: 68 MiB of pixels
    // from 1 KiB, quickly made.
    std::string bmp = std::string("BM") + std::string(12, '\0');
    // Stores a 32-bit value at a byte offset, lowest byte first; for example 0x01020304 becomes
    // the bytes 04 03 02 01.
    const auto put32 = [&bmp](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bmp += std::string(40, '\0') + std::string(2 * 4, '\0') + std::string("\0\1", 2);
    // By this point bmp holds 2 + 12 + 40 + 8 + 2 = 64 bytes, which is the size stored in the
    // header.
    put32(2, std::uint32_t(bmp.size()));
    // Pixel data starts at byte 14 + 40 + 8 = 62, so only the last two bytes are pixel data.
    put32(10, 14 + 40 + 8);
    put32(14, 40);
    put32(18, 6000);
    put32(22, 4000);
    bmp[26] = 1;  // planes
    bmp[28] = 8;  // bits per pixel
    put32(30, 1); // RLE8
    put32(46, 2); // colours
    const fs::path blankBmp = dir_ / "blank.bmp";
    fs::ofstream(blankBmp, std::ios::binary) << bmp;
    // A blank progressive JPEG of 4800 x 4800 (65 MiB of pixels) in 100
    // scans, each walking 23 million samples, padded with 2 MiB of comments.
    testjpegs::Coding manyScans;
    manyScans.fullChroma = true;
    manyScans.scans = testjpegs::singleCoefficientScans(100);
    // Wraps the coded image in about 2 MiB of comments (2 << 20 bytes).
    const testjpegs::Bytes jpeg = testjpegs::withComments(testjpegs::writeJpeg({4800, 4800, 0, 128}, manyScans), 2u << 20);
    const fs::path scans = dir_ / "scans.jpg";
    fs::ofstream(scans, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));

    // Whoever shows the notice hears of it before the decode, and of its end
    // after, and only of long ones.
    int heard = 0, ended = 0;
    // Starts at 99, a value that cannot be a real count, so a signal that never arrives shows up
    // in the check.
    std::size_t namesWhenHeard = 99;
    const boost::signals2::scoped_connection connection = manager_.longDecode_.connect([&] {
        ++heard;
        // Records how many images the manager held when the signal fired; 2 (small.png and
        // blank.bmp) means scans.jpg was not yet added.
        namesWhenHeard = manager_.imageNames().size();
    });
    const boost::signals2::scoped_connection endConnection = manager_.longDecodeEnded_.connect([&] {
        // Each end must follow its own start, so an end without a start, or two ends for one
        // start, fails here.
        EXPECT_EQ(heard, ended + 1) << "an end without its start";
        ++ended;
    });
    EXPECT_TRUE(manager_.loadImage(L"", wide(writeImage("small.png"))));
    EXPECT_TRUE(manager_.loadImage(L"", wide(blankBmp)));
    // The blank BMP declares many pixels but asks for little decoding work, so it is not
    // announced.
    EXPECT_EQ(heard, 0) << "a small image, and many pixels quickly made";
    EXPECT_EQ(ended, 0);

    std::vector<std::string> lines;
    const std::vector<std::wstring> told =
        noticedLines([&] { lines = logged([&] { EXPECT_TRUE(manager_.loadImage(L"", wide(scans))); }); });
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(namesWhenHeard, 2u) << "heard before the decode, not after";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DECODING: \"" + scans.string() + "\": 4800 x 4800 pixels (65 MiB) from a file of " +
                            std::to_string(jpeg.size()) + " bytes; this takes a while");
    // Only the DECODING line is checked word for word; for LOADED only the prefix is checked.
    EXPECT_EQ(lines[1].rfind("LOADED: ", 0), 0u) << lines[1];
    // The window brings the log pane up to it.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(message(told[0]), lines[0]);
}

namespace {

// testjpegs::sparseJpeg without its end marker: libjpeg decodes from zeros
// where its data ends, until it finds no end and refuses it.
testjpegs::Bytes withoutEnd(const testjpegs::Bytes& jpeg) { return testjpegs::Bytes(jpeg.begin(), jpeg.end() - 2); }

// A baseline JPEG of width x height (4:2:0, Huffman-coded) with coded bytes
// of data, as a photo of that size has (a noise of large coefficients).
testjpegs::Bytes photoSizedJpeg(std::uint16_t width, std::uint16_t height, std::size_t bytes)
{
    testjpegs::Coding huffman;
    huffman.arithmetic = false;
    // Encodes a real 16 x 16 image, then writes a larger size into its frame header, so the file
    // declares width x height pixels.
    testjpegs::Bytes jpeg = testjpegs::withFrameSize(testjpegs::writeJpeg({16, 16}, huffman), width, height);
    // Finds the byte offset where the first scan's coded data begins.
    const std::size_t data = testjpegs::scansOf(jpeg).at(0).data;
    // Inserts the given number of filler bytes at that offset, so the file is as large as a photo
    // of the declared size.
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(data), bytes, 0xFE);
    return jpeg;
}

} // namespace

// Which decodes are announced follows from the work their files ask for, at
// least 2^31 units, however little data they hold; each one announced is
// heard to end, though it is then refused. Every large file here but the
// photo is refused right after its start (its data ends), so the table is
// quick.
TEST_F(ImageSourceManagerTest, DecodesAreAnnouncedByTheWorkTheyAskFor)
{
    // A case is announced when the work it asks for reaches 2^31 units. loads is false unless a
    // case sets it, and only the photo case loads.
    const struct {
        const char* name;
        testjpegs::Bytes bytes;
        bool announced;
        bool loads = false;
    } cases[] = {
        // An RGBA PNG: 32 units a pixel.
        {"rgba-8192x8192.png", testpngs::startOnly(8192, 8192), true},
        {"rgba-8192x8191.png", testpngs::startOnly(8192, 8191), false},
        {"rgba-4000x3000.png", testpngs::startOnly(4000, 3000), false},
        // Progressive files of their DC coefficients alone, all smoothed, and
        // arithmetic-coded frames much larger than their data.
        {"dc-only-11000.jpg", withoutEnd(testjpegs::sparseJpeg(11000, 11000, 3, 3, true)), true},
        {"dc-only-8000.jpg", withoutEnd(testjpegs::sparseJpeg(8000, 8000, 3, 3, true)), true},
        {"dc-only-cmyk-9000.jpg", withoutEnd(testjpegs::sparseJpeg(9000, 9000, 4, 4, true)), true},
        {"sparse-11500.jpg", withoutEnd(testjpegs::sparseJpeg(11500, 11500, 3, 3, false)), true},
        {"dc-only-2048x32768.jpg", withoutEnd(testjpegs::sparseJpeg(2048, 32768, 3, 3, true)), true},
        // Frames whose one scan names one component (progressive ones never
        // smoothed): libjpeg still keeps and transforms every component's
        // blocks.
        {"dc-one-cmyk-12000.jpg", withoutEnd(testjpegs::sparseJpeg(12000, 12000, 4, 1, true)), true},
        {"dc-one-12000.jpg", withoutEnd(testjpegs::sparseJpeg(12000, 12000, 3, 1, true)), true},
        {"sparse-one-cmyk-12000.jpg", withoutEnd(testjpegs::sparseJpeg(12000, 12000, 4, 1, false)), true},
        // 24 megapixels with a photo's 10 MB of Huffman-coded data.
        {"photo-6000x4000.jpg", photoSizedJpeg(6000, 4000, 10u << 20), false, true},
    };
    int heard = 0, ended = 0;
    const boost::signals2::scoped_connection connection = manager_.longDecode_.connect([&] { ++heard; });
    const boost::signals2::scoped_connection endConnection = manager_.longDecodeEnded_.connect([&] { ++ended; });
    for (const auto& c : cases) {
        const fs::path file = dir_ / c.name;
        fs::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        // Reset for each case, so a case whose end signal is missing cannot be covered by an
        // earlier one.
        heard = ended = 0;
        const std::vector<std::string> lines =
            logged([&] { EXPECT_EQ(bool(manager_.loadImage(L"", wide(file))), c.loads) << c.name; });
        EXPECT_EQ(heard, c.announced ? 1 : 0) << c.name;
        EXPECT_EQ(ended, heard) << c.name << ": its end not heard";
        ASSERT_FALSE(lines.empty()) << c.name;
        // The first logged line must be DECODING exactly when the case expects to be announced, so
        // announced files log it before anything else.
        EXPECT_EQ(lines[0].rfind("DECODING: ", 0) == 0, c.announced) << c.name << ": " << lines[0];
    }
}
