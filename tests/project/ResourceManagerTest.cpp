/*
 * Checks the resource manager's file actions: startup arguments, opening, saving with backups,
 * save-as, a new project, images, symbol lists, report export and capture. A fake serializer
 * writes chosen content or fails in a chosen way, and a recording report tool lists its calls. The
 * prompt reads its answers from a script named in VELMO_PATHPICKER_SCRIPT, and the clock is the
 * fixture's now_. Results are judged by the project.path and project.root settings, the files in
 * the per-test folder, and the lines logged on RES and told to the window. Some tests swap the
 * file replacer's sync, link and rename steps for failing ones, and others run a step in a child
 * process as another user to check ownership and link rules.
 */
#include "project/ResourceManagerImpl.h"

#include "app/CaptureRequest.h"
#include "app/PropertyStore.h"
#include "app/TextConversion.h"
#include "app/ValueAccessor.h"
#include "canvas/CanvasManager.h"
#include "project/FlashySerializer.h"
#include "project/ImageSourceManager.h"
#include "project/ReportTool.h"
#include "project/ReportToolImpl.h"
#include "project/Serializer.h"
#include "project/SymbolRegistry.h"
#include "tests/app/FailureNoticeSupport.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/project/FailingWriteSupport.h"
#include "tests/project/OtherUserSupport.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Gives "<not a file>" for anything that is not a regular file, missing paths included, so
// listings never try to read a folder, a FIFO or nothing.
std::string read(const fs::path& file)
{
    if (!fs::is_regular_file(file))
        return "<not a file>";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring wide(const fs::path& path) { return narrowToWide(path.string()); }
// The settings live in one shared store, which SetUp clears so one test's project does not carry
// into the next.
std::wstring setting(const wchar_t* key) { return PropertyStore::instance().getString(key); }

//! Writes the text it is given, or fails in a chosen way; loads add canvases.
class FakeSerializer : public Serializer {
public:
    // Write saves content; Refuse fails with nothing written; WritePartThenFail leaves the first
    // three characters and fails, as a full disk might; ClaimWithoutWriting reports success
    // without writing; Throw raises an exception.
    enum class SaveMode { Write, Refuse, WritePartThenFail, ClaimWithoutWriting, Throw };

    bool saveProject(std::wstring path) override
    {
        // Counted before the mode is looked at, so refused and throwing saves count too.
        ++saves;
        switch (saveMode) {
        // The stream's state after the write is the result, so a path that cannot be opened for
        // writing gives false.
        case SaveMode::Write: return static_cast<bool>(std::ofstream(wideToNarrow(path)) << content);
        case SaveMode::Refuse: return false;
        case SaveMode::WritePartThenFail: std::ofstream(wideToNarrow(path)) << content.substr(0, 3); return false;
        case SaveMode::ClaimWithoutWriting: return true;
        case SaveMode::Throw: throw std::runtime_error("archive failure");
        }
        return false;
    }
    // The same modes for a save into memory; ClaimWithoutWriting returns true and leaves bytes as
    // it was passed in.
    bool projectBytes(std::wstring, std::string& bytes) override
    {
        ++saves;
        switch (saveMode) {
        case SaveMode::Write: bytes = content; return true;
        case SaveMode::Refuse: return false;
        case SaveMode::WritePartThenFail: bytes = content.substr(0, 3); return false;
        case SaveMode::ClaimWithoutWriting: return true;
        case SaveMode::Throw: throw std::runtime_error("archive failure");
        }
        return false;
    }
    bool loadProject(std::wstring path) override
    {
        // Every path asked for is recorded, also for loads that fail, so tests can tell a failed
        // read from no read.
        loaded.push_back(path);
        if (!loadSucceeds)
            return false;
        // Each successful load adds canvasesPerLoad canvases of 50 x 50 pixels, standing in for
        // the scene a file holds.
        for (int i = 0; i < canvasesPerLoad; ++i) {
            std::shared_ptr<CanvasNode> canvas = CanvasManager::instance().createCanvas();
            canvas->setPixelSize(irr::core::dimension2di(50, 50));
            canvas->refresh();
        }
        return true;
    }
    bool loadSymbolList(std::wstring path) override
    {
        // Records the path and reports success without reading anything.
        symbolListsLoaded.push_back(path);
        return true;
    }
    // Writes one line, so a saved symbol list is never empty.
    bool saveSymbolList(std::wstring path) override { return static_cast<bool>(std::ofstream(wideToNarrow(path)) << "a\n"); }

    SaveMode saveMode = SaveMode::Write;
    std::string content = "v1";
    int saves = 0;
    bool loadSucceeds = true;
    int canvasesPerLoad = 1;
    std::vector<std::wstring> loaded;
    std::vector<std::wstring> symbolListsLoaded;
};

// Records each call as "log" or "file " with the path; file writes always report success. The
// vector is held by reference and must outlive the tool; in the fixture it is declared before
// manager_ and so is destroyed after it.
class RecordingReportTool : public ReportTool {
public:
    explicit RecordingReportTool(std::vector<std::string>& calls) : calls_(calls) {}
    bool writeToFile(const std::wstring& path) override
    {
        calls_.push_back("file " + wideToNarrow(path));
        return true;
    }
    void writeToLog() override { calls_.push_back("log"); }

private:
    std::vector<std::string>& calls_;
};

} // namespace

// A fresh folder per test, empty project settings, a fake serializer and a recording report tool
// behind the manager, and a clock the test sets through now_.
class ResourceManagerTest : public CanvasTest {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep folders of different tests and runs apart;
        // whatever an earlier run left there is removed first.
        dir_ = fs::temp_directory_path() / (std::string("velmo-resources-") + info->name() + "-" +
                                            std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PropertyStore::instance().setString(L"project.root", L"");
        PropertyStore::instance().setString(L"project.path", L"");
        serializer_ = std::make_shared<FakeSerializer>();
        // The clock returns now_ whenever called, so a test moves time for backup names by
        // changing now_ between saves.
        manager_ = std::make_unique<ResourceManagerImpl>(
            serializer_, std::make_shared<RecordingReportTool>(reportCalls_), [this] { return now_; });
        // A capture request left pending by an earlier test would otherwise show here. Backup
        // names follow local time, which TZ set to UTC below makes the same on every machine.
        CaptureRequest::instance() = CaptureRequest();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        ::unsetenv("VELMO_PATHPICKER_SCRIPT");
        // Owner permissions come back first, since a test may leave the folder without write
        // permission and remove_all would then fail inside it.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        CanvasTest::TearDown();
    }

    //! The prompt's next answers, one per line ("" cancels).
    void answer(const std::vector<std::string>& lines)
    {
        // Each call writes a new numbered script, so every script keeps its own answers; names
        // starting with answers- are left out of files() and tree().
        const fs::path script = dir_ / ("answers-" + std::to_string(++scripts_));
        std::ofstream out(script);
        for (const std::string& line : lines)
            out << line << '\n';
        ::setenv("VELMO_PATHPICKER_SCRIPT", script.c_str(), 1);
    }

    fs::path writeFile(const std::string& name, const std::string& content)
    {
        const fs::path file = dir_ / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    fs::path writeImage(const std::string& name)
    {
        const fs::path file = dir_ / name;
        irr::video::IVideoDriver* driver = App::instance().device()->getVideoDriver();
        irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2du(4, 3));
        image->fill(irr::video::SColor(255, 10, 20, 30));
        EXPECT_TRUE(driver->writeImageToFile(image, irr::io::path(file.c_str())));
        image->drop();
        return file;
    }

    //! Every file of the test folder but the answer scripts, with its content.
    Files files() const
    {
        // Only the folder's top level is listed; folders show as "<dir>" and other non-files as
        // "<not a file>".
        Files found;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("answers-", 0) != 0)
                found[name] = entry.is_directory() ? "<dir>" : read(entry.path());
        }
        return found;
    }

    //! The unique name of the loaded image with that full path, or "".
    static std::wstring imageWithPath(const fs::path& file)
    {
        // A linear search of every loaded image for one whose full path equals the file's.
        for (const std::wstring& name : ImageSourceManager::instance().imageNames())
            if (ImageSourceManager::instance().find(name)->full_path == wide(file))
                return name;
        return {};
    }

    fs::path dir_;
    std::shared_ptr<FakeSerializer> serializer_;
    std::vector<std::string> reportCalls_;
    // With TZ at UTC this second names a backup 20120131T090507, and five seconds later
    // 20120131T090512, as the expectations below show.
    std::time_t now_ = 1328000707; // a fixed second; backups are named by local time
    std::unique_ptr<ResourceManagerImpl> manager_;
    int scripts_ = 0;
};

TEST_F(ResourceManagerTest, StartupFilesOpenByExtension)
{
    // Two projects, two symbol lists whose extensions differ only in case, and an image.
    writeFile("a.xml", "project");
    writeFile("c.XML", "other project");
    writeFile("notes.txt", "n\n");
    writeFile("notes.Txt", "n\n");
    const fs::path image = writeImage("b.png");
    const fs::path start = fs::current_path();
    // Relative names in the arguments are resolved against this folder; the start folder is
    // restored after the cases.
    fs::current_path(dir_); // relative names are taken against the start directory
    struct Case {
        const char* name;
        std::vector<std::wstring> arguments;
        std::wstring projectPath;
        std::vector<std::wstring> loaded;
        std::vector<std::wstring> symbolLists;
    };
    const std::wstring a = wide(dir_ / "a.xml");
    // Only the first project named is read and made current: in the first case c.XML is neither
    // read nor current. Only notes.txt is read as a symbol list, and a missing project leaves both
    // settings empty.
    const Case cases[] = {
        {"image, project, second project", {wide(image), a, wide(dir_ / "c.XML")}, a, {a}, {}},
        {"relative project name", {L"a.xml"}, a, {a}, {}},
        {"symbol lists: only exact extensions", {L"notes.Txt", L"notes.txt"}, L"", {}, {wide(dir_ / "notes.txt")}},
        {"missing project", {L"gone.xml"}, L"", {}, {}},
    };
    for (const Case& c : cases) {
        // Settings and records are cleared so each case starts with no project.
        PropertyStore::instance().setString(L"project.root", L"");
        PropertyStore::instance().setString(L"project.path", L"");
        serializer_->loaded.clear();
        serializer_->symbolListsLoaded.clear();
        manager_->setStartupFiles(c.arguments);
        manager_->openStartupFiles();
        EXPECT_EQ(setting(L"project.path"), c.projectPath) << c.name;
        // The root is the folder of the project opened, and stays empty when none is.
        EXPECT_EQ(setting(L"project.root"), c.projectPath.empty() ? L"" : wide(dir_)) << c.name;
        EXPECT_EQ(serializer_->loaded, c.loaded) << c.name;
        EXPECT_EQ(serializer_->symbolListsLoaded, c.symbolLists) << c.name;
    }
    fs::current_path(start);
    // The image came in with the project's folder as its base.
    const std::wstring name = imageWithPath(image);
    ASSERT_FALSE(name.empty());
    // So its stored path is relative, ./b.png, and not the full path it was named by.
    EXPECT_EQ(ImageSourceManager::instance().pathOf(name), L"./b.png");
}

TEST_F(ResourceManagerTest, RelativeImageNamesOnTheCommandLineAreTheStartDirectorys)
{
    // The project lies in another folder, which holds an image of the same name.
    fs::create_directories(dir_ / "p");
    const fs::path project = writeFile("p/a.xml", "project");
    const fs::path here = writeImage("b.png");
    // An image of the same name in the project's folder, which must not be used in place of the
    // start folder's.
    writeImage("p/b.png");
    const fs::path start = fs::current_path();
    fs::current_path(dir_);
    // The project is named by full path, the image by a name relative to the start folder.
    manager_->setStartupFiles({wide(project), L"b.png"});
    manager_->openStartupFiles();
    fs::current_path(start);
    // The project's folder is the root here, so a lookup relative to it would have found p/b.png.
    ASSERT_EQ(setting(L"project.root"), wide(dir_ / "p"));
    EXPECT_NE(imageWithPath(here), L"") << "not loaded from the start directory";
    EXPECT_EQ(imageWithPath(dir_ / "p" / "b.png"), L"") << "taken from the project's folder";
}

TEST_F(ResourceManagerTest, UnreadableStartupProjectIsNotCurrent)
{
    const fs::path project = writeFile("broken.xml", "<not a project");
    serializer_->loadSucceeds = false;
    manager_->setStartupFiles({wide(project)});
    std::vector<std::wstring> lines;
    // The lines logged on RES and the lines told to the window are gathered for the same call.
    const auto told = noticedLines([&] { lines = logged("RES", [this] { manager_->openStartupFiles(); }); });
    EXPECT_EQ(serializer_->loaded, std::vector<std::wstring>{wide(project)});
    EXPECT_EQ(setting(L"project.path"), L"");
    ASSERT_EQ(lines.size(), 1u);
    // Each line logged must also have been told to the window.
    EXPECT_EQ(told, lines) << "the window is not told";
    EXPECT_NE(lines[0].find(L"OPEN FAILED"), std::wstring::npos) << wideToNarrow(lines[0]);
}

TEST_F(ResourceManagerTest, SavesKeepEveryPreviousContentAsABackup)
{
    // A file already at a.xml.save, which no save may touch.
    writeFile("a.xml.save", "the user's own");
    answer({(dir_ / "a.xml").string()});
    manager_->saveProjectAs();
    EXPECT_EQ(files(), (Files{{"a.xml", "v1"}, {"a.xml.save", "the user's own"}}))
        << "first save: no backup, no temporary file, the user's file kept";
    EXPECT_EQ(setting(L"project.path"), wide(dir_ / "a.xml"));
    EXPECT_EQ(setting(L"project.root"), wide(dir_));

    // Seconds apart: one backup each. Within one second: numbered backups, none overwritten.
    struct Step {
        std::time_t advance;
        const char* content;
    };
    // Worked through: v1 was saved at 090507 with no backup. Five seconds on, saving v2 moves v1
    // to a.xml.20120131T090512; in that same second v3 moves v2 to ...-1 and v4 moves v3 to ...-2.
    // A backup carries the time of the save that replaced it, and a repeat within one second takes
    // the next number.
    const Step steps[] = {{5, "v2"}, {0, "v3"}, {0, "v4"}};
    for (const Step& step : steps) {
        now_ += step.advance;
        serializer_->content = step.content;
        manager_->saveProject();
    }
    EXPECT_EQ(files(), (Files{{"a.xml", "v4"},
                              {"a.xml.20120131T090512", "v1"},
                              {"a.xml.20120131T090512-1", "v2"},
                              {"a.xml.20120131T090512-2", "v3"},
                              {"a.xml.save", "the user's own"}}));
}

TEST_F(ResourceManagerTest, FailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    using Mode = FakeSerializer::SaveMode;
    struct Case {
        const char* name;
        Mode mode;
        bool readOnlyFile;
        bool readOnlyFolder;
    };
    const Case cases[] = {
        {"serializer refuses", Mode::Refuse, false, false},
        {"write fails half way (disk full)", Mode::WritePartThenFail, false, false},
        {"success claimed, no file written", Mode::ClaimWithoutWriting, false, false},
        {"serializer throws", Mode::Throw, false, false},
        {"read-only project file, even for root", Mode::Write, true, false},
        {"read-only folder", Mode::Write, false, true},
    };
    for (const Case& c : cases) {
        // As root, a folder without write permission still takes files, so that case cannot fail
        // and is skipped with a note.
        if (c.readOnlyFolder && ::geteuid() == 0) {
            std::cout << "[ note ] " << c.name << ": skipped, root writes into read-only folders\n";
            continue;
        }
        // Removed first, since the previous case may have left a read-only a.xml that a plain
        // write could not replace.
        fs::remove(dir_ / "a.xml");
        writeFile("a.xml", "previous");
        // Read-only means read for owner and group only; otherwise owner all. The file must keep
        // this mode after the failed save.
        const fs::perms mode = c.readOnlyFile ? fs::perms::owner_read | fs::perms::group_read : fs::perms::owner_all;
        fs::permissions(dir_ / "a.xml", mode);
        const Files before = files();
        // With a current project path, saveProject writes there without asking.
        PropertyStore::instance().setString(L"project.path", wide(dir_ / "a.xml"));
        serializer_->saveMode = c.mode;
        if (c.readOnlyFolder)
            fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        const auto lines = logged("RES", [this] { manager_->saveProject(); });
        // Write permission comes back before anything is checked, so the next case can remove and
        // write files.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        // Not only a.xml: no temporary file or backup may remain either.
        EXPECT_EQ(files(), before) << c.name;
        EXPECT_EQ(fs::status(dir_ / "a.xml").permissions(), mode) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(L"SAVE FAILED"), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
    }
}

TEST_F(ResourceManagerTest, SaveAsThatSavesNothingKeepsTheCurrentProject)
{
    // A folder with a project file's name.
    fs::create_directories(dir_ / "target.xml");
    struct Case {
        const char* name;
        std::string answer;
        FakeSerializer::SaveMode mode;
    };
    const Case cases[] = {
        {"cancelled", "", FakeSerializer::SaveMode::Write},
        {"folder missing", (dir_ / "missing" / "b.xml").string(), FakeSerializer::SaveMode::Write},
        {"directory in the way", (dir_ / "target.xml").string(), FakeSerializer::SaveMode::Write},
        {"write fails", (dir_ / "b.xml").string(), FakeSerializer::SaveMode::Refuse},
        {"folder takes no files, even from root", "/proc/velmo-test.xml", FakeSerializer::SaveMode::Write},
    };
    // The old project is set again before each case, so every case is judged from the same start.
    for (const Case& c : cases) {
        PropertyStore::instance().setString(L"project.root", L"/old");
        PropertyStore::instance().setString(L"project.path", L"/old/p.xml");
        serializer_->saveMode = c.mode;
        answer({c.answer});
        manager_->saveProjectAs();
        EXPECT_EQ(setting(L"project.root"), L"/old") << c.name;
        EXPECT_EQ(setting(L"project.path"), L"/old/p.xml") << c.name;
        EXPECT_FALSE(fs::exists(dir_ / "b.xml")) << c.name;
        // No case may leave a temporary file beside the name it was given.
        EXPECT_EQ(temporaryFilesBeside(c.answer), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(ResourceManagerTest, OpeningReplacesTheSceneOnlyWhenTheFileWasRead)
{
    const fs::path project = writeFile("p.xml", "project");
    addCanvas();
    addCanvas();
    // The first canvas's address, to show that a failed open leaves the same object in place.
    CanvasNode* first = CanvasManager::instance().canvasAt(0);
    PropertyStore::instance().setString(L"project.root", L"/old");
    PropertyStore::instance().setString(L"project.path", L"/old/p.xml");

    serializer_->loadSucceeds = false;
    answer({project.string()});
    // The answer names a real file but the serializer fails: scene, path and root stay as they
    // were and one OPEN FAILED line is logged.
    const auto lines = logged("RES", [this] { manager_->openProject(); });
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 2u);
    EXPECT_EQ(CanvasManager::instance().canvasAt(0), first);
    EXPECT_EQ(setting(L"project.path"), L"/old/p.xml");
    EXPECT_EQ(setting(L"project.root"), L"/old");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"OPEN FAILED"), std::wstring::npos);

    serializer_->loadSucceeds = true;
    serializer_->canvasesPerLoad = 3;
    answer({project.string()});
    manager_->openProject();
    // Three, not five: a successful open drops the two canvases that were there before.
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 3u) << "the loaded canvases only";
    EXPECT_EQ(setting(L"project.path"), wide(project));
    EXPECT_EQ(setting(L"project.root"), wide(dir_));

    answer({""});
    manager_->openProject();
    // Two reads in all, the failed one and the successful one; the cancel adds none.
    EXPECT_EQ(serializer_->loaded.size(), 2u) << "a cancelled prompt reads nothing";
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 3u);
}

TEST_F(ResourceManagerTest, SaveWithoutAProjectFileAsksWhereAsSaveAsDoes)
{
    // Two answers, used in order: the first save is cancelled, the second gets x.xml.
    answer({"", (dir_ / "x.xml").string()});
    ::testing::internal::CaptureStderr();
    manager_->saveProject(); // cancelled: nothing written, still no project file
    EXPECT_EQ(setting(L"project.path"), L"");
    manager_->saveProject();
    // The prompt writes each request and its answer to stderr, captured here to show that
    // saveProject asks in the same words as save-as.
    const std::string prompts = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompts, "pathpicker: save Project File (*.xml) -> cancel\n"
                       "pathpicker: save Project File (*.xml) -> " + (dir_ / "x.xml").string() + "\n");
    EXPECT_EQ(files(), (Files{{"x.xml", "v1"}}));
    EXPECT_EQ(setting(L"project.path"), wide(dir_ / "x.xml"));
    EXPECT_EQ(setting(L"project.root"), wide(dir_));
}

TEST_F(ResourceManagerTest, NewProjectEmptiesTheSceneButKeepsImagesAndSymbols)
{
    const fs::path image = writeImage("kept.png");
    manager_->loadImage(wide(image));
    SymbolRegistry::instance().addName(L"kept-symbol");
    addCanvas();
    PropertyStore::instance().setString(L"project.root", wide(dir_));
    PropertyStore::instance().setString(L"project.path", wide(dir_ / "p.xml"));

    // The scene and the project settings are cleared; the loaded image and the symbol name stay
    // registered.
    manager_->newProject();
    EXPECT_EQ(CanvasManager::instance().canvasCount(), 0u);
    EXPECT_EQ(setting(L"project.path"), L"");
    EXPECT_EQ(setting(L"project.root"), L"");
    EXPECT_FALSE(imageWithPath(image).empty());
    const std::vector<std::wstring>& names = SymbolRegistry::instance().names();
    EXPECT_NE(std::find(names.begin(), names.end(), L"kept-symbol"), names.end());
}

TEST_F(ResourceManagerTest, EveryFileActionAsksWithItsKindAndPattern)
{
    struct Case {
        const char* name;
        // A pointer to a member, so one loop calls each action on the same manager.
        void (ResourceManagerImpl::*action)();
        const char* request;
    };
    const Case cases[] = {
        {"open project", &ResourceManagerImpl::openProject, "open Project File (*.xml)"},
        {"save project as", &ResourceManagerImpl::saveProjectAs, "save Project File (*.xml)"},
        {"open image", &ResourceManagerImpl::openImage, "open Image File (*.jpg;*.png;*.bmp)"},
        {"open symbol list", &ResourceManagerImpl::openSymbolList, "open Symbol List File (*.txt)"},
        {"save symbol list", &ResourceManagerImpl::saveSymbolList, "save Symbol List File (*.txt)"},
        {"export report", &ResourceManagerImpl::exportReport, "save Report File (*.txt)"},
        {"capture", &ResourceManagerImpl::captureImage, "save Captured Image (*.png)"},
    };
    for (const Case& c : cases) {
        // Each action gets one cancel and must ask exactly once, naming the kind of file and its
        // pattern.
        answer({""});
        ::testing::internal::CaptureStderr();
        ((*manager_).*c.action)();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "pathpicker: " + std::string(c.request) + " -> cancel\n")
            << c.name;
    }
    EXPECT_FALSE(CaptureRequest::instance().pending) << "a cancelled capture asks for nothing";
    EXPECT_EQ(files(), Files{}) << "cancelled saves write nothing";
}

TEST_F(ResourceManagerTest, ReportGoesToTheLogFirstAndCaptureWaitsForTheNextFrame)
{
    const fs::path report = dir_ / "r.txt";
    const fs::path shot = dir_ / "shot.png";
    // Three answers in call order: the report file, the capture file, and a cancel for the second
    // export.
    answer({report.string(), shot.string(), ""});
    manager_->exportReport();
    manager_->captureImage();
    manager_->exportReport();
    // Every export writes to the log before asking, so the cancelled second export still logs;
    // only the first reaches a file.
    EXPECT_EQ(reportCalls_, (std::vector<std::string>{"log", "file " + report.string(), "log"}));
    // The capture is left as a pending request carrying the path answered.
    EXPECT_TRUE(CaptureRequest::instance().pending);
    EXPECT_EQ(CaptureRequest::instance().path, wide(shot));
}

TEST_F(ResourceManagerTest, FailedStepsSayWhereThePreviousContentIs)
{
    // The steps of a save over a previous file: the new content forced to the
    // disk, the backup made as a second name for the previous file (a hard
    // link, or a copy where links are refused), the new content renamed over
    // the name.
    using boost::system::errc::errc_t;
    const errc_t none = boost::system::errc::success;
    // The backup's name comes from now_, which this test never moves.
    const std::string backup = "a.xml.20120131T090507";
    const std::string project = "\"" + (dir_ / "a.xml").string() + "\"";
    // Each code is what one step reports, success letting the real step run; after is the folder's
    // files afterwards and said a part of the one line logged.
    struct Case {
        const char* name;
        errc_t sync, link, rename, folderSync;
        Files after;
        std::string said;
        bool told; // the window is told
    };
    // A refused link still gives a backup, by copy, and a save that tells the window nothing. A
    // backup that cannot be made stops the save. A failed rename removes the backup made. A failed
    // sync of the new content stops before any rename. A failed sync of the folder after the
    // rename leaves new file and backup in place but reports the save unconfirmed.
    const Case cases[] = {
        {"links refused: the backup is a copy", none, boost::system::errc::operation_not_permitted, none, none,
         {{"a.xml", "new"}, {backup, "previous"}},
         "SAVED: " + project + ", previous as \"" + (dir_ / backup).string() + "\"", false},
        {"no backup", none, boost::system::errc::permission_denied, none, none, {{"a.xml", "previous"}},
         "SAVE FAILED: " + project + ": no backup: Permission denied; the previous file is kept unchanged", true},
        {"new content not renamed: the backup made goes", none, none, boost::system::errc::permission_denied, none,
         {{"a.xml", "previous"}},
         "SAVE FAILED: " + project + ": Permission denied; the previous file is kept unchanged", true},
        {"new content not on the disk", boost::system::errc::io_error, none, none, none, {{"a.xml", "previous"}},
         "SAVE FAILED: " + project +
             ": it could not be forced to the disk: Input/output error; the previous file is kept unchanged",
         true},
        {"renamed, but the folder not on the disk", none, none, none, boost::system::errc::io_error,
         {{"a.xml", "new"}, {backup, "previous"}},
         "SAVE UNCONFIRMED: " + project + ", previous as \"" + (dir_ / backup).string() +
             "\"; the new file is in place but could not be confirmed on the disk: its folder could not be forced to "
             "the disk (Input/output error)",
         true},
    };
    for (const Case& c : cases) {
        // The folder is emptied so a backup from the previous case cannot pass for this one's.
        for (const auto& file : files())
            fs::remove(dir_ / file.first);
        writeFile("a.xml", "previous");
        // Puts the chosen code into error unless it is success, and returns whether it did, so the
        // caller knows whether to run the real step.
        const auto failing = [](errc_t code, boost::system::error_code& error) {
            if (code != boost::system::errc::success)
                error = boost::system::errc::make_error_code(code);
            return code != boost::system::errc::success;
        };
        FileReplacer::Operations operations;
        operations.sync = [&](int, const FileReplacer::Path& path, boost::system::error_code& error) {
            // A sync of the test folder itself is the folder's; every other sync counts as the new
            // content's.
            failing(path == dir_.string() ? c.folderSync : c.sync, error);
        };
        operations.link = [&](const FileReplacer::Opened& file, const FileReplacer::Place& to,
                              boost::system::error_code& error) {
            if (!failing(c.link, error))
                FileReplacer::systemLink(file, to, error);
        };
        operations.rename = [&](const FileReplacer::Place& from, const FileReplacer::Place& to,
                                boost::system::error_code& error) {
            if (!failing(c.rename, error))
                FileReplacer::systemRename(from, to, error);
        };
        // A manager of its own with these steps, no report tool, and the fixture's clock.
        ResourceManagerImpl manager(serializer_, nullptr, [this] { return now_; }, operations);
        serializer_->content = "new";
        std::wstring saved = L"?";
        std::vector<std::wstring> lines;
        const auto told = noticedLines(
            [&] { lines = logged("RES", [&] { saved = manager.saveWithBackup(wide(dir_ / "a.xml")); }); });
        // saveWithBackup returns the path only when the new content ended up at a.xml, and ""
        // otherwise.
        EXPECT_EQ(saved, c.after.at("a.xml") == "new" ? wide(dir_ / "a.xml") : L"") << c.name;
        EXPECT_EQ(files(), c.after) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(narrowToWide(c.said)), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
        // The window is told only where the case says so; the save through a copied backup tells
        // it nothing.
        EXPECT_EQ(told, c.told ? lines : std::vector<std::wstring>{}) << c.name;
    }
}

TEST_F(ResourceManagerTest, ASaveByAnotherUserSaysWhoseTheFileIsNow)
{
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    // root's project, which everyone may write, in a folder everyone may write.
    fs::create_directories(dir_ / "shared");
    // Everyone may write both the folder and the file, so the other user can save over root's
    // file.
    ASSERT_EQ(::chmod((dir_ / "shared").c_str(), 0777), 0);
    const fs::path file = writeFile("shared/a.xml", "previous");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    serializer_->content = "new";
    std::string said;
    // The save runs in a process of the other user, which returns its RES lines as text.
    ASSERT_TRUE(runAsOtherUser(
        [&] {
            std::string text;
            for (const std::wstring& line : logged("RES", [&] { manager_->saveWithBackup(wide(file)); }))
                text += wideToNarrow(line) + "\n";
            return text;
        },
        said))
        << said;
    // The new content is in place, and the one line says the file now belongs to the saving user,
    // the old owner and group not being kept.
    EXPECT_EQ(read(file), "new");
    const std::string saved = "SAVED: \"" + file.string() + "\", previous as \"" + file.string() +
                              ".20120131T090507\"; its owner root and group root could not be kept: it now belongs "
                              "to nobody, group nogroup\n";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(saved), std::string::npos) << said;
}

TEST_F(ResourceManagerTest, EveryFailedFileActionSaysWhyOnTheLog)
{
    // The real serializer and report tool, so each failure comes from the file system.
    ResourceManagerImpl manager(std::make_shared<FlashySerializer>(), std::make_shared<ReportToolImpl>());
    fs::create_directories(dir_ / "folder.xml");
    const std::string missing = (dir_ / "missing" / "f").string();
    const fs::path readOnly = writeFile("read-only.xml", "kept");
    // Read permission only, for everyone.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string readOnlyReason =
        "the file is read-only (no one has write permission); the previous file is kept unchanged";
    struct Case {
        const char* name;
        void (ResourceManagerImpl::*action)();
        std::string answer;
        std::string said;
    };
    const Case cases[] = {
        {"open a missing project", &ResourceManagerImpl::openProject, missing + ".xml", "OPEN FAILED"},
        {"open a folder as project", &ResourceManagerImpl::openProject, (dir_ / "folder.xml").string(), "OPEN FAILED"},
        {"save as into a missing folder", &ResourceManagerImpl::saveProjectAs, missing + ".xml",
         "SAVE FAILED: \"" + missing + ".xml\": no such folder"},
        {"save as over a folder", &ResourceManagerImpl::saveProjectAs, (dir_ / "folder.xml").string(),
         "SAVE FAILED"},
        {"open a missing symbol list", &ResourceManagerImpl::openSymbolList, missing + ".txt", "OPEN FAILED"},
        {"save a symbol list into a missing folder", &ResourceManagerImpl::saveSymbolList, missing + ".txt",
         "SAVE FAILED: \"" + missing + ".txt\": no such folder"},
        {"export a report into a missing folder", &ResourceManagerImpl::exportReport, missing + ".txt",
         "REPORT FAILED: \"" + missing + ".txt\": no such folder"},
        {"save as over a read-only project", &ResourceManagerImpl::saveProjectAs, readOnly.string(),
         "SAVE FAILED: \"" + readOnly.string() + "\": " + readOnlyReason},
        {"save a symbol list over a read-only file", &ResourceManagerImpl::saveSymbolList, readOnly.string(),
         "SAVE FAILED: \"" + readOnly.string() + "\": " + readOnlyReason},
        {"export a report over a read-only file", &ResourceManagerImpl::exportReport, readOnly.string(),
         "REPORT FAILED: \"" + readOnly.string() + "\": " + readOnlyReason},
    };
    // Each case answers the prompt once and must log exactly one line with its reason, the same
    // line the window is told.
    for (const Case& c : cases) {
        answer({c.answer});
        std::vector<std::wstring> lines;
        const auto told = noticedLines([&] { lines = logged("RES", [&] { (manager.*c.action)(); }); });
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(narrowToWide(c.said)), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
        EXPECT_EQ(told, lines) << c.name << ": the window is not told";
    }
    // Three writes were refused over the read-only file, and its content is unchanged.
    EXPECT_EQ(read(readOnly), "kept");
    // What worked, and a cancel, leave the window alone.
    answer({(dir_ / "saved.xml").string(), (dir_ / "list.txt").string(), (dir_ / "report.txt").string(), ""});
    std::vector<std::wstring> lines;
    const auto told = noticedLines([&] {
        lines = logged("RES", [&] {
            manager.saveProjectAs();
            manager.saveProject();
            manager.saveSymbolList();
            manager.exportReport();
            manager.openProject();
        });
    });
    // Only the two project saves log on RES; the symbol list, the report and the cancel add
    // nothing there.
    EXPECT_EQ(lines.size(), 2u) << "two saves";
    EXPECT_TRUE(told.empty()) << (told.empty() ? "" : wideToNarrow(told.front()));
}

TEST_F(ResourceManagerTest, OpenThenSaveStoresImagePathsThatARestartFinds)
{
    // Folder a holds the image and a project using it; folder b a project
    // naming the same image by its full path.
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    const fs::path image = writeImage("a/scan.png");
    // The manager reads and saves through a real serializer; the separate serializer below writes
    // the two starting projects.
    ResourceManagerImpl manager(std::make_shared<FlashySerializer>());
    FlashySerializer serializer;
    for (const char* project : {"a/a.xml", "b/b.xml"}) {
        // Registries are emptied so the second project is not saved with the first's canvas.
        emptyRegistries();
        // Each project is saved with its own folder as the root, the image loaded against folder
        // a.
        PropertyStore::instance().setString(L"project.root", wide((dir_ / project).parent_path()));
        addCanvas()->loadImage(ImageRequest{wide(dir_ / "a"), wide(image), ImageRequest::Source});
        ImageSourceManager::instance().setProjectRoot(wide((dir_ / project).parent_path()));
        ASSERT_TRUE(serializer.saveProject(wide(dir_ / project)));
    }
    // b names the image by its full path, the image lying outside b's folder.
    const std::string full = "<image_file>" + image.string() + "</image_file>";
    ASSERT_NE(read(dir_ / "b/b.xml").find(full), std::string::npos) << read(dir_ / "b/b.xml");

    // Started on a, b opened and saved: b still names the image by its full path.
    emptyRegistries();
    manager.setStartupFiles({wide(dir_ / "a/a.xml")});
    manager.openStartupFiles();
    answer({(dir_ / "b/b.xml").string()});
    manager.openProject();
    ASSERT_EQ(setting(L"project.path"), wide(dir_ / "b/b.xml"));
    manager.saveProject();
    EXPECT_NE(read(dir_ / "b/b.xml").find(full), std::string::npos) << read(dir_ / "b/b.xml");

    // Restarted on b, the canvas shows the image again.
    emptyRegistries();
    manager.setStartupFiles({wide(dir_ / "b/b.xml")});
    manager.openStartupFiles();
    ASSERT_EQ(CanvasManager::instance().canvasCount(), 1u);
    ValueAccessor<std::wstring> shown(CanvasManager::instance().canvasAt(0)->getNamedAccess().find(L"source_image_path"));
    EXPECT_EQ(shown.get_(), wide(image));
    EXPECT_EQ(imageWithPath(image), L"scan.png");
}

TEST_F(ResourceManagerTest, EveryRefusedImagePathSaysWhy)
{
    const fs::path folder = dir_ / "folder.png";
    fs::create_directories(folder);
    const fs::path fifo = dir_ / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path loop = dir_ / "loop.png";
    // Two links to each other, so following either never ends.
    fs::create_symlink(dir_ / "loop2.png", loop);
    fs::create_symlink(loop, dir_ / "loop2.png");
    const fs::path dangling = dir_ / "dangling.png";
    fs::create_symlink(dir_ / "gone.png", dangling);
    // A single name of more than 1100 characters.
    const fs::path longPath = dir_ / (std::string(1100, 'p') + ".png");
    struct Case {
        const char* name;
        fs::path path;
        //! What the command line logs, and what the prompt logs.
        const char* startupReason;
        const char* promptReason;
    };
    // Both ways of loading give the same reason except for the long name, where the command line
    // reports the system's error text and the prompt refuses the path by its length.
    const Case cases[] = {
        {"directory", folder, "it is a directory", "it is a directory"},
        {"FIFO", fifo, "it is a FIFO", "it is a FIFO"},
        {"symlink loop", loop, "it is a loop of symbolic links", "it is a loop of symbolic links"},
        {"dangling link", dangling, "it is a symbolic link to nothing", "it is a symbolic link to nothing"},
        {"missing file", dir_ / "missing.png", "there is no such file", "there is no such file"},
        {"1 100 characters", longPath, "File name too long", "a path has fewer than 1024"},
    };
    // The images loaded before, which no refused path may add to.
    const std::vector<std::wstring> before = ImageSourceManager::instance().imageNames();
    for (const Case& c : cases) {
        manager_->setStartupFiles({wide(c.path)});
        std::vector<std::wstring> startup, prompted;
        // noticedLines gives the lines told to the window, which must equal those logged.
        EXPECT_EQ(noticedLines([&] { startup = logged("RES", [this] { manager_->openStartupFiles(); }); }), startup)
            << c.name << ": the window is not told";
        answer({c.path.string()});
        EXPECT_EQ(noticedLines([&] { prompted = logged("RES", [this] { manager_->openImage(); }); }), prompted)
            << c.name << ": the window is not told";
        // Both ways are checked alike: one line, with FAILED and the case's reason.
        for (const auto& [how, lines, reason] : {std::make_tuple("startup", startup, c.startupReason),
                                                 std::make_tuple("prompt", prompted, c.promptReason)}) {
            ASSERT_EQ(lines.size(), 1u) << c.name << " by " << how;
            EXPECT_NE(lines[0].find(L"FAILED: "), std::wstring::npos) << c.name << " by " << how;
            EXPECT_NE(lines[0].find(narrowToWide(reason)), std::wstring::npos)
                << c.name << " by " << how << ": " << wideToNarrow(lines[0]);
        }
    }
    EXPECT_EQ(ImageSourceManager::instance().imageNames(), before);
    answer({""});
    EXPECT_TRUE(logged("RES", [this] { manager_->openImage(); }).empty()) << "a cancel is no refusal";
}

namespace {

//! Every file under dir but the answer scripts (links not followed), by its
//! path inside dir, with its content.
Files tree(const fs::path& dir)
{
    Files found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && !entry.is_symlink() && entry.path().filename().string().rfind("answers-", 0) != 0)
            found[fs::relative(entry.path(), dir).string()] = read(entry.path());
    return found;
}

} // namespace

TEST_F(ResourceManagerTest, EveryNameGivenOpensTheFileTheSystemMeans)
{
    // g/lnk leads to g2/deep: the system reads g/lnk/../p.xml as g2/p.xml. A
    // backslash is part of a name, so a\b.xml is not b.xml in the folder a.
    fs::create_directories(dir_ / "g2/deep");
    fs::create_directories(dir_ / "g");
    fs::create_directories(dir_ / "a");
    // A relative link: g/lnk resolves to g2/deep, whose parent is g2, so g/lnk/.. is g2 and not g.
    fs::create_symlink("../g2/deep", dir_ / "g/lnk");
    for (const char* folder : {"g", "g2", "a"}) {
        writeFile(std::string(folder) + "/p.xml", "project");
        writeImage(std::string(folder) + "/i.png");
        writeFile(std::string(folder) + "/s.txt", "s\n");
    }
    writeFile("a/b.xml", "project");
    // In the test folder's top level, one file whose name holds a backslash, next to the folder a
    // with its own b.xml.
    writeFile("a\\b.xml", "project");
    writeImage("a\\i.png");
    writeFile("a\\s.txt", "s\n");
    struct Case {
        const char* name;
        std::vector<std::string> arguments; // project, image, symbol list; relative to the start directory
        std::string project, image, symbols;
    };
    const Case cases[] = {
        {"'..' after a linked folder", {"g/lnk/../p.xml", "g/lnk/../i.png", "g/lnk/../s.txt"}, "g2/p.xml",
         "g2/i.png", "g2/s.txt"},
        {"a backslash in the names", {"a\\b.xml", "a\\i.png", "a\\s.txt"}, "a\\b.xml", "a\\i.png", "a\\s.txt"},
    };
    const fs::path start = fs::current_path();
    for (const Case& c : cases) {
        // From the command line.
        emptyRegistries();
        serializer_->loaded.clear();
        serializer_->symbolListsLoaded.clear();
        std::vector<std::wstring> arguments;
        for (const std::string& argument : c.arguments)
            arguments.push_back(narrowToWide(argument));
        // The start folder is dir_ only while the startup files are opened.
        fs::current_path(dir_);
        manager_->setStartupFiles(arguments);
        const auto lines = logged("RES", [this] { manager_->openStartupFiles(); });
        fs::current_path(start);
        // The project path is expected as the system resolves it, and the root as that file's
        // folder.
        const std::wstring project = wide(dir_ / c.project);
        EXPECT_EQ(setting(L"project.path"), project) << c.name;
        EXPECT_EQ(setting(L"project.root"), wide((dir_ / c.project).parent_path())) << c.name;
        EXPECT_EQ(serializer_->loaded, std::vector<std::wstring>{project}) << c.name;
        EXPECT_EQ(serializer_->symbolListsLoaded, std::vector<std::wstring>{wide(dir_ / c.symbols)}) << c.name;
        EXPECT_NE(imageWithPath(dir_ / c.image), L"") << c.name << ": image not loaded from " << c.image;
        // None of the three startup files may fail.
        for (const std::wstring& line : lines)
            EXPECT_EQ(line.find(L"FAILED"), std::wstring::npos) << c.name << ": " << wideToNarrow(line);

        // Through プロジェクト → 読込.
        serializer_->loaded.clear();
        PropertyStore::instance().setString(L"project.path", L"");
        // The same name, made full, typed at the prompt must open the same file.
        answer({(dir_ / c.arguments[0]).string()});
        manager_->openProject();
        EXPECT_EQ(serializer_->loaded, std::vector<std::wstring>{project}) << c.name << " by the prompt";
        EXPECT_EQ(setting(L"project.path"), project) << c.name << " by the prompt";
    }
}

TEST_F(ResourceManagerTest, EveryNameGivenWritesTheFileTheSystemMeans)
{
    // start/L leads to deep/inner: start/L/../c.xml is deep/c.xml. The folder
    // back exists, and back\slash.xml is still a name of its own.
    fs::create_directories(dir_ / "start");
    fs::create_directories(dir_ / "deep/inner");
    fs::create_directories(dir_ / "back");
    // start/L resolves to deep/inner, so start/L/.. is deep and not start.
    fs::create_symlink("../deep/inner", dir_ / "start/L");
    // start/c.xml, the name read without the link, must stay as it is.
    writeFile("start/c.xml", "start's own");
    // A canvas and a symbol, so no file written is empty.
    addCanvas(); // something to write in each kind of file
    SymbolRegistry::instance().addName(L"written");
    ResourceManagerImpl manager(std::make_shared<FlashySerializer>(), std::make_shared<ReportToolImpl>());
    struct Case {
        const char* name;
        void (ResourceManagerImpl::*action)();
        std::string answer;  // inside the test folder
        std::string written; // likewise
    };
    const Case cases[] = {
        {"project, '..' after a linked folder", &ResourceManagerImpl::saveProjectAs, "start/L/../c.xml", "deep/c.xml"},
        {"symbol list, '..' after a linked folder", &ResourceManagerImpl::saveSymbolList, "start/L/../s.txt",
         "deep/s.txt"},
        {"report, '..' after a linked folder", &ResourceManagerImpl::exportReport, "start/L/../r.txt", "deep/r.txt"},
        {"project, a backslash", &ResourceManagerImpl::saveProjectAs, "back\\slash.xml", "back\\slash.xml"},
        {"symbol list, a backslash", &ResourceManagerImpl::saveSymbolList, "back\\slash.txt", "back\\slash.txt"},
        {"report, a backslash", &ResourceManagerImpl::exportReport, "back\\report.txt", "back\\report.txt"},
    };
    for (const Case& c : cases) {
        // The tree before the action; only the expected file may change.
        Files expected = tree(dir_);
        answer({(dir_ / c.answer).string()});
        const auto lines = logged("RES", [&] { (manager.*c.action)(); });
        const Files after = tree(dir_);
        // A missing file is reported with the last line logged, and the rest of the case skipped.
        if (after.count(c.written) != 1) {
            ADD_FAILURE() << c.name << ": not written; " << (lines.empty() ? "" : wideToNarrow(lines.back()));
            continue;
        }
        // The written file must have content; every other file must be as before.
        EXPECT_FALSE(after.at(c.written).empty()) << c.name;
        expected[c.written] = after.at(c.written);
        EXPECT_EQ(after, expected) << c.name << ": another file changed";
        // Save-as also makes the written file the current project, with its folder as root.
        if (c.action == &ResourceManagerImpl::saveProjectAs) {
            EXPECT_EQ(setting(L"project.path"), wide(dir_ / c.written)) << c.name;
            EXPECT_EQ(setting(L"project.root"), wide((dir_ / c.written).parent_path())) << c.name;
        }
    }
}

TEST_F(ResourceManagerTest, AProjectsNameIsHeldToTheLinkRulesAtEverySave)
{
    // W (everyone may write) holds nobody's link "work" and root's "mine",
    // both to root's V/sub. The system reads W/work/../p.xml as root's 0600
    // V/p.xml: saving by that name, whether given at 別名で保存 or the name
    // the project was opened by (prompt or command line), must meet the
    // link, and refuse it, as the writer does for any other file; also after
    // a 別名で保存 that was refused, which leaves the name the project had.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    // Resolved, so the expected paths match the resolved paths in the log, wherever the temporary
    // folder really lies.
    const fs::path base = fs::canonical(dir_);
    fs::create_directories(base / "V/sub");
    fs::create_directories(base / "W");
    // V only for root; W open to everyone.
    ASSERT_EQ(::chmod((base / "V").c_str(), 0700), 0);
    ASSERT_EQ(::chmod((base / "W").c_str(), 0777), 0);
    const fs::path secret = writeFile("V/p.xml", "root's own");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    // root's own link in W.
    fs::create_directory_symlink(base / "V/sub", base / "W/mine");
    const fs::path readOnly = writeFile("ro.xml", "read-only");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    std::string planted;
    // The other user makes the second link, so W holds a link owned by neither root nor the saver.
    ASSERT_TRUE(runAsOtherUser(
        [&] {
            std::error_code error;
            fs::create_directory_symlink(base / "V/sub", base / "W/work", error);
            return error.message();
        },
        planted))
        << planted;
    // "Success" is the message of an error code holding no error.
    ASSERT_EQ(planted, "Success");
    enum class How { SaveAs, OpenThenSave, CommandLineThenSave };
    struct Case {
        const char* name;
        How how;
        const char* given; // in the test folder
        bool saved;
        const char* refusedFirst = nullptr; // a 別名で保存 refused after opening
    };
    // The first four ways reach V/p.xml through nobody's link and must be refused; the last goes
    // through root's link and saves.
    const Case cases[] = {
        {"別名で保存", How::SaveAs, "W/work/../p.xml", false},
        {"読込, then 保存", How::OpenThenSave, "W/work/../p.xml", false},
        {"named on the command line, then 保存", How::CommandLineThenSave, "W/work/../p.xml", false},
        {"読込, 別名で保存 to a read-only file, then 保存", How::OpenThenSave, "W/work/../p.xml", false, "ro.xml"},
        {"root's own link: 読込, then 保存", How::OpenThenSave, "W/mine/../p.xml", true},
    };
    // The refusal names the resolved file, the link, its owner and the rule applied.
    const std::string refused = "RES SAVE FAILED: \"" + secret.string() + "\": the symbolic link \"" +
                                (base / "W/work").string() + "\" is not followed: it belongs to nobody, in a folder "
                                "everyone may write, where only your own links and those of its owner root are "
                                "followed; nothing was written";
    for (const Case& c : cases) {
        // Restored each case, since the saving case writes v1.
        writeFile("V/p.xml", "root's own");
        PropertyStore::instance().setString(L"project.root", L"");
        PropertyStore::instance().setString(L"project.path", L"");
        const std::string given = (base / c.given).string();
        std::vector<std::wstring> lines;
        if (c.how == How::SaveAs) {
            answer({given});
            lines = logged("RES", [this] { manager_->saveProjectAs(); });
        } else {
            if (c.how == How::OpenThenSave) {
                answer({given});
                manager_->openProject();
            } else {
                manager_->setStartupFiles({narrowToWide(given)});
                manager_->openStartupFiles();
            }
            // Opening by that name stays allowed: the file the system means.
            EXPECT_EQ(setting(L"project.path"), wide(secret)) << c.name;
            // A save-as refused first must leave project.path at the opened file, so the following
            // save is held to the same rule.
            if (c.refusedFirst) {
                answer({(base / c.refusedFirst).string()});
                lines = logged("RES", [this] { manager_->saveProjectAs(); });
                ASSERT_EQ(lines.size(), 1u) << c.name;
                EXPECT_NE(wideToNarrow(lines[0]).find("RES SAVE FAILED: \"" + (base / c.refusedFirst).string() + "\""),
                          std::string::npos)
                    << c.name << ": " << wideToNarrow(lines[0]);
                EXPECT_EQ(setting(L"project.path"), wide(secret)) << c.name;
            }
            // The project's own name is checked again at this save, not only when it was opened.
            lines = logged("RES", [this] { manager_->saveProject(); });
        }
        ASSERT_EQ(lines.size(), 1u) << c.name;
        if (c.saved) {
            EXPECT_NE(wideToNarrow(lines[0]).find("RES SAVED: \"" + secret.string() + "\", previous as"),
                      std::string::npos)
                << c.name << ": " << wideToNarrow(lines[0]);
            EXPECT_EQ(read(secret), "v1") << c.name;
            continue;
        }
        EXPECT_NE(wideToNarrow(lines[0]).find(refused), std::string::npos) << c.name << ": " << wideToNarrow(lines[0]);
        EXPECT_EQ(read(secret), "root's own") << c.name;
        // The mode stays 0600, owner read and write.
        EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write) << c.name;
        std::vector<std::string> inV;
        for (const fs::directory_entry& entry : fs::directory_iterator(base / "V"))
            inV.push_back(entry.path().filename().string());
        std::sort(inV.begin(), inV.end());
        // Nothing new appears in V: no temporary file, backup or partial file.
        EXPECT_EQ(inV, (std::vector<std::string>{"p.xml", "sub"})) << c.name << ": something was made in V";
    }
}

namespace {

//! What check() returns, run in a child process as another user (nobody
//! where the test runs as root, who may enter and read anything), or "the
//! child failed".
std::string asAnotherUser(const std::function<std::string()>& check)
{
    // The child writes its result into the pipe and the parent reads it back.
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Only root changes identity, group first, since once root is given up the group can no
        // longer be changed; a failed change exits with 2, a short write with 3. _exit ends the
        // child without running exit handlers it shares with the parent.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        const std::string result = check();
        const bool written = ::write(channel[1], result.data(), result.size()) == ssize_t(result.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    // The parent closed its write end, so the read loop sees end of file once the child exits.
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The result counts only if the child exited normally with code 0; otherwise the raw wait
    // status is reported.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "the child failed: " + std::to_string(status);
}

} // namespace

TEST_F(ResourceManagerTest, AStartupProjectThatCannotBeOpenedTellsTheWindow)
{
    fs::create_directories(dir_ / "folder.xml");
    fs::create_directories(dir_ / "closed");
    // Others may read and enter the test folder, so another user reaches the files inside.
    fs::permissions(dir_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // The closed folder admits only its owner.
    fs::permissions(dir_ / "closed", fs::perms::owner_all);
    writeFile("closed/p.xml", "");
    const fs::path secret = writeFile("secret.xml", "<not for others");
    // Only the owner may read or write the secret.
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        const char* name;
        std::string argument;
        std::string said;
        bool otherUser; // the file is root's: tried as another user
    };
    const Case cases[] = {
        {"missing", (dir_ / "gone.xml").string(), ": there is no such file", false},
        {"in a missing folder", (dir_ / "none" / "p.xml").string(), ": there is no such file", false},
        {"a folder", (dir_ / "folder.xml").string(), ": it is a directory", false},
        {"in a folder this user may not enter", (dir_ / "closed" / "p.xml").string(), ": Permission denied", true},
        {"a file this user may not read", secret.string(), " cannot be read", true},
    };
    for (const Case& c : cases) {
        // "" when the project stayed unopened and the window was told why.
        const auto check = [&c]() -> std::string {
            ResourceManagerImpl manager(std::make_shared<FlashySerializer>());
            manager.setStartupFiles({narrowToWide(c.argument)});
            std::vector<std::wstring> lines;
            const auto told = noticedLines([&] { lines = logged("RES", [&] { manager.openStartupFiles(); }); });
            if (!setting(L"project.path").empty())
                return "the project is current";
            if (lines.size() != 1 || lines[0].find(narrowToWide("OPEN FAILED: \"" + c.argument + "\"" + c.said)) ==
                                         std::wstring::npos)
                return "said " + std::to_string(lines.size()) + " lines: " + (lines.empty() ? "" : wideToNarrow(lines[0]));
            return told == lines ? std::string() : "the window is not told";
        };
        // Root may enter and read anything, so the cases that rely on permissions run in a child
        // as another user.
        EXPECT_EQ(c.otherUser ? asAnotherUser(check) : check(), "") << c.name;
    }
}
