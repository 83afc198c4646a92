#include "project/FileReplacer.h"
#include "project/Descriptor.h"
#include "project/UserNames.h"
#include "tests/project/FailingWriteSupport.h"
#include "tests/project/OtherUserSupport.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <acl/libacl.h>
#include <dlfcn.h>
#include <sys/acl.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Path = FileReplacer::Path;
using boost::system::error_code;

namespace {

//! A folder's entries by relative path: a file's content (with readOnlyMark
//! when no one may write it), "-> " and a link's text ("@" for the folder's
//! own path), "<dir>", or "<special>".
using Tree = std::map<std::string, std::string>;
const std::string readOnlyMark = " [read-only]";
const std::string linkMark = "-> ";
const std::string stamp = "20120131T090507";

std::string read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

void make(const fs::path& dir, const Tree& tree)
{
    for (const auto& [name, what] : tree) {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        if (what == "<dir>") {
            fs::create_directories(path);
        } else if (what.rfind(linkMark, 0) == 0) {
            fs::create_symlink(replaced(what.substr(linkMark.size()), "@", dir.string()), path);
        } else {
            const bool readOnly = endsWith(what, readOnlyMark);
            std::ofstream(path, std::ios::binary) << what.substr(0, what.size() - (readOnly ? readOnlyMark.size() : 0));
            if (readOnly)
                fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
    }
}

Tree tree(const fs::path& dir)
{
    Tree found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().lexically_relative(dir).string();
        if (entry.is_symlink())
            found[name] = linkMark + replaced(fs::read_symlink(entry.path()).string(), dir.string(), "@");
        else if (entry.is_directory())
            found[name] = "<dir>";
        else if (!entry.is_regular_file())
            found[name] = "<special>"; // a FIFO, say: never opened
        else if ((entry.status().permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                                  fs::perms::others_write)) == fs::perms::none)
            found[name] = read(entry.path()) + readOnlyMark;
        else
            found[name] = read(entry.path());
    }
    return found;
}

//! Runs a save on a thread of its own: one still running after a minute
//! loops for ever, and the test program ends saying so.
FileReplacer::Outcome withoutHanging(const std::function<FileReplacer::Outcome()>& save)
{
    std::packaged_task<FileReplacer::Outcome()> task(save);
    std::future<FileReplacer::Outcome> result = task.get_future();
    std::thread worker(std::move(task));
    if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        std::fprintf(stderr, "a save was still running after a minute: it loops\n");
        std::_Exit(1);
    }
    worker.join();
    return result.get();
}

using Place = FileReplacer::Place;
void systemRename(const Place& from, const Place& to, error_code& error) { FileReplacer::systemRename(from, to, error); }
using Opened = FileReplacer::Opened;
void systemLink(const Opened& file, const Place& to, error_code& error) { FileReplacer::systemLink(file, to, error); }
//! A writer that makes content.
FileReplacer::Writer writes(const std::string& content)
{
    return [content](std::string& bytes, std::string&) {
        bytes = content;
        return true;
    };
}

//! Makes link a symbolic link to target as user (group group), in a forked
//! child: "" when made, else why not.
std::string linkAs(uid_t user, gid_t group, const fs::path& target, const fs::path& link)
{
    std::string answer;
    const bool ran = runAsUser(
        user, group,
        [&] {
            std::error_code error;
            fs::create_symlink(target, link, error);
            return error ? error.message() : std::string();
        },
        answer);
    return ran || !answer.empty() ? answer : "the child failed";
}

//! A link refused as on a file system without hard links.
void refusedLink(const Opened&, const Place&, error_code& error)
{
    error = boost::system::errc::make_error_code(boost::system::errc::operation_not_permitted);
}

//! Told of every fsync this process makes while set, with the path its
//! descriptor has then: the system's own sync, seen from outside the writer.
std::function<void(const std::string& path)> fsyncWatcher;

//! Told of every unlinkat this process makes while set, with the name, right before it.
std::function<void(const std::string& name)> unlinkatWatcher;
//! Told of every unlinkat this process makes while set, with the name, right after it.
std::function<void(const std::string& name)> unlinkedWatcher;

//! While not 0, a rename with RENAME_NOREPLACE fails with this error, as on
//! a file system that does not take the flag; counted in noReplaceRefused.
int noReplaceRefusal = 0;
int noReplaceRefused = 0;
//! While not 0, every linkat fails with this error, as on a file system
//! without hard links.
int linkRefusal = 0;

//! While not 0, reading or giving an access control list fails with this error.
int aclReadRefusal = 0;
int aclSetRefusal = 0;
//! Told of every list given while set, with the descriptor it is given to.
std::function<void(int descriptor)> aclSetWatcher;

} // namespace

// libacl's acl_get_file, passed through this one as fsync below.
extern "C" acl_t acl_get_file(const char* path, acl_type_t type)
{
    using AclGetFile = acl_t (*)(const char*, acl_type_t);
    static const auto next = reinterpret_cast<AclGetFile>(::dlsym(RTLD_NEXT, "acl_get_file"));
    if (aclReadRefusal != 0) {
        errno = aclReadRefusal;
        return nullptr;
    }
    return next(path, type);
}

// libacl's acl_set_fd, passed through this one as fsync below.
extern "C" int acl_set_fd(int descriptor, acl_t list)
{
    using AclSetFd = int (*)(int, acl_t);
    static const auto next = reinterpret_cast<AclSetFd>(::dlsym(RTLD_NEXT, "acl_set_fd"));
    if (aclSetWatcher)
        aclSetWatcher(descriptor);
    if (aclSetRefusal != 0) {
        errno = aclSetRefusal;
        return -1;
    }
    return next(descriptor, list);
}

// The C library's unlinkat, passed through this one as fsync below.
extern "C" int unlinkat(int folder, const char* name, int flags)
{
    using Unlinkat = int (*)(int, const char*, int);
    static const auto next = reinterpret_cast<Unlinkat>(::dlsym(RTLD_NEXT, "unlinkat"));
    if (unlinkatWatcher)
        unlinkatWatcher(name);
    const int result = next(folder, name, flags);
    const int error = errno;
    if (unlinkedWatcher)
        unlinkedWatcher(name);
    errno = error;
    return result;
}

// The C library's renameat2, passed through this one as fsync below.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto next = reinterpret_cast<Renameat2>(::dlsym(RTLD_NEXT, "renameat2"));
    if (noReplaceRefusal != 0 && (flags & RENAME_NOREPLACE) != 0) {
        ++noReplaceRefused;
        errno = noReplaceRefusal;
        return -1;
    }
    return next(fromFolder, from, toFolder, to, flags);
}

// The C library's linkat, passed through this one as fsync below.
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    using Linkat = int (*)(int, const char*, int, const char*, int);
    static const auto next = reinterpret_cast<Linkat>(::dlsym(RTLD_NEXT, "linkat"));
    if (linkRefusal != 0) {
        errno = linkRefusal;
        return -1;
    }
    return next(fromFolder, from, toFolder, to, flags);
}

// The C library's fsync, passed through this one: the writer's library finds
// the test program's definition first.
extern "C" int fsync(int descriptor)
{
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (fsyncWatcher) {
        char name[PATH_MAX];
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), name, sizeof name);
        fsyncWatcher(n > 0 ? std::string(name, static_cast<std::size_t>(n)) : "?");
    }
    return next(descriptor);
}

class FileReplacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::canonical(fs::temp_directory_path()) / (std::string("velmo-replacer-") + info->name() + "-" +
                                            std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    //! A fresh folder for one case of a table.
    fs::path caseFolder(int number)
    {
        const fs::path folder = dir_ / std::to_string(number);
        fs::create_directories(folder);
        return folder;
    }

    fs::path dir_;
};

TEST_F(FileReplacerTest, ReplacesTheFileTheNameLeadsToAndNothingElse)
{
    struct Case {
        const char* name;
        Tree before;
        const char* path;
        Tree after;
        std::string failure; // "" when written
    };
    const std::string backup = "." + stamp;
    const Case cases[] = {
        {"a file", {{"a.xml", "old"}}, "a.xml", {{"a.xml", "new"}, {"a.xml" + backup, "old"}}, ""},
        {"no file yet", {}, "a.xml", {{"a.xml", "new"}}, ""},
        {"a symbolic link",
         {{"real/a.xml", "old"}, {"current.xml", "-> real/a.xml"}},
         "current.xml",
         {{"real", "<dir>"}, {"real/a.xml", "new"}, {"real/a.xml" + backup, "old"}, {"current.xml", "-> real/a.xml"}},
         ""},
        {"a chain of links into other folders",
         {{"real/a.xml", "old"}, {"links/b.xml", "-> @/real/a.xml"}, {"current.xml", "-> links/../links/b.xml"}},
         "current.xml",
         {{"real", "<dir>"}, {"real/a.xml", "new"}, {"real/a.xml" + backup, "old"}, {"links", "<dir>"},
          {"links/b.xml", "-> @/real/a.xml"}, {"current.xml", "-> links/../links/b.xml"}},
         ""},
        {"a link to a file not made yet",
         {{"real", "<dir>"}, {"current.xml", "-> real/a.xml"}},
         "current.xml",
         {{"real", "<dir>"}, {"real/a.xml", "new"}, {"current.xml", "-> real/a.xml"}},
         ""},
        {"the user's own .save file and folder",
         {{"a.xml", "old"}, {"a.xml.save", "mine"}, {"a.xml.save.d", "<dir>"}},
         "a.xml",
         {{"a.xml", "new"}, {"a.xml" + backup, "old"}, {"a.xml.save", "mine"}, {"a.xml.save.d", "<dir>"}},
         ""},
        {"a read-only file",
         {{"a.xml", "old" + readOnlyMark}},
         "a.xml",
         {{"a.xml", "old" + readOnlyMark}},
         "the file is read-only (no one has write permission); the previous file is kept unchanged"},
        {"a read-only file behind a link",
         {{"real/a.xml", "old" + readOnlyMark}, {"current.xml", "-> real/a.xml"}},
         "current.xml",
         {{"real", "<dir>"}, {"real/a.xml", "old" + readOnlyMark}, {"current.xml", "-> real/a.xml"}},
         "through the link to \"@/real/a.xml\": the file is read-only"},
        {"links that go round",
         {{"current.xml", "-> loop.xml"}, {"loop.xml", "-> current.xml"}},
         "current.xml",
         {{"current.xml", "-> loop.xml"}, {"loop.xml", "-> current.xml"}},
         "its symbolic links go round; nothing was written"},
        {"a link to a folder",
         {{"real", "<dir>"}, {"current.xml", "-> real"}},
         "current.xml",
         {{"real", "<dir>"}, {"current.xml", "-> real"}},
         "not a regular file"},
        {"a link into a missing folder",
         {{"current.xml", "-> gone/a.xml"}},
         "current.xml",
         {{"current.xml", "-> gone/a.xml"}},
         "no such folder; nothing was written"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        make(folder, c.before);
        const FileReplacer::Outcome outcome = FileReplacer().replace(
            (folder / c.path).string(), writes("new"), stamp);
        EXPECT_EQ(tree(folder), c.after) << c.name;
        EXPECT_EQ(outcome.written, c.failure.empty()) << c.name << ": " << outcome.failure;
        EXPECT_NE(outcome.failure.find(replaced(c.failure, "@", folder.string())), std::string::npos)
            << c.name << ": " << outcome.failure;
        EXPECT_EQ(outcome.target.string(), (folder / c.path).string()) << c.name;
    }
}

TEST_F(FileReplacerTest, LongNamesAreSavedWithBackupsThatFitOrRefusedWithTheTrueReason)
{
    // Japanese characters take three bytes each in UTF-8; file names may have 255.
    struct Case {
        const char* name;
        int characters;
        int padding;
        std::string failure; // "" when written
    };
    const Case cases[] = {
        {"247 bytes", 81, 0, ""},
        {"251 bytes", 82, 1, ""},
        {"255 bytes", 83, 2, ""},
        {"256 bytes", 84, 0, "File name too long; nothing was written"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        std::string name;
        for (int i = 0; i < c.characters; ++i)
            name += "\xe3\x81\x82"; // あ
        name += std::string(c.padding, 'x') + ".xml";
        std::vector<std::string> temporaries;
        const auto recording = [&temporaries](const FileReplacer::Rename& rename) {
            return [&temporaries, rename](const Place& from, const Place& to, error_code& error) {
                temporaries.push_back(from.path.parent_path().filename().string());
                rename(from, to, error);
            };
        };
        FileReplacer::Operations operations;
        operations.rename = recording(&systemRename);
        operations.renameNoReplace = recording(&FileReplacer::systemRenameNoReplace);
        const FileReplacer replacer(operations);
        for (const char* content : {"first", "second"}) {
            const FileReplacer::Outcome outcome = withoutHanging([&] {
                return replacer.replace((folder / name).string(), writes(content), stamp);
            });
            EXPECT_EQ(outcome.written, c.failure.empty()) << c.name << ", " << content << ": " << outcome.failure;
            EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << c.name << ": " << outcome.failure;
        }
        if (!c.failure.empty()) {
            EXPECT_EQ(tree(folder), Tree{}) << c.name;
            continue;
        }
        const Tree after = tree(folder);
        ASSERT_EQ(after.size(), 2u) << c.name;
        EXPECT_EQ(after.at(name), "second") << c.name;
        const std::string backup = std::next(after.begin())->first == name ? after.begin()->first
                                                                            : std::next(after.begin())->first;
        EXPECT_EQ(after.at(backup), "first") << c.name;
        // The backup's name: the file's name, cut before a whole character where
        // needed, then the stamp; a temporary name's: the same, then
        // ".<6 random letters>.save" (which may spell ".xml" too).
        const std::size_t temporaryEnding = std::string(".123456.save").size();
        for (const std::string& made : std::vector<std::string>{backup, temporaries.at(0), temporaries.at(1)}) {
            EXPECT_LE(made.size(), 255u) << c.name;
            const std::size_t ending = made == backup ? stamp.size() + 1 : temporaryEnding;
            ASSERT_GT(made.size(), ending) << c.name << ": " << made;
            const std::size_t kept = made.size() - ending;
            ASSERT_LE(kept, name.size()) << c.name << ": " << made;
            EXPECT_EQ(made.compare(0, kept, name, 0, kept), 0) << c.name << ": " << made;
            EXPECT_NE(static_cast<unsigned char>(name[kept]) & 0xC0, 0x80) << c.name << ": cut inside a character";
        }
        EXPECT_TRUE(endsWith(backup, "." + stamp)) << c.name << ": " << backup;
    }
}

TEST_F(FileReplacerTest, PermissionsAndOwnerOfTheFileAreKept)
{
    const bool root = ::geteuid() == 0;
    if (!root)
        std::cout << "[ note ] the owner is kept only where the test runs as root\n";
    const uid_t owner = root ? 1234 : ::geteuid();
    const gid_t group = root ? 1234 : ::getegid();
    struct Case {
        const char* name;
        FileReplacer::Link link;
        std::string stamp;
    };
    const Case cases[] = {
        {"backup by a hard link", nullptr, stamp},
        {"backup by a copy (links refused)", &refusedLink, stamp},
        {"no backup", nullptr, ""},
    };
    // A change of owner clears the set-user-id and set-group-id bits: they
    // are given after it.
    const mode_t modes[] = {0640, 06750};
    int number = 0;
    for (const Case& c : cases) {
        for (const mode_t mode : modes) {
            const fs::path folder = caseFolder(++number);
            const fs::path file = folder / "a.xml";
            make(folder, {{"a.xml", "old"}});
            ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            FileReplacer::Operations operations;
            operations.link = c.link;
            const FileReplacer::Outcome outcome = FileReplacer(operations).replace(file.string(), writes("new"), c.stamp);
            ASSERT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
            EXPECT_EQ(outcome.notKept, "") << c.name;
            EXPECT_EQ(read(file), "new") << c.name;
            std::vector<fs::path> checked{file};
            if (!c.stamp.empty()) {
                EXPECT_EQ(read(outcome.backup.string()), "old") << c.name;
                checked.push_back(outcome.backup.string());
            }
            for (const fs::path& path : checked) {
                struct stat status {};
                ASSERT_EQ(::stat(path.c_str(), &status), 0) << c.name;
                EXPECT_EQ(status.st_mode & 07777, mode) << c.name << ": " << path;
                EXPECT_EQ(status.st_uid, owner) << c.name << ": " << path;
                EXPECT_EQ(status.st_gid, group) << c.name << ": " << path;
            }
        }
    }
}

TEST_F(FileReplacerTest, TheNameHoldsAWholeFileAtEveryStep)
{
    struct Case {
        const char* name;
        bool linksRefused;
        std::string stamp;
    };
    const Case cases[] = {
        {"backup by a hard link", false, stamp},
        {"backup by a copy", true, stamp},
        {"no backup", false, ""},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "a.xml";
        const std::string old(100000, 'o'), fresh(120000, 'n');
        make(folder, {{"a.xml", old}});
        std::vector<std::string> steps;
        const auto look = [&](const std::string& when) {
            const std::string now = fs::is_regular_file(file) ? read(file) : "";
            if (now != old && now != fresh)
                ADD_FAILURE() << c.name << ": " << when << ", the name holds "
                              << (fs::exists(file) ? std::to_string(now.size()) + " bytes of neither" : "nothing");
        };
        FileReplacer::Operations operations;
        operations.rename = [&](const Place& from, const Place& to, error_code& error) {
            look("before a rename");
            systemRename(from, to, error);
            steps.push_back("rename");
            look("after a rename");
        };
        operations.link = [&](const Opened& from, const Place& to, error_code& error) {
            look("before a link");
            if (c.linksRefused)
                refusedLink(from, to, error);
            else
                systemLink(from, to, error);
            steps.push_back("link");
            look("after a link");
        };
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(
            file.string(),
            [&](std::string& bytes, std::string&) {
                look("while the new content is made");
                bytes = fresh;
                return true;
            },
            c.stamp);
        ASSERT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
        EXPECT_EQ(steps, (c.stamp.empty() ? std::vector<std::string>{"rename"}
                                          : std::vector<std::string>{"link", "rename"}))
            << c.name;
        EXPECT_EQ(read(file), fresh) << c.name;
        if (!c.stamp.empty()) {
            EXPECT_EQ(read(outcome.backup.string()), old) << c.name;
        }
    }
}

TEST_F(FileReplacerTest, TheNewFileAndItsFolderAreForcedToTheDisk)
{
    struct Case {
        const char* name;
        Tree before;
        const char* path;
        const char* folder; // where the file replaced lies
        bool linksRefused;
    };
    const Case cases[] = {
        {"a new file", {}, "a.xml", ".", false},
        {"over a file, backup by a hard link", {{"a.xml", "old"}}, "a.xml", ".", false},
        {"over a file, backup by a copy", {{"a.xml", "old"}}, "a.xml", ".", true},
        {"through a link", {{"real/a.xml", "old"}, {"current.xml", "-> real/a.xml"}}, "current.xml", "real", false},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        make(folder, c.before);
        std::vector<std::string> events;
        FileReplacer::Operations operations;
        operations.sync = [&events](int, const Path& path, error_code& error) {
            // What is synced must be there and whole: the content, or the folder's entries.
            const bool file = fs::is_regular_file(path.string());
            events.push_back("sync " + path.string() + (file ? " holding " + read(path.string()) : ""));
            error = {};
        };
        const auto noted = [&events](const FileReplacer::Rename& rename) {
            return [&events, rename](const Place& from, const Place& to, error_code& error) {
                events.push_back("rename " + from.path.string() + " to " + to.path.string());
                rename(from, to, error);
            };
        };
        operations.rename = noted(&systemRename);
        operations.renameNoReplace = noted(&FileReplacer::systemRenameNoReplace);
        if (c.linksRefused)
            operations.link = &refusedLink;
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(
            (folder / c.path).string(), writes("new"), stamp);
        ASSERT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
        const auto rename = std::find_if(events.begin(), events.end(),
                                         [](const std::string& event) { return event.rfind("rename ", 0) == 0; });
        ASSERT_NE(rename, events.end()) << c.name;
        const std::string temporary = rename->substr(7, rename->find(" to ") - 7);
        const fs::path target = (folder / c.folder / "a.xml").lexically_normal();
        EXPECT_EQ(*rename, "rename " + temporary + " to " + target.string()) << c.name;
        EXPECT_NE(std::find(events.begin(), rename, "sync " + temporary + " holding new"), rename)
            << c.name << ": the new content was not forced to the disk before it took the name";
        EXPECT_NE(std::find(rename, events.end(), "sync " + target.parent_path().string()), events.end())
            << c.name << ": the folder was not forced to the disk after the rename";
        if (c.linksRefused) {
            EXPECT_NE(std::find(events.begin(), rename, "sync " + outcome.backup.string() + " holding old"), rename)
                << c.name << ": the backup copy was not forced to the disk";
        }
    }
}

TEST_F(FileReplacerTest, OnlyTheFileWrittenTakesTheNameWhateverOthersDoToNames)
{
    // At one step of the save, someone swaps the temporary file for a link to
    // a file of their choosing, in a folder everyone may write (0777, not
    // sticky): by renaming their link over it, or by moving its folder away
    // and putting one of theirs, holding the link, in its place. Another user
    // cannot reach the temporary file: the file written takes the name. The
    // user's own swap (in a folder only they may enter) makes the save fail.
    // Neither writes through the link.
    enum class Step { Content, Sync, Backup, Rename };
    enum class How { File, Folder };
    struct Case {
        const char* name;
        Step step;
        How how;
        bool byAnotherUser;
    };
    const Case cases[] = {
        {"by the user, before the content is written", Step::Content, How::File, false},
        {"by the user, before it is forced to the disk", Step::Sync, How::File, false},
        {"by the user, before the backup is made", Step::Backup, How::File, false},
        {"by another user, before the content is written", Step::Content, How::File, true},
        {"by another user, before the backup is made", Step::Backup, How::File, true},
        {"by another user, right before the rename", Step::Rename, How::File, true},
        {"by another user, its folder right before the rename", Step::Rename, How::Folder, true},
        {"by another user, its folder before the content is written", Step::Content, How::Folder, true},
    };
    const std::string whyNot = whyNoOtherUser();
    const fs::path victim = dir_ / "victim.txt";
    int number = 0;
    for (const Case& c : cases) {
        if (c.byAnotherUser && !whyNot.empty()) {
            std::cout << "[ skipped ] " << c.name << ": " << whyNot << "\n";
            continue;
        }
        make(dir_, {{"victim.txt", "victim"}});
        const fs::path folder = caseFolder(++number);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const fs::path file = folder / "a.xml";
        make(folder, {{"a.xml", "old"}});
        std::string swapped;
        const auto swap = [&](Step step) {
            const std::vector<std::string> temporaries = temporaryFilesBeside(file);
            if (step != c.step || temporaries.size() != 1)
                return;
            swapped = temporaries.front();
            const auto plant = [&] {
                std::error_code error;
                fs::create_symlink(victim, folder / "mine.lnk", error);
                if (!error && c.how == How::Folder) {
                    fs::rename(folder / swapped, folder / "moved", error);
                    if (!error)
                        fs::create_directory(folder / swapped, error);
                }
                if (!error)
                    fs::rename(folder / "mine.lnk", folder / swapped / "a.xml", error);
                return error ? error.message() : std::string();
            };
            std::string answer;
            if (!c.byAnotherUser)
                answer = plant();
            else if (!runAsOtherUser(plant, answer))
                ADD_FAILURE() << c.name << ": " << answer;
            if (!c.byAnotherUser || c.how == How::Folder) {
                EXPECT_EQ(answer, "") << c.name << ": the swap itself failed";
            }
        };
        FileReplacer::Operations operations;
        operations.sync = [&](int, const Path& path, error_code& error) {
            if (path.string() != folder.string())
                swap(Step::Sync);
            error = {};
        };
        operations.link = [&](const Opened& from, const Place& to, error_code& error) {
            swap(Step::Backup);
            systemLink(from, to, error);
        };
        operations.rename = [&](const Place& from, const Place& to, error_code& error) {
            swap(Step::Rename);
            systemRename(from, to, error);
        };
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(
            file.string(),
            [&](std::string& bytes, std::string&) {
                swap(Step::Content);
                bytes = "new";
                return true;
            },
            stamp);
        ASSERT_FALSE(swapped.empty()) << c.name << ": no temporary file to swap";
        EXPECT_EQ(read(victim), "victim") << c.name;
        const std::string link = linkMark + victim.string();
        if (!c.byAnotherUser) {
            EXPECT_FALSE(outcome.written) << c.name;
            EXPECT_NE(outcome.failure.find("its temporary file \"" + (folder / swapped / "a.xml").string() +
                                           "\" was replaced by another meanwhile; the previous file is kept unchanged"),
                      std::string::npos)
                << c.name << ": " << outcome.failure;
            EXPECT_EQ(tree(folder), (Tree{{"a.xml", "old"}, {swapped, "<dir>"}, {swapped + "/a.xml", link}}))
                << c.name;
            continue;
        }
        EXPECT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
        const Tree after = c.how == How::File
                               ? Tree{{"a.xml", "new"}, {"a.xml." + stamp, "old"}, {"mine.lnk", link}}
                               : Tree{{"a.xml", "new"}, {"a.xml." + stamp, "old"}, {swapped, "<dir>"},
                                      {swapped + "/a.xml", link}}; // the save's own folder, moved, removed
        EXPECT_EQ(tree(folder), after) << c.name;
    }
}

TEST_F(FileReplacerTest, TheBackupIsThePreviousFileWhateverAnotherDoesToItsName)
{
    // Root saves W/a.xml (W: 0777, not sticky) with a backup while another
    // user (nobody) acts on the name at the backup: they hold a link of
    // theirs to root's V/secret (0600 in a 0700 folder). The backup is the
    // previous file itself, read from what was checked; a failed save keeps
    // it whenever the name no longer holds the previous file; no step opens
    // a name that could block. "@" is the case's own folder.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    enum class Act { ExchangeAround, RenameOverAfter, FolderThenFifo, RenameOverAsTheBackupGoes };
    struct Case {
        const char* name;
        Act act;
        Tree after; // in W
        std::string failure; // "" when written
    };
    const std::string backup = "a.xml." + stamp;
    const std::string theirLink = linkMark + "@/V/secret";
    const std::string keptAsBackup = "; the previous file is kept as \"@/W/" + backup + "\"";
    const Case cases[] = {
        {"the name exchanged with their link right before the link and back after", Act::ExchangeAround,
         {{"a.xml", "new"}, {backup, "old"}, {"mine.lnk", theirLink}}, ""},
        {"their link renamed over the name right after the backup", Act::RenameOverAfter,
         {{"a.xml", theirLink}, {backup, "old"}},
         "its name was given to another file meanwhile" + keptAsBackup},
        {"links refused, a folder then a FIFO under the name", Act::FolderThenFifo,
         {{"a.xml", "<special>"}, {"moved.xml", "old"}, {backup, "old"}, {"mine.lnk", theirLink}},
         "its name was given to another file meanwhile" + keptAsBackup},
        {"their link renamed over the name as a failed save removes the backup", Act::RenameOverAsTheBackupGoes,
         {{"a.xml", theirLink}, {backup, "old"}}, "Input/output error" + keptAsBackup},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        const fs::path folder = base / "W";
        make(base, {{"V/secret", "secret"}, {"W/a.xml", "old"}});
        ASSERT_EQ(::chmod((base / "V").c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const auto asOther = [&](const std::function<int()>& act) {
            std::string answer;
            EXPECT_TRUE(runAsOtherUser([&] { return act() == 0 ? std::string() : std::strerror(errno); }, answer))
                << c.name << ": " << answer;
            EXPECT_EQ(answer, "") << c.name;
        };
        const std::string a = (folder / "a.xml").string(), mine = (folder / "mine.lnk").string();
        asOther([&] { return ::symlink((base / "V/secret").c_str(), mine.c_str()); });
        const auto exchange = [&] { return ::renameat2(AT_FDCWD, mine.c_str(), AT_FDCWD, a.c_str(), RENAME_EXCHANGE); };
        const auto renameOver = [&] { return ::rename(mine.c_str(), a.c_str()); };
        FileReplacer::Operations operations;
        operations.link = [&](const Opened& file, const Place& to, error_code& error) {
            if (c.act == Act::ExchangeAround)
                asOther(exchange);
            if (c.act == Act::FolderThenFifo) {
                asOther([&] { return ::rename(a.c_str(), (folder / "moved.xml").c_str()) || ::mkdir(a.c_str(), 0755); });
                refusedLink(file, to, error);
                asOther([&] { return ::rmdir(a.c_str()) || ::mkfifo(a.c_str(), 0666); });
                return;
            }
            systemLink(file, to, error);
            if (c.act == Act::ExchangeAround)
                asOther(exchange);
            if (c.act == Act::RenameOverAfter)
                asOther(renameOver);
        };
        operations.rename = [&](const Place& from, const Place& to, error_code& error) {
            if (c.act == Act::RenameOverAsTheBackupGoes)
                error = boost::system::errc::make_error_code(boost::system::errc::io_error);
            else
                systemRename(from, to, error);
        };
        unlinkatWatcher = [&](const std::string& name) {
            if (c.act == Act::RenameOverAsTheBackupGoes && name == backup)
                asOther(renameOver);
        };
        const FileReplacer::Outcome outcome =
            withoutHanging([&] { return FileReplacer(operations).replace(a, writes("new"), stamp); });
        unlinkatWatcher = nullptr;
        EXPECT_EQ(outcome.written, c.failure.empty()) << c.name << ": " << outcome.failure;
        if (!c.failure.empty()) {
            EXPECT_NE(outcome.failure.find(replaced(c.failure, "@", base.string())), std::string::npos)
                << c.name << ": " << outcome.failure;
        }
        Tree after;
        for (const auto& [name, what] : c.after)
            after[name] = replaced(what, "@", base.string());
        EXPECT_EQ(tree(folder), after) << c.name;
        EXPECT_EQ(read(base / "V/secret"), "secret") << c.name;
    }
}

TEST_F(FileReplacerTest, TheRescueCopyOfAFailedSaveTakesTheNextFreeBackupName)
{
    // Root's save of W/a.xml (W: 0777) fails at the rename. Right after it
    // removes its backup, another user (nobody) renames a link of theirs
    // over the name and makes a file of theirs under the backup's name: the
    // previous file has no name left, and a copy of it takes the next free
    // backup name (the one after is nobody's link, neither written nor
    // followed), which the failure names.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    const fs::path folder = dir_ / "W";
    const std::string backup = "a.xml." + stamp;
    make(dir_, {{"V/secret", "secret"}, {"W/a.xml", "old"}});
    ASSERT_EQ(::chmod((dir_ / "V").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((folder / "a.xml").c_str(), 0640), 0);
    const auto asOther = [](const std::function<int()>& act) {
        std::string answer;
        EXPECT_TRUE(runAsOtherUser([&] { return act() == 0 ? std::string() : std::strerror(errno); }, answer))
            << answer;
        EXPECT_EQ(answer, "");
    };
    const std::string a = (folder / "a.xml").string(), mine = (folder / "mine.lnk").string();
    const std::string secret = (dir_ / "V/secret").string();
    const std::string next = (folder / (backup + "-1")).string();
    asOther([&] { return ::symlink(secret.c_str(), mine.c_str()) || ::symlink(secret.c_str(), next.c_str()); });
    FileReplacer::Operations operations;
    operations.rename = [](const Place&, const Place&, error_code& error) {
        error = boost::system::errc::make_error_code(boost::system::errc::io_error);
    };
    bool acted = false;
    unlinkedWatcher = [&](const std::string& name) {
        if (name != backup || acted)
            return;
        acted = true;
        asOther([&] {
            const Descriptor theirs(::open((folder / backup).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            return ::rename(mine.c_str(), a.c_str()) || !theirs.isOpen() || ::write(theirs.get(), "theirs", 6) != 6;
        });
    };
    const FileReplacer::Outcome outcome =
        withoutHanging([&] { return FileReplacer(operations).replace(a, writes("new"), stamp); });
    unlinkedWatcher = nullptr;
    EXPECT_TRUE(acted);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.failure,
              "Input/output error; the previous file is kept as \"" + (folder / (backup + "-2")).string() + "\"");
    EXPECT_EQ(tree(folder), (Tree{{"a.xml", linkMark + secret},
                                  {backup, "theirs"},
                                  {backup + "-1", linkMark + secret},
                                  {backup + "-2", "old"}}));
    struct stat status {};
    ASSERT_EQ(::lstat((folder / (backup + "-2")).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_mode & 07777, 0640);
    EXPECT_EQ(read(secret), "secret");
}

TEST_F(FileReplacerTest, ThePrivateFolderIsTakenOnlyWhenItIsTheUsersAlone)
{
    // Root saves into a folder of another's that only they may write; right
    // after root makes the save's private folder, they move it away and put
    // a folder of theirs, open to all, in its place: the save is refused.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    const fs::path folder = dir_ / "O";
    make(dir_, {{"O/a.xml", "old"}});
    for (const fs::path& theirs : {folder, folder / "a.xml"})
        ASSERT_EQ(::chown(theirs.c_str(), otherUser, otherGroup), 0);
    std::string made;
    FileReplacer::Operations operations;
    operations.makeFolder = [&](const Place& place, error_code& error) {
        FileReplacer::systemMakeFolder(place, error);
        made = place.path.filename().string();
        std::string answer;
        EXPECT_TRUE(runAsOtherUser(
            [&] {
                std::error_code failure;
                fs::rename(folder / made, folder / "moved", failure);
                if (!failure)
                    fs::create_directory(folder / made, failure);
                if (!failure)
                    fs::permissions(folder / made, fs::perms::all, failure);
                return failure.message();
            },
            answer))
            << answer;
        EXPECT_EQ(answer, "Success");
    };
    const FileReplacer::Outcome outcome =
        FileReplacer(operations).replace((folder / "a.xml").string(), writes("new"), stamp);
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(outcome.failure.find("no folder private to you can be made in its folder: \"" + made +
                                   "\" is not yours alone (another replaced it, or the file system keeps no "
                                   "permissions); the previous file is kept unchanged"),
              std::string::npos)
        << outcome.failure;
    EXPECT_EQ(tree(folder), (Tree{{"a.xml", "old"}, {"moved", "<dir>"}, {made, "<dir>"}}));
}

TEST_F(FileReplacerTest, LinksAnotherUserMayHavePlantedAreNotFollowed)
{
    // Links of another's (nobody) are refused where they may steer the save:
    // in a folder everyone may write (sticky or not) unless they own the
    // folder, and anywhere when they lead to what they do not own (a folder
    // of theirs planted on the way, a group folder). The links' folder is
    // "S"; root's are "V" (0700, with "secret") and "R" (root's links); the
    // other's is "O" (with "theirs.xml"); "@" is the case's own folder, an
    // absolute path ("@/S/d@/V" goes through the link "d" from "/").
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        uid_t linkOwner;
        const char* link; // in S
        const char* target;
        const char* path; // the name saved
        const char* followedTo; // the file then replaced; nullptr when refused
        const char* leadsTo; // with a refusal for whose it leads to: where it leads
    };
    const uid_t other = otherUser;
    const gid_t group = otherGroup;
    const Case cases[] = {
        {"another's link in a sticky folder", 01777, 0, 0, other, "p.xml", "@/V/secret", "@/S/p.xml", nullptr, nullptr},
        {"another's link in a folder everyone may write", 0777, 0, 0, other, "p.xml", "@/V/secret", "@/S/p.xml",
         nullptr, nullptr},
        {"another's link to a folder on the way", 01777, 0, 0, other, "d", "@/V", "@/S/d/secret", nullptr, nullptr},
        {"another's link before a ..", 0777, 0, 0, other, "d", "@/V/sub", "@/S/d/../secret", nullptr, nullptr},
        {"the user's own link to another's in a chain", 01777, 0, 0, other, "p.xml", "../V/secret", "@/mine.xml",
         nullptr, nullptr},
        {"another's link in a folder of theirs planted on the way", 0755, other, group, other, "p.xml", "@/V/secret",
         "@/S/p.xml", nullptr, "\"@/V/secret\""},
        {"a group member's link in a group folder", 02770, 0, group, other, "p.xml", "@/V/secret", "@/S/p.xml", nullptr,
         "\"@/V/secret\""},
        {"another's link to a new file in a folder not theirs", 0755, other, group, other, "p.xml", "@/V/new.xml",
         "@/S/p.xml", nullptr, "a new file in \"@/V\""},
        {"another's link to a folder not theirs on the way", 0755, other, group, other, "d", "@/V", "@/S/d/secret",
         nullptr, "\"@/V\""},
        {"another's link to root's link to root's file", 0755, other, group, other, "p.xml", "@/R/q.xml", "@/S/p.xml",
         nullptr, "\"@/V/secret\""},
        {"another's link to a folder not theirs, its target ending in /", 0755, other, group, other, "d", "@/V/",
         "@/S/d/secret", nullptr, "\"@/V\""},
        {"another's link to /", 0755, other, group, other, "d", "/", "@/S/d@/V/secret", nullptr, "\"/\""},
        {"the user's own link in a sticky folder", 01777, 0, 0, 0, "p.xml", "@/V/secret", "@/S/p.xml", "V/secret",
         nullptr},
        {"the folder owner's link in a sticky folder", 01777, other, group, other, "p.xml", "@/O/theirs.xml",
         "@/S/p.xml", "O/theirs.xml", nullptr},
        {"a colleague's link to their own file", 0755, other, group, other, "p.xml", "@/O/theirs.xml", "@/S/p.xml",
         "O/theirs.xml", nullptr},
        {"a colleague's link to a new file in their folder", 0755, other, group, other, "p.xml", "@/O/new.xml",
         "@/S/p.xml", "O/new.xml", nullptr},
        {"a colleague's link to their folder on the way", 0755, other, group, other, "d", "@/O", "@/S/d/theirs.xml",
         "O/theirs.xml", nullptr},
        {"root's link to a colleague's link to their file", 0755, other, group, other, "p.xml", "@/O/theirs.xml",
         "@/R/r.xml", "O/theirs.xml", nullptr},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        make(base, {{"V/secret", "secret"},
                    {"V/sub", "<dir>"},
                    {"S", "<dir>"},
                    {"O/theirs.xml", "theirs"},
                    {"R/q.xml", "-> @/V/secret"},
                    {"R/r.xml", "-> @/S/p.xml"},
                    {"mine.xml", "-> @/S/p.xml"}});
        ASSERT_EQ(::chmod((base / "V").c_str(), 0700), 0);
        for (const char* theirs : {"O", "O/theirs.xml"})
            ASSERT_EQ(::chown((base / theirs).c_str(), other, group), 0);
        const fs::path shared = base / "S";
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const fs::path link = shared / c.link;
        const std::string target = replaced(c.target, "@", base.string());
        if (c.linkOwner == 0)
            fs::create_symlink(target, link);
        else
            ASSERT_EQ(linkAs(otherUser, otherGroup, target, link), "") << c.name;
        struct stat status {};
        ASSERT_EQ(::lstat(link.c_str(), &status), 0) << c.name;
        ASSERT_EQ(status.st_uid, c.linkOwner) << c.name;
        const Tree before = tree(base);

        const FileReplacer::Outcome outcome =
            FileReplacer().replace(replaced(c.path, "@", base.string()), writes("new"), stamp);
        EXPECT_EQ(outcome.written, c.followedTo != nullptr) << c.name << ": " << outcome.failure;
        if (c.followedTo) {
            const fs::path file = base / c.followedTo;
            Tree after = before;
            after[c.followedTo] = "new";
            if (before.count(c.followedTo))
                after[std::string(c.followedTo) + "." + stamp] = before.at(c.followedTo);
            EXPECT_EQ(tree(base), after) << c.name;
            if (fs::is_symlink(replaced(c.path, "@", base.string()))) {
                EXPECT_EQ(outcome.file.string(), file.string()) << c.name;
            }
            continue;
        }
        EXPECT_EQ(tree(base), before) << c.name << ": something was made or changed";
        const std::string why =
            c.leadsTo ? "it belongs to nobody and leads to " + replaced(c.leadsTo, "@", base.string()) +
                            ", which belongs to root; another user's links are followed only to what they own"
                      : std::string("it belongs to nobody, in a folder everyone may write, where only your own links "
                                    "and those of its owner root are followed");
        EXPECT_NE(outcome.failure.find("the symbolic link \"" + link.string() + "\" is not followed: " + why +
                                       "; nothing was written"),
                  std::string::npos)
            << c.name << ": " << outcome.failure;
    }
}

TEST_F(FileReplacerTest, EveryLinkOfAChainLeadsOnlyToWhatItsOwnerOwns)
{
    // Two other users: nobody ("S", theirs) and uid 65533 ("P", theirs, with
    // "theirs.xml" and their link "q.xml" to it). Nobody's link to the
    // second's link may not steer root's save onto the second's file, though
    // the second's own link leads there; the second's chain of their own
    // links is followed. "@" is the case's own folder.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        uid_t linkOwner;
        gid_t linkGroup;
        const char* link;
        const char* target;
        bool followed;
    };
    const Case cases[] = {
        {"nobody's link to the second user's link to the second's file", otherUser, otherGroup, "S/p.xml",
         "@/P/q.xml", false},
        {"the second user's link to their own link to their file", secondUser, secondGroup, "P/r.xml", "@/P/q.xml",
         true},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        make(base, {{"S", "<dir>"}, {"P/theirs.xml", "second's"}});
        ASSERT_EQ(::chown((base / "S").c_str(), otherUser, otherGroup), 0);
        for (const char* theirs : {"P", "P/theirs.xml"})
            ASSERT_EQ(::chown((base / theirs).c_str(), secondUser, secondGroup), 0);
        ASSERT_EQ(linkAs(secondUser, secondGroup, base / "P/theirs.xml", base / "P/q.xml"), "") << c.name;
        ASSERT_EQ(linkAs(c.linkOwner, c.linkGroup, replaced(c.target, "@", base.string()), base / c.link), "")
            << c.name;
        const Tree before = tree(base);

        const FileReplacer::Outcome outcome = FileReplacer().replace((base / c.link).string(), writes("new"), stamp);
        EXPECT_EQ(outcome.written, c.followed) << c.name << ": " << outcome.failure;
        if (c.followed) {
            Tree after = before;
            after["P/theirs.xml"] = "new";
            after["P/theirs.xml." + stamp] = "second's";
            EXPECT_EQ(tree(base), after) << c.name;
            continue;
        }
        EXPECT_EQ(tree(base), before) << c.name << ": something was made or changed";
        EXPECT_NE(outcome.failure.find("the symbolic link \"" + (base / c.link).string() +
                                       "\" is not followed: it belongs to nobody and leads to \"" +
                                       (base / "P/theirs.xml").string() +
                                       "\", which belongs to " + userName(secondUser) +
                                       "; another user's links are followed only to what they own; nothing was written"),
                  std::string::npos)
            << c.name << ": " << outcome.failure;
    }
}

TEST_F(FileReplacerTest, ADotDotAfterAnotherUsersLinkReachesOnlyWhatTheyOwn)
{
    // G is a group folder of "users" (gid 100); nobody, a member, has made
    // links there: "work" to their folder R/nd inside root's R, "mine" to
    // their folder M/nd.
    // Root's own link "root" leads to R/nd too. A ".." that climbs out of
    // the folder another's link led to must reach a folder of theirs.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        const char* path; // in G
        const char* written; // the file then replaced; nullptr when refused
    };
    const Case cases[] = {
        {"a member's link, then ..", "work/../p.xml", nullptr},
        {"a member's link, into their folder and out twice", "work/sub/../../p.xml", nullptr},
        {"a member's link, then .. within their folder", "work/sub/../q.xml", "R/nd/q.xml"},
        {"a member's link, then .. to a folder of theirs", "mine/../p.xml", "M/p.xml"},
        {"the user's own link, then ..", "root/../p.xml", "R/p.xml"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        make(base, {{"R/p.xml", "root's own"},
                    {"R/nd/q.xml", "theirs"},
                    {"R/nd/sub", "<dir>"},
                    {"M/p.xml", "theirs"},
                    {"M/nd", "<dir>"},
                    {"G", "<dir>"},
                    {"G/root", "-> @/R/nd"}});
        ASSERT_EQ(::chmod((base / "R").c_str(), 0700), 0);
        ASSERT_EQ(::chmod((base / "R/p.xml").c_str(), 0600), 0);
        for (const char* theirs : {"R/nd", "R/nd/sub", "R/nd/q.xml", "M", "M/p.xml", "M/nd"})
            ASSERT_EQ(::chown((base / theirs).c_str(), otherUser, otherGroup), 0);
        const fs::path group = base / "G";
        ASSERT_EQ(::chown(group.c_str(), 0, usersGroup), 0);
        ASSERT_EQ(::chmod(group.c_str(), 02770), 0);
        ASSERT_EQ(linkAs(otherUser, usersGroup, base / "R/nd", group / "work"), "");
        ASSERT_EQ(linkAs(otherUser, usersGroup, base / "M/nd", group / "mine"), "");
        const Tree before = tree(base);

        const FileReplacer::Outcome outcome = FileReplacer().replace((group / c.path).string(), writes("new"), stamp);
        EXPECT_EQ(outcome.written, c.written != nullptr) << c.name << ": " << outcome.failure;
        Tree after = before;
        if (c.written) {
            after[c.written] = "new";
            after[std::string(c.written) + "." + stamp] = before.at(c.written);
        }
        EXPECT_EQ(tree(base), after) << c.name;
        if (!c.written) {
            EXPECT_EQ(outcome.failure, "the symbolic link \"" + (group / "work").string() +
                                           "\" is not followed: it belongs to nobody and a \"..\" after it leads to \"" +
                                           (base / "R").string() + "\", which belongs to root; another user's links "
                                           "are followed only to what they own; nothing was written")
                << c.name;
        }
    }
}

TEST_F(FileReplacerTest, AnotherUsersLinkLeadsDownOnlyIntoWhatTheyOwn)
{
    // G is a group folder of "users" (gid 100) where nobody, a member, has
    // linked "work" to their folder M (0770, group users, so that a third
    // user's link there is followed); H is nobody's own folder, with
    // "work" leading to their N. A third user (65533) keeps t (0700) in M
    // and N, root keeps r (0700) there. Once another's link has led the walk,
    // every folder it enters and the file it ends on must be theirs.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        const char* path;
        const char* written; // the file then replaced; nullptr when refused
        const char* refusedAt; // where the path after the link leads, refused
        uid_t whose;
        const char* via = "G/work"; // the link refused
    };
    const Case cases[] = {
        {"into a third user's folder", "G/work/t/p.xml", nullptr, "M/t", secondUser},
        {"root's own link to the member's link, into a third user's folder", "L/t/keep.xml", nullptr, "M/t",
         secondUser},
        {"onto a third user's file in their folder", "G/work/t/keep.xml", nullptr, "M/t", secondUser},
        {"onto root's file in root's folder", "G/work/r/p.xml", nullptr, "M/r", 0},
        {"onto a third user's file in the member's folder", "G/work/theirs.xml", nullptr, "M/theirs.xml",
         secondUser},
        {"through a third user's link in the member's folder", "G/work/hop/p.xml", nullptr, "Q", secondUser},
        {"nobody's link in their own folder, into a third user's", "H/work/t/keep.xml", nullptr, "N/t", secondUser,
         "H/work"},
        {"nobody's link in their own folder, onto root's", "H/work/r/p.xml", nullptr, "N/r", 0, "H/work"},
        {"a new file in the member's folder", "G/work/p.xml", "M/p.xml", nullptr, 0},
        {"the member's file in their folder", "G/work/own/q.xml", "M/own/q.xml", nullptr, 0},
        {"the member's link from their folder to another of theirs", "G/work/abs/q.xml", "M2/q.xml", nullptr, 0},
        {"root's own link, into the third user's folder", "G/root/t/keep.xml", "M/t/keep.xml", nullptr, 0},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        make(base, {{"M/t/keep.xml", "third's"},
                    {"M/r/p.xml", "root's own"},
                    {"M/theirs.xml", "third's"},
                    {"M/own/q.xml", "member's"},
                    {"M2/q.xml", "member's"},
                    {"N/t/keep.xml", "third's"},
                    {"N/r/p.xml", "root's own"},
                    {"Q", "<dir>"},
                    {"G/root", "-> @/M"},
                    {"L", "-> @/G/work"},
                    {"H", "<dir>"}});
        for (const char* folder : {"M/t", "M/r", "N/t", "N/r"})
            ASSERT_EQ(::chmod((base / folder).c_str(), 0700), 0);
        for (const char* file : {"M/t/keep.xml", "M/r/p.xml", "N/t/keep.xml", "N/r/p.xml"})
            ASSERT_EQ(::chmod((base / file).c_str(), 0600), 0);
        for (const char* theirs : {"M", "M/own", "M/own/q.xml", "M2", "M2/q.xml", "N", "H"})
            ASSERT_EQ(::chown((base / theirs).c_str(), otherUser, otherGroup), 0);
        for (const char* third : {"M/t", "M/t/keep.xml", "M/theirs.xml", "N/t", "N/t/keep.xml", "Q"})
            ASSERT_EQ(::chown((base / third).c_str(), secondUser, secondGroup), 0);
        ASSERT_EQ(::chmod((base / "M").c_str(), 0770), 0);
        ASSERT_EQ(::chown((base / "M").c_str(), otherUser, usersGroup), 0);
        ASSERT_EQ(::chown((base / "G").c_str(), 0, usersGroup), 0);
        ASSERT_EQ(::chmod((base / "G").c_str(), 02770), 0);
        ASSERT_EQ(linkAs(otherUser, usersGroup, base / "M", base / "G/work"), "");
        ASSERT_EQ(linkAs(otherUser, otherGroup, base / "N", base / "H/work"), "");
        ASSERT_EQ(linkAs(otherUser, otherGroup, base / "M2", base / "M/abs"), "");
        ASSERT_EQ(linkAs(secondUser, usersGroup, base / "Q", base / "M/hop"), ""); // a member too
        const Tree before = tree(base);

        const FileReplacer::Outcome outcome = FileReplacer().replace((base / c.path).string(), writes("new"), stamp);
        EXPECT_EQ(outcome.written, c.written != nullptr) << c.name << ": " << outcome.failure;
        Tree after = before;
        if (c.written) {
            after[c.written] = "new";
            if (before.count(c.written))
                after[std::string(c.written) + "." + stamp] = before.at(c.written);
        }
        EXPECT_EQ(tree(base), after) << c.name;
        if (!c.written) {
            EXPECT_EQ(outcome.failure, "the symbolic link \"" + (base / c.via).string() +
                                           "\" is not followed: it belongs to nobody and the path after it leads to \"" +
                                           (base / c.refusedAt).string() + "\", which belongs to " + userName(c.whose) +
                                           "; another user's links are followed only to what they own; nothing was "
                                           "written")
                << c.name;
        }
    }
}

TEST_F(FileReplacerTest, ASaveThroughAnotherUsersLinkSavesAgainTheFileItMade)
{
    // G is a group folder of "users" (2770) where nobody, a member, has
    // linked "cw" to their folder CF (2775) and "f" to CF/f.xml. What a save
    // through such a link made is the saving user's own, in the member's
    // folder: the next save of the same name replaces it. Root saves, and a
    // third user of the group does, through nobody's links; the third user's
    // first save of nobody's CF/c.xml makes it theirs.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        uid_t user;
        const char* path;
        const char* file; // the file both saves write
    };
    const Case cases[] = {
        {"root, a new file through the folder's link", 0, "G/cw/r.xml", "CF/r.xml"},
        {"root, a new file through the file's link", 0, "G/f", "CF/f.xml"},
        {"a colleague, the member's file through the folder's link", secondUser, "G/cw/c.xml", "CF/c.xml"},
        {"a colleague, a new file through the folder's link", secondUser, "G/cw/s.xml", "CF/s.xml"},
        {"a colleague, a new file through the file's link", secondUser, "G/f", "CF/f.xml"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        make(base, {{"CF/c.xml", "member's"}, {"G", "<dir>"}});
        ASSERT_EQ(::chown((base / "G").c_str(), 0, usersGroup), 0);
        ASSERT_EQ(::chmod((base / "G").c_str(), 02770), 0);
        for (const char* theirs : {"CF", "CF/c.xml"})
            ASSERT_EQ(::chown((base / theirs).c_str(), otherUser, usersGroup), 0);
        ASSERT_EQ(::chmod((base / "CF").c_str(), 02775), 0);
        ASSERT_EQ(::chmod((base / "CF/c.xml").c_str(), 0664), 0);
        ASSERT_EQ(linkAs(otherUser, usersGroup, base / "CF", base / "G/cw"), "");
        ASSERT_EQ(linkAs(otherUser, usersGroup, base / "CF/f.xml", base / "G/f"), "");

        for (const char* content : {"first", "second"}) {
            std::string answer;
            ASSERT_TRUE(runAsUser(
                c.user, usersGroup,
                [&] {
                    const FileReplacer::Outcome outcome =
                        FileReplacer().replace((base / c.path).string(), writes(content));
                    return outcome.written ? std::string("written") : outcome.failure;
                },
                answer))
                << c.name << ": " << answer;
            EXPECT_EQ(answer, "written") << c.name << ", the " << content << " save";
            EXPECT_EQ(read(base / c.file), content) << c.name;
        }
        struct stat status {};
        ASSERT_EQ(::lstat((base / c.file).c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.user) << c.name << ": the save's own file";
        for (const char* link : {"G/cw", "G/f"})
            EXPECT_TRUE(fs::is_symlink(base / link)) << c.name << ": " << link;
    }
}

TEST_F(FileReplacerTest, PathsAndLinkTargetsAreReadAsTheSystemReadsThem)
{
    // A run of slashes is one, at the start too: "//tmp" is "/tmp" to the
    // system, not a network name. Each save lands in the folder the system
    // finds for the path's folder, or fails where it finds none.
    const fs::path top = *std::next(dir_.begin()); // "tmp" of "/tmp/..."
    const std::string slashed = "/" + dir_.string(); // "//tmp/..."
    struct Case {
        const char* name;
        std::string linkTarget; // of "l" in the test's folder; "" for none
        std::string path;       // what is saved
    };
    const Case cases[] = {
        {"a link to '//' and a folder's path", slashed + "/d", "l/p.xml"},
        {"a link to '///' and a folder's path", "/" + slashed + "/d", "l/p.xml"},
        {"a link to '//' and a name the system finds nothing at", "//nosuch" + dir_.string() + "/d", "l/p.xml"},
        {"a link to '//' and the top folder alone", "/" + top.string(), "l" + dir_.string().substr(top.string().size() + 1) +
                                                                          "/d/p.xml"},
        {"a link with a run of slashes inside", dir_.string() + "//d", "l/p.xml"},
        {"a typed path that starts with '//'", "", slashed + "/d/p.xml"},
        {"a typed path that starts with '//' and names nothing", "", "//nosuch" + dir_.string() + "/d/p.xml"},
        {"a typed path that starts with '//' and a link", dir_.string() + "/d", slashed + "/l/p.xml"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        make(dir_, {{"d", "<dir>"}});
        if (!c.linkTarget.empty())
            fs::create_symlink(c.linkTarget, dir_ / "l");
        const fs::path path = c.path[0] == '/' ? fs::path(c.path) : dir_ / c.path;
        char real[PATH_MAX];
        const bool found = ::realpath(path.parent_path().c_str(), real) != nullptr;
        const Tree before = tree(dir_);

        const FileReplacer::Outcome outcome = FileReplacer().replace(path.string(), writes("new"));
        EXPECT_EQ(outcome.written, found) << c.name << ": " << outcome.failure;
        Tree after = before;
        if (found) {
            EXPECT_EQ(fs::path(real), dir_ / "d") << c.name;
            after["d/p.xml"] = "new";
        } else {
            EXPECT_EQ(outcome.failure, "no such folder; nothing was written") << c.name;
        }
        EXPECT_EQ(tree(dir_), after) << c.name;
    }
}

TEST_F(FileReplacerTest, AnOrdinaryUsersSaveFollowsAnAdminsLinksToTheirOwnFile)
{
    // Nobody saves (in a child process) through root's links to nobody's own
    // "O/theirs.xml": root's links lead wherever root put them, in root's
    // folder "R" or in root's sticky folder "T" open to all. Nobody's own
    // links lead wherever they put them too, into root's "T" say.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        const char* link;
        const char* target;
        const char* path;
        uid_t linkOwner = 0;
        const char* written = "O/theirs.xml";
    };
    const Case cases[] = {
        {"root's link to their file", "R/p.xml", "@/O/theirs.xml", "R/p.xml"},
        {"root's link in root's sticky folder", "T/p.xml", "@/O/theirs.xml", "T/p.xml"},
        {"root's link to their folder on the way", "R/d", "@/O", "R/d/theirs.xml"},
        {"their own link to a new file in root's sticky folder", "O/t", "@/T", "O/t/new.xml", otherUser,
         "T/new.xml"},
        {"their own link to their file in root's sticky folder", "O/t", "@/T", "O/t/mine.xml", otherUser,
         "T/mine.xml"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path base = caseFolder(++number);
        make(base, {{"R", "<dir>"}, {"T/mine.xml", "theirs"}, {"O/theirs.xml", "theirs"}});
        ASSERT_EQ(::chmod((base / "T").c_str(), 01777), 0);
        for (const char* theirs : {"O", "O/theirs.xml", "T/mine.xml"})
            ASSERT_EQ(::chown((base / theirs).c_str(), otherUser, otherGroup), 0);
        const fs::path target = replaced(c.target, "@", base.string());
        if (c.linkOwner == 0)
            fs::create_symlink(target, base / c.link);
        else
            ASSERT_EQ(linkAs(c.linkOwner, otherGroup, target, base / c.link), "") << c.name;
        Tree after = tree(base);
        if (after.count(c.written))
            after[std::string(c.written) + "." + stamp] = after[c.written];
        after[c.written] = "new";

        std::string answer;
        ASSERT_TRUE(runAsOtherUser(
            [&] {
                const FileReplacer::Outcome outcome =
                    FileReplacer().replace((base / c.path).string(), writes("new"), stamp);
                return outcome.written ? std::string("written") : outcome.failure;
            },
            answer))
            << c.name << ": " << answer;
        EXPECT_EQ(answer, "written") << c.name;
        EXPECT_EQ(tree(base), after) << c.name;
    }
}

TEST_F(FileReplacerTest, SavesByAnotherUserLeaveNothingBehindAndSayWhoseTheFileIsNow)
{
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    constexpr gid_t noGroup = gid_t(-1);
    const std::string backup = "a.xml." + stamp;
    const std::string givenAway =
        "its owner root and group root could not be kept: it now belongs to nobody, group nogroup";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        mode_t fileMode;
        Tree after;
        std::string said; // the failure, or what could not be kept ("" when all was)
        gid_t fileGroup = noGroup; // the file owner's own when none is given
        gid_t folderGroup = 0;
    };
    const Case cases[] = {
        {"another's file in a sticky folder", 01777, 0, 0, 0666, {{"a.xml", "old"}},
         "the file belongs to root and its folder (sticky) lets only the file's owner or root replace it; the "
         "previous file is kept unchanged"},
        {"another's file the user may not write", 0777, 0, 0, 0644, {{"a.xml", "old"}},
         "the file may not be written: Permission denied; the previous file is kept unchanged"},
        {"another's file in an open folder", 0777, 0, 0, 0666, {{"a.xml", "new"}, {backup, "old"}}, givenAway},
        {"another's file in the user's own sticky folder", 01777, otherUser, 0, 0666, {{"a.xml", "old"}},
         "the file belongs to root, in a folder everyone may write (sticky), where only your own files and those of "
         "its owner nobody are written; the previous file is kept unchanged"},
        {"another's file in the user's own open folder", 0777, otherUser, 0, 0666, {{"a.xml", "old"}},
         "the file belongs to root, in a folder everyone may write, where only your own files and those of its owner "
         "nobody are written; the previous file is kept unchanged"},
        {"the user's own file in a sticky folder", 01777, 0, otherUser, 0644, {{"a.xml", "new"}, {backup, "old"}},
         ""},
        {"the user's own file of another group in a sticky folder", 01777, 0, otherUser, 0664,
         {{"a.xml", "new"}, {backup, "old"}},
         "its group users could not be kept: it now belongs to nobody, group nogroup", usersGroup},
        // A sticky folder's owner may replace any file in it.
        {"a colleague's file in the user's own 1770 group folder", 01770, otherUser, secondUser, 0666,
         {{"a.xml", "new"}, {backup, "old"}},
         "its owner user 65533 and group users could not be kept: it now belongs to nobody, group nogroup",
         usersGroup, usersGroup},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "a.xml";
        make(folder, {{"a.xml", "old"}});
        const gid_t fileGroup = c.fileGroup != noGroup ? c.fileGroup : c.fileOwner == 0 ? 0 : otherGroup;
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, fileGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        std::string answer;
        ASSERT_TRUE(runAsOtherUser(
            [&] {
                const FileReplacer::Outcome outcome = FileReplacer().replace(file.string(), writes("new"), stamp);
                return (outcome.written ? outcome.notKept : outcome.failure) + "\n" +
                       (outcome.written ? "written" : "not written");
            },
            answer))
            << c.name << ": " << answer;
        EXPECT_EQ(tree(folder), c.after) << c.name;
        const bool written = c.after.at("a.xml") == "new";
        EXPECT_EQ(answer.substr(answer.rfind('\n') + 1), written ? "written" : "not written") << c.name;
        const std::string said = answer.substr(0, answer.rfind('\n'));
        if (written)
            EXPECT_EQ(said, replaced(c.said, "user 65533", userName(secondUser))) << c.name;
        else
            EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
    }
}

//! Saves "new" into file as user (group group, no other), with a backup
//! given by link (the system's own when null): what could not be kept, or
//! "not written: " and why.
std::string saveAs(uid_t user, gid_t group, const fs::path& file, const FileReplacer::Link& link)
{
    std::string answer;
    const bool ran = runAsUser(
        user, group,
        [&] {
            FileReplacer::Operations operations;
            operations.link = link;
            const FileReplacer::Outcome outcome = FileReplacer(operations).replace(file.string(), writes("new"), stamp);
            return outcome.written ? outcome.notKept : "not written: " + outcome.failure;
        },
        answer);
    return ran ? answer : "failed: " + answer;
}

TEST_F(FileReplacerTest, AFileThatCannotKeepItsOwnerTakesNoSetIdBit)
{
    // A colleague's (nobody's) file in a group folder of "users" (2770),
    // saved by a third member or by root. A set-id bit kept on a file that
    // became the saver's would run whatever its writers put in it as the
    // saver; only root, who keeps owner and group, keeps the mode whole. A
    // backup copied (not linked) is the saver's too, with the colleague's
    // content.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    const std::string notKept = "its owner nobody could not be kept: it now belongs to user 65533, group users";
    struct Case {
        const char* name;
        uid_t saver;
        mode_t mode;
        FileReplacer::Link link;
        mode_t kept;       // the mode of the new file
        std::string said;  // what could not be kept
    };
    const Case cases[] = {
        {"a member saves a 4775 file", secondUser, 04775, nullptr, 0775,
         notKept + ", and its set-uid bit was dropped"},
        {"a member saves a 2775 file", secondUser, 02775, nullptr, 0775,
         notKept + ", and its set-gid bit was dropped"},
        {"a member saves a 6777 file", secondUser, 06777, nullptr, 0777,
         notKept + ", and its set-uid and set-gid bits were dropped"},
        {"a member saves a 6777 file, backup by a copy", secondUser, 06777, &refusedLink, 0777,
         notKept + ", and its set-uid and set-gid bits were dropped"},
        {"a member saves a 0666 file", secondUser, 0666, nullptr, 0666, notKept},
        {"root saves a 4755 file", 0, 04755, nullptr, 04755, ""},
        {"root saves a 6777 file", 0, 06777, nullptr, 06777, ""},
        {"root saves a 6777 file, backup by a copy", 0, 06777, &refusedLink, 06777, ""},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "team.xml";
        make(folder, {{"team.xml", "old"}});
        ASSERT_EQ(::chown(file.c_str(), otherUser, usersGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, usersGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
        EXPECT_EQ(saveAs(c.saver, usersGroup, file, c.link), replaced(c.said, "user 65533", userName(secondUser)))
            << c.name;
        EXPECT_EQ(tree(folder), (Tree{{"team.xml", "new"}, {"team.xml." + stamp, "old"}})) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0) << c.name;
        EXPECT_EQ(status.st_uid, c.saver == 0 ? otherUser : c.saver) << c.name;
        EXPECT_EQ(status.st_gid, usersGroup) << c.name;
        EXPECT_EQ(status.st_mode & 07777, c.kept) << c.name;
        // The backup is the colleague's file itself (linked) or a copy with
        // the new file's owner and mode.
        struct stat backup {};
        ASSERT_EQ(::stat((folder / ("team.xml." + stamp)).c_str(), &backup), 0) << c.name;
        if (c.link)
            EXPECT_EQ(backup.st_uid, status.st_uid) << c.name << ": a copy";
        const bool colleagues = backup.st_uid == otherUser;
        EXPECT_EQ(backup.st_mode & 07777, colleagues ? c.mode : c.kept) << c.name << ": the backup";
    }
}

//! Gives path the access control list written as text (type: its access
//! list or, for a folder, its default one): "" when given, else why not.
std::string giveList(const fs::path& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS)
{
    const acl_t list = acl_from_text(text);
    const bool given = list && acl_set_file(path.c_str(), type, list) == 0;
    const int error = errno;
    acl_free(list);
    return given ? "" : std::strerror(error);
}

//! "" when the file system of folder keeps access control lists, else why not.
std::string whyNoLists(const fs::path& folder)
{
    const fs::path probe = folder / "list-probe";
    make(folder, {{"list-probe", ""}});
    const std::string why = giveList(probe, "u::rw,u:65533:rw,g::---,m::rw,o::---");
    fs::remove(probe);
    return why.empty() ? why : "the file system of " + folder.string() + " keeps no access control lists: " + why;
}

//! "" when this process can act as other users on files that keep lists in
//! folder, else why not.
std::string whyNoOtherUserWithLists(const fs::path& folder)
{
    const std::string whyNot = whyNoOtherUser();
    return whyNot.empty() ? whyNoLists(folder) : whyNot;
}

//! The access list of path as short text with numeric ids, "" for one that
//! names no one but the owner, group and others.
std::string listOf(const fs::path& path)
{
    const acl_t list = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!list)
        return std::string("unread: ") + std::strerror(errno);
    std::string text;
    if (acl_equiv_mode(list, nullptr) == 1) {
        char* written = acl_to_any_text(list, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
        text = written ? written : "unwritten";
        acl_free(written);
    }
    acl_free(list);
    return text;
}

//! What user (group group, no other) may do to each file, by opening it:
//! "rw", "r-", "-w" or "--", one a file, space-separated.
std::string rightsOf(uid_t user, gid_t group, const std::vector<fs::path>& files)
{
    std::string answer;
    const bool ran = runAsUser(
        user, group,
        [&] {
            std::string said;
            for (const fs::path& file : files) {
                const Descriptor reading(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                const Descriptor writing(::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
                said += std::string(said.empty() ? "" : " ") + (reading.isOpen() ? "r" : "-") +
                        (writing.isOpen() ? "w" : "-");
            }
            return said;
        },
        answer);
    return ran ? answer : "failed: " + answer;
}

TEST_F(FileReplacerTest, ASaveKeepsWhoMayReadAndWriteTheFile)
{
    // A group folder of "users": a colleague's (nobody's) file shared with
    // one member (the saver, 65533) by an access control list, which a third
    // member (65532) may not open. The same people may read and write the
    // new file and its backup as the previous file: the colleague too, once
    // the file is the saver's. A fourth user (65531) is no member.
    const std::string whyNot = whyNoOtherUserWithLists(dir_);
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    constexpr uid_t third = 65532, fourth = 65531;
    const char* shared = "u::rw,u:65533:rw,g::---,m::rw,o::---";
    const std::string givenAway = "its owner nobody could not be kept: it now belongs to user 65533, group users";
    const std::string ownerKeeps = "; nobody keeps the owner's rights by its access control list";
    struct Case {
        const char* name;
        uid_t saver;
        gid_t saverGroup;
        uid_t owner;
        mode_t mode;
        const char* list;          // the previous file's, or nullptr
        FileReplacer::Link link;   // the backup's: a link, or refused for a copy
        std::string said;          // what could not be kept
        std::string listAfter;     // the new file's ("" for no extended list)
        // What each may do to the new file and its backup.
        const char* colleague;
        const char* saverMay;
        const char* thirdMay;
        const char* fourthMay;
        uid_t folderOwner = 0;
        mode_t folderMode = 02770;
        const char* folderDefault = nullptr;
    };
    const Case cases[] = {
        {"a member saves a colleague's file shared with them", secondUser, usersGroup, otherUser, 0600, shared,
         nullptr, givenAway + ownerKeeps, "u::rw-,u:65533:rw-,u:65534:rw-,g::---,m::rw-,o::---", "rw rw", "rw rw",
         "-- --", "-- --"},
        {"root saves it", 0, 0, otherUser, 0600, shared, nullptr, "",
         "u::rw-,u:65533:rw-,g::---,m::rw-,o::---", "rw rw", "rw rw", "-- --", "-- --"},
        {"a member saves a colleague's set-uid file shared with them, backup by a copy", secondUser, usersGroup,
         otherUser, 04600, shared, &refusedLink, givenAway + ", and its set-uid bit was dropped" + ownerKeeps,
         "u::rw-,u:65533:rw-,u:65534:rw-,g::---,m::rw-,o::---", "rw rw", "rw rw", "-- --", "-- --"},
        // The owner's entry may give more than the mask lets through to the
        // others: they keep what the mask let through as it grows.
        {"a member saves a file whose mask lets no member run it", secondUser, usersGroup, otherUser, 0760,
         "u::rwx,u:65533:rw,u:65532:rwx,g::rwx,m::rw,o::---", nullptr, givenAway + ownerKeeps,
         "u::rwx,u:65532:rw-,u:65533:rw-,u:65534:rwx,g::rw-,m::rwx,o::---", "rw rw", "rw rw", "rw rw", "-- --"},
        {"the saver's own file in a folder whose default list names a fourth user", secondUser, usersGroup,
         secondUser, 0640, nullptr, nullptr, "", "", "r- r-", "rw rw", "r- r-", "-- --", 0, 02770,
         "u::rwx,u:65531:rw,g::rwx,m::rwx,o::---"},
        // The group lost keeps its rights as the owner lost does.
        {"the saver's own shared file of a group they are not in", secondUser, secondGroup, secondUser, 0640,
         "u::rw,u:65532:rw,g::r,m::rw,o::---", nullptr,
         "its group users could not be kept: it now belongs to user 65533, group " + groupName(secondGroup),
         "u::rw-,u:65532:rw-,g::r--,g:100:r--,m::rw-,o::---", "r- r-", "rw rw", "rw rw", "-- --", secondUser, 0775},
        {"the saver's own set-gid file of a group they are not in", secondUser, secondGroup, secondUser, 06775,
         nullptr, nullptr, "its set-gid bit was dropped (you are not in its group users)", "", "rw rw", "rw rw",
         "rw rw", "r- r-", secondUser, 02775},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "team.xml", backup = folder / ("team.xml." + stamp);
        make(folder, {{"team.xml", "old"}});
        ASSERT_EQ(::chown(file.c_str(), c.owner, usersGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.list) {
            ASSERT_EQ(giveList(file, c.list), "") << c.name;
        }
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, usersGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        // The fourth user may enter every folder, to show what they may open.
        ASSERT_EQ(giveList(folder, "u::rwx,u:65531:r-x,g::rwx,m::rwx,o::---"), "") << c.name;
        if (c.folderDefault) {
            ASSERT_EQ(giveList(folder, c.folderDefault, ACL_TYPE_DEFAULT), "") << c.name;
        }
        EXPECT_EQ(saveAs(c.saver, c.saverGroup, file, c.link), replaced(c.said, "user 65533", userName(secondUser)))
            << c.name;
        EXPECT_EQ(tree(folder), (Tree{{"team.xml", "new"}, {"team.xml." + stamp, "old"}})) << c.name;
        EXPECT_EQ(listOf(file), c.listAfter) << c.name;
        EXPECT_EQ(rightsOf(otherUser, usersGroup, {file, backup}), c.colleague) << c.name << ": the colleague";
        EXPECT_EQ(rightsOf(secondUser, usersGroup, {file, backup}), c.saverMay) << c.name << ": the saver";
        EXPECT_EQ(rightsOf(third, usersGroup, {file, backup}), c.thirdMay) << c.name << ": the third member";
        EXPECT_EQ(rightsOf(fourth, fourth, {file, backup}), c.fourthMay) << c.name << ": the fourth user";
    }
}

TEST_F(FileReplacerTest, ACopiedBackupHoldsNothingUntilItsOwnerModeAndListAreGiven)
{
    // A backup copied beside the file, in a folder others may enter, is
    // closed to all but the ones the previous file let in before it holds
    // any byte of it. A write by its owner (not root) clears its set-uid
    // bit, given back after.
    const std::string whyNot = whyNoOtherUserWithLists(dir_);
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    const char* list = "u::rwx,u:65532:r--,g::r-x,m::r-x,o::---";
    struct Case {
        const char* name;
        uid_t saver;
        gid_t saverGroup;
        uid_t owner;
    };
    const Case cases[] = {
        {"root saves a colleague's set-uid file", 0, 0, otherUser},
        {"a member saves their own set-uid file", secondUser, usersGroup, secondUser},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "team.xml", backup = folder / ("team.xml." + stamp);
        make(folder, {{"team.xml", "old"}});
        ASSERT_EQ(::chown(file.c_str(), c.owner, usersGroup), 0);
        ASSERT_EQ(giveList(file, list), "") << c.name;
        ASSERT_EQ(::chmod(file.c_str(), 04750), 0);
        ASSERT_EQ(::chown(folder.c_str(), 0, usersGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
        std::string answer;
        ASSERT_TRUE(runAsUser(
            c.saver, c.saverGroup,
            [&] {
                std::string seen;
                aclSetWatcher = [&](int descriptor) {
                    struct stat status {};
                    ::fstat(descriptor, &status);
                    seen += std::to_string(status.st_size) + " ";
                };
                FileReplacer::Operations operations;
                operations.link = &refusedLink;
                const FileReplacer::Outcome outcome =
                    FileReplacer(operations).replace(file.string(), writes("new"), stamp);
                aclSetWatcher = nullptr;
                return outcome.written ? seen : "not written: " + outcome.failure;
            },
            answer))
            << c.name << ": " << answer;
        // The copy's list is given first, then the new file's.
        EXPECT_EQ(answer, "0 3 ") << c.name << ": the bytes each file held when its list was given";
        EXPECT_EQ(tree(folder), (Tree{{"team.xml", "new"}, {"team.xml." + stamp, "old"}})) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(backup.c_str(), &status), 0) << c.name;
        EXPECT_EQ(status.st_mode & 07777, 04750u) << c.name;
        EXPECT_EQ(status.st_uid, c.owner) << c.name;
        EXPECT_EQ(listOf(backup), "u::rwx,u:65532:r--,g::r-x,m::r-x,o::---") << c.name;
    }
}

TEST_F(FileReplacerTest, AListThatCannotBeKeptFailsTheSaveAndLeavesNothing)
{
    // Root's save of a colleague's file shared by a list: a new file or a
    // backup without that list would open to the whole group.
    const std::string noList = whyNoLists(dir_);
    if (!noList.empty())
        GTEST_SKIP() << noList;
    struct Case {
        const char* name;
        int* refusal;
        FileReplacer::Link link;
        std::string failure;
    };
    const std::string why = "its access control list could not be kept: Input/output error";
    const Case cases[] = {
        {"the list cannot be read", &aclReadRefusal, nullptr, why + "; the previous file is kept unchanged"},
        {"the list cannot be given", &aclSetRefusal, nullptr, why + "; the previous file is kept unchanged"},
        {"the copied backup's list cannot be given", &aclSetRefusal, &refusedLink,
         "no backup: " + why + "; the previous file is kept unchanged"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "team.xml";
        make(folder, {{"team.xml", "old"}});
        ASSERT_EQ(giveList(file, "u::rw,u:65533:rw,g::---,m::rw,o::---"), "") << c.name;
        FileReplacer::Operations operations;
        operations.link = c.link;
        *c.refusal = EIO;
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(file.string(), writes("new"), stamp);
        *c.refusal = 0;
        EXPECT_FALSE(outcome.written) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        EXPECT_EQ(tree(folder), (Tree{{"team.xml", "old"}})) << c.name;
        EXPECT_EQ(listOf(file), "u::rw-,u:65533:rw-,g::---,m::rw-,o::---") << c.name;
    }
}

TEST_F(FileReplacerTest, AFileAnotherPutInAFolderEveryoneMayWriteIsNotWritten)
{
    // Anyone may make a name in /tmp, or in any folder everyone may write,
    // ahead of a save (or rename a file of theirs over the user's between
    // two saves): there, sticky or not, root writes only its own files and
    // those of the folder's owner. Every other file that is there keeps its
    // owner and permissions.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        gid_t folderGroup;
        uid_t fileOwner;
        gid_t fileGroup;
        const char* refused; // the failure's start; nullptr when written
    };
    const Case cases[] = {
        {"nobody's file in root's 1777 folder", 01777, 0, 0, otherUser, otherGroup,
         "the file belongs to nobody, in a folder everyone may write (sticky), where only your own files and those of "
         "its owner root are written; the previous file is kept unchanged"},
        {"a third user's file in nobody's 1777 folder", 01777, otherUser, otherGroup, secondUser, secondGroup,
         "the file belongs to user 65533, in a folder everyone may write (sticky), where only your own files and "
         "those of its owner nobody are written; the previous file is kept unchanged"},
        {"root's own file in root's 1777 folder", 01777, 0, 0, 0, 0, nullptr},
        {"the folder owner's file in their 1777 folder", 01777, otherUser, otherGroup, otherUser, otherGroup, nullptr},
        {"a colleague's file in a 2770 group folder", 02770, 0, usersGroup, otherUser, usersGroup, nullptr},
        {"a colleague's file in a 1770 group folder", 01770, 0, usersGroup, otherUser, usersGroup, nullptr},
        {"nobody's file in root's 0777 folder", 0777, 0, 0, otherUser, otherGroup,
         "the file belongs to nobody, in a folder everyone may write, where only your own files and those of its "
         "owner root are written; the previous file is kept unchanged"},
        {"a third user's file in nobody's 0777 folder", 0777, otherUser, otherGroup, secondUser, secondGroup,
         "the file belongs to user 65533, in a folder everyone may write, where only your own files and those of its "
         "owner nobody are written; the previous file is kept unchanged"},
        {"root's own file in root's 0777 folder", 0777, 0, 0, 0, 0, nullptr},
        {"the folder owner's file in their 0777 folder", 0777, otherUser, otherGroup, otherUser, otherGroup, nullptr},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "p.xml";
        make(folder, {{"p.xml", "theirs"}});
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileGroup), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        const FileReplacer::Outcome outcome = FileReplacer().replace(file.string(), writes("root's"), stamp);
        EXPECT_EQ(outcome.written, c.refused == nullptr) << c.name << ": " << outcome.failure;
        const Tree after = c.refused ? Tree{{"p.xml", "theirs"}}
                                     : Tree{{"p.xml", "root's"}, {"p.xml." + stamp, "theirs"}};
        EXPECT_EQ(tree(folder), after) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0) << c.name;
        EXPECT_EQ(status.st_uid, c.fileOwner) << c.name;
        EXPECT_EQ(status.st_gid, c.fileGroup) << c.name;
        EXPECT_EQ(status.st_mode & 07777, 0666u) << c.name;
        if (c.refused) {
            EXPECT_EQ(outcome.failure, replaced(c.refused, "user 65533", userName(secondUser))) << c.name;
        }
    }
}

TEST_F(FileReplacerTest, TheFileIsTakenAsItIsRightBeforeTheRename)
{
    // The user changes the file while it is being saved (here while the new
    // content is forced to the disk): the new file keeps what the file is
    // then, and a file made read-only meanwhile is refused.
    struct Case {
        const char* name;
        mode_t madeNow;
        std::string failure; // "" when written
    };
    const Case cases[] = {
        {"made private", 0600, ""},
        {"made read-only", 0444, "the file is read-only (no one has write permission); the previous file is kept unchanged"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "a.xml";
        make(folder, {{"a.xml", "old"}});
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        FileReplacer::Operations operations;
        operations.sync = [&](int, const Path& path, error_code& error) {
            if (path.string() != folder.string())
                ::chmod(file.c_str(), c.madeNow);
            error = {};
        };
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(file.string(), writes("new"), stamp);
        EXPECT_EQ(outcome.written, c.failure.empty()) << c.name << ": " << outcome.failure;
        EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << c.name << ": " << outcome.failure;
        const Tree after = c.failure.empty() ? Tree{{"a.xml", "new"}, {"a.xml." + stamp, "old"}}
                                             : Tree{{"a.xml", "old" + readOnlyMark}};
        EXPECT_EQ(tree(folder), after) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(file.c_str(), &status), 0) << c.name;
        EXPECT_EQ(status.st_mode & 07777, c.madeNow) << c.name;
    }
}

TEST_F(FileReplacerTest, ABackupNeverTakesANameAlreadyThere)
{
    // Within one second the backup names are taken: by an earlier backup and
    // by a link elsewhere. Neither is overwritten or followed.
    struct Case {
        const char* name;
        FileReplacer::Link link;
    };
    const Case cases[] = {
        {"backup by a hard link", nullptr},
        {"backup by a copy (links refused)", &refusedLink},
    };
    const std::string backup = "a.xml." + stamp;
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const Tree before{{"a.xml", "old"},
                          {backup, "earlier"},
                          {backup + "-1", "-> @/victim.txt"},
                          {"victim.txt", "victim"}};
        make(folder, before);
        FileReplacer::Operations operations;
        operations.link = c.link;
        const FileReplacer::Outcome outcome =
            FileReplacer(operations).replace((folder / "a.xml").string(), writes("new"), stamp);
        ASSERT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
        EXPECT_EQ(outcome.backup.filename().string(), backup + "-2") << c.name;
        Tree after = before;
        after["a.xml"] = "new";
        after[backup + "-2"] = "old";
        EXPECT_EQ(tree(folder), after) << c.name;
    }
}

TEST_F(FileReplacerTest, ALinkedBackupIsThePreviousFileItself)
{
    // A backup by a hard link is the previous file under a second name: its
    // device, inode and times, no second copy of its bytes.
    struct Case {
        const char* name;
        Tree before;
        const char* path;
        const char* file; // the file replaced
    };
    const Case cases[] = {
        {"a file", {{"a.xml", "old"}}, "a.xml", "a.xml"},
        {"through a link", {{"real/a.xml", "old"}, {"current.xml", "-> real/a.xml"}}, "current.xml", "real/a.xml"},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        make(folder, c.before);
        const fs::path file = folder / c.file;
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}}; // long ago
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << c.name;
        struct stat previous {};
        ASSERT_EQ(::stat(file.c_str(), &previous), 0) << c.name;

        const FileReplacer::Outcome outcome = FileReplacer().replace((folder / c.path).string(), writes("new"), stamp);
        ASSERT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
        EXPECT_EQ(outcome.backup.string(), file.string() + "." + stamp) << c.name;
        struct stat backup {};
        ASSERT_EQ(::lstat(outcome.backup.c_str(), &backup), 0) << c.name;
        EXPECT_TRUE(backup.st_dev == previous.st_dev && backup.st_ino == previous.st_ino)
            << c.name << ": the backup is a copy, not the previous file";
        EXPECT_EQ(backup.st_mtim.tv_sec, previous.st_mtim.tv_sec) << c.name << ": the previous file's time was lost";
        EXPECT_EQ(read(outcome.backup.string()), "old") << c.name;
        EXPECT_EQ(read(file), "new") << c.name;
    }
}

TEST_F(FileReplacerTest, ABackupIsSaidOnlyWhileItsNameHoldsIt)
{
    // Right after the backup is made (a hard link, or a copy where links are
    // refused), another file is renamed over its name, as anyone may do in a
    // folder everyone may write: the save says no backup, never "previous as"
    // a name that holds another file, and leaves that file.
    struct Case {
        const char* name;
        bool linksRefused;
    };
    const Case cases[] = {
        {"backup by a hard link", false},
        {"backup by a copy", true},
    };
    const std::string backup = "a.xml." + stamp;
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        make(folder, {{"a.xml", "old"}, {"theirs.txt", "theirs"}});
        const auto renameOverBackup = [&] {
            std::error_code error;
            fs::rename(folder / "theirs.txt", folder / backup, error);
            EXPECT_FALSE(error) << c.name << ": " << error.message();
        };
        FileReplacer::Operations operations;
        operations.link = [&](const Opened& from, const Place& to, error_code& error) {
            if (c.linksRefused) {
                refusedLink(from, to, error);
                return;
            }
            systemLink(from, to, error);
            renameOverBackup();
        };
        operations.sync = [&](int descriptor, const Path& path, error_code& error) {
            FileReplacer::systemSync(descriptor, path, error);
            if (path.filename() == backup)
                renameOverBackup(); // right after the copy is made
        };
        const FileReplacer::Outcome outcome =
            FileReplacer(operations).replace((folder / "a.xml").string(), writes("new"), stamp);
        EXPECT_FALSE(outcome.written) << c.name << ": said written, previous as " << outcome.backup;
        EXPECT_NE(outcome.failure.find("no backup: \"" + (folder / backup).string() +
                                       "\" was replaced by another meanwhile; the previous file is kept unchanged"),
                  std::string::npos)
            << c.name << ": " << outcome.failure;
        EXPECT_EQ(tree(folder), (Tree{{"a.xml", "old"}, {backup, "theirs"}})) << c.name;
    }
}

TEST_F(FileReplacerTest, ASaveThatFailsAfterItsBackupLeavesNoBackupBehind)
{
    // The backup is made, then the save fails: the rename fails, or the user
    // made the file read-only meanwhile. The name still holds the previous
    // file, so the backup made (a second name, or a copy) is removed.
    enum class Failure { Rename, ReadOnly };
    struct Case {
        const char* name;
        bool linksRefused;
        Failure failure;
        std::string said;
        std::string left; // what the name holds after
    };
    const std::string kept = "; the previous file is kept unchanged";
    const Case cases[] = {
        {"backup by a hard link, the rename fails", false, Failure::Rename, "Input/output error" + kept, "old"},
        {"backup by a copy, the rename fails", true, Failure::Rename, "Input/output error" + kept, "old"},
        {"backup by a hard link, made read-only meanwhile", false, Failure::ReadOnly,
         "the file is read-only (no one has write permission)" + kept, "old" + readOnlyMark},
        {"backup by a copy, made read-only meanwhile", true, Failure::ReadOnly,
         "the file is read-only (no one has write permission)" + kept, "old" + readOnlyMark},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "a.xml";
        make(folder, {{"a.xml", "old"}});
        bool backedUp = false;
        const auto afterBackup = [&] {
            backedUp = true;
            if (c.failure == Failure::ReadOnly) {
                ASSERT_EQ(::chmod(file.c_str(), 0444), 0) << c.name;
            }
        };
        FileReplacer::Operations operations;
        operations.link = [&](const Opened& from, const Place& to, error_code& error) {
            if (c.linksRefused) {
                refusedLink(from, to, error);
                return;
            }
            systemLink(from, to, error);
            afterBackup();
        };
        operations.sync = [&](int descriptor, const Path& path, error_code& error) {
            FileReplacer::systemSync(descriptor, path, error);
            if (path.filename() == "a.xml." + stamp)
                afterBackup(); // the copy made
        };
        operations.rename = [&](const Place& from, const Place& to, error_code& error) {
            if (c.failure == Failure::Rename)
                error = boost::system::errc::make_error_code(boost::system::errc::io_error);
            else
                systemRename(from, to, error);
        };
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(file.string(), writes("new"), stamp);
        EXPECT_TRUE(backedUp) << c.name << ": the save failed before its backup";
        EXPECT_FALSE(outcome.written) << c.name;
        EXPECT_TRUE(endsWith(outcome.failure, c.said)) << c.name << ": " << outcome.failure;
        EXPECT_EQ(tree(folder), (Tree{{"a.xml", c.left}})) << c.name;
    }
}

TEST_F(FileReplacerTest, APrivateFolderNotPrivateIsRemovedWhenRefused)
{
    // On a file system that keeps no permissions, the save's own folder is
    // open to all as made. In a folder others may write, it is refused, and
    // removed: nothing of the save is left. In a folder only the user may
    // write it is taken.
    struct Case {
        const char* name;
        mode_t folderMode;
        Tree before;
        bool written;
        std::string said;
    };
    const std::string notPrivate = "\" is not yours alone (another replaced it, or the file system keeps no "
                                   "permissions); ";
    const Case cases[] = {
        {"over a file, in a folder everyone may write", 0777, {{"a.xml", "old"}}, false,
         notPrivate + "the previous file is kept unchanged"},
        {"a new file, in a folder everyone may write", 0777, {}, false, notPrivate + "nothing was written"},
        {"over a file, in a folder only the user may write", 0755, {{"a.xml", "old"}}, true, ""},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        make(folder, c.before);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        std::string made;
        FileReplacer::Operations operations;
        operations.makeFolder = [&](const Place& place, error_code& error) {
            FileReplacer::systemMakeFolder(place, error);
            made = place.path.filename().string();
            if (!error && ::fchmodat(place.folder, made.c_str(), 0777, 0) != 0)
                error.assign(errno, boost::system::system_category());
        };
        const FileReplacer::Outcome outcome =
            FileReplacer(operations).replace((folder / "a.xml").string(), writes("new"), stamp);
        ASSERT_FALSE(made.empty()) << c.name;
        EXPECT_EQ(outcome.written, c.written) << c.name << ": " << outcome.failure;
        Tree after = c.before;
        if (c.written) {
            after["a.xml"] = "new";
            after["a.xml." + stamp] = "old";
        } else {
            EXPECT_TRUE(endsWith(outcome.failure, "no folder private to you can be made in its folder: \"" + made +
                                                      c.said))
                << c.name << ": " << outcome.failure;
        }
        EXPECT_EQ(tree(folder), after) << c.name << ": the save left its folder";
    }
}

TEST_F(FileReplacerTest, TheSystemsOwnSyncForcesTheNewFileAndItsFolderToTheDisk)
{
    // Without an injected sync, the writer calls the C library's fsync: the
    // temporary file holding the new content before it takes the name, the
    // backup copy, and the folder once the name holds the new file.
    struct Case {
        const char* name;
        Tree before;
        FileReplacer::Link link;
    };
    const Case cases[] = {
        {"a new file", {}, nullptr},
        {"over a file, backup by a hard link", {{"a.xml", "old"}}, nullptr},
        {"over a file, backup by a copy", {{"a.xml", "old"}}, &refusedLink},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "a.xml";
        make(folder, c.before);
        std::vector<std::string> synced;
        fsyncWatcher = [&](const std::string& path) {
            if (fs::is_directory(path))
                synced.push_back("folder " + path + " with a.xml holding " + read(file));
            else
                synced.push_back(fs::path(path).lexically_relative(folder).string() + " holding " + read(path));
        };
        FileReplacer::Operations operations;
        operations.link = c.link;
        const FileReplacer::Outcome outcome = FileReplacer(operations).replace(file.string(), writes("new"), stamp);
        fsyncWatcher = nullptr;
        ASSERT_TRUE(outcome.written) << c.name << ": " << outcome.failure;
        std::string seen;
        for (const std::string& line : synced)
            seen += "\n  " + line;
        const bool temporary = std::any_of(synced.begin(), synced.end(), [](const std::string& line) {
            return line.rfind("a.xml.", 0) == 0 && endsWith(line, ".save/a.xml holding new");
        });
        EXPECT_TRUE(temporary) << c.name << ": the new content was not forced to the disk:" << seen;
        EXPECT_NE(std::find(synced.begin(), synced.end(), "folder " + folder.string() + " with a.xml holding new"),
                  synced.end())
            << c.name << ": the folder was not forced to the disk after the rename:" << seen;
        if (c.link) {
            EXPECT_NE(std::find(synced.begin(), synced.end(), "a.xml." + stamp + " holding old"), synced.end())
                << c.name << ": the backup copy was not forced to the disk:" << seen;
        }
    }
}

TEST_F(FileReplacerTest, TheSystemsSyncReportsEveryFailureButADescriptorWithNothingToSync)
{
    // A pipe, a socket or /dev/null keep nothing to force to a disk (fsync
    // says EINVAL): no error. Any other failure is the save's.
    struct Case {
        const char* name;
        std::function<int()> open;
        bool opens; // whether it gives an open descriptor
        int error; // 0 when none is reported
    };
    const fs::path file = dir_ / "a.xml";
    int ends[2] = {-1, -1};
    const auto otherEnd = [&ends](int made) { return made == 0 && ::close(ends[0]) == 0 ? ends[1] : -1; };
    const Case cases[] = {
        {"a file", [&] { return ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); }, true, 0},
        {"a file open for reading", [&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); }, true, 0},
        {"a folder", [&] { return ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }, true, 0},
        {"a pipe", [&] { return otherEnd(::pipe2(ends, O_CLOEXEC)); }, true, 0},
        {"a socket", [&] { return otherEnd(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)); }, true, 0},
        {"/dev/null", [] { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }, true, 0},
        {"a folder open for lookups only", [&] { return ::open(dir_.c_str(), O_PATH | O_CLOEXEC); }, true, EBADF},
        {"a closed descriptor", [&] { return Descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC)).get(); }, false,
         EBADF},
        {"no descriptor", [] { return -1; }, false, EBADF},
    };
    for (const Case& c : cases) {
        const int descriptor = c.open();
        const Descriptor held(::fcntl(descriptor, F_GETFD) != -1 ? descriptor : -1);
        ASSERT_EQ(held.isOpen(), c.opens) << c.name << ": " << std::strerror(errno);
        error_code error;
        FileReplacer::systemSync(descriptor, file.string(), error);
        EXPECT_EQ(error.value(), c.error) << c.name << ": " << error.message();
        if (c.error != 0) {
            EXPECT_EQ(error.category(), boost::system::system_category()) << c.name;
        }
    }
}

namespace {

//! The process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

} // namespace

TEST_F(FileReplacerTest, ANewFileTakesThePermissionsTheUmaskGivesAndAFileReplacedKeepsItsOwn)
{
    // A new project or report is readable by whom the user's umask lets read
    // it (0666 less the umask), as any program's new file; a file replaced
    // keeps its own permissions, however narrow the umask.
    struct Case {
        const char* name;
        Tree before;
        const char* path;
        const char* file; // the file written
    };
    const Case cases[] = {
        {"a new file", {}, "a.xml", "a.xml"},
        {"a new file through a link", {{"real", "<dir>"}, {"current.xml", "-> real/a.xml"}}, "current.xml",
         "real/a.xml"},
        {"a file there, open to all", {{"a.xml", "old"}}, "a.xml", "a.xml"},
    };
    const mode_t masks[] = {022, 002, 077, 027, 0};
    int number = 0;
    for (const Case& c : cases) {
        for (const mode_t mask : masks) {
            const fs::path folder = caseFolder(++number);
            make(folder, c.before);
            const fs::path file = folder / c.file;
            const bool there = fs::exists(file);
            if (there) {
                ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
            }
            FileReplacer::Outcome outcome;
            {
                const Umask umask(mask);
                outcome = FileReplacer().replace((folder / c.path).string(), writes("new"), stamp);
            }
            ASSERT_TRUE(outcome.written) << c.name << ", umask " << std::oct << mask << ": " << outcome.failure;
            EXPECT_EQ(read(file), "new") << c.name;
            struct stat status {};
            ASSERT_EQ(::stat(file.c_str(), &status), 0) << c.name;
            EXPECT_EQ(status.st_mode & 07777, there ? 0666 : 0666 & ~mask)
                << c.name << ", umask " << std::oct << mask << ": mode " << (status.st_mode & 07777);
        }
    }
}

TEST_F(FileReplacerTest, ANewFileNeverTakesTheNameAnotherTookMeanwhile)
{
    // Root saves new.xml, not there when the save begins, in a folder
    // everyone may write and in a sticky one of root's own. At one step
    // another user (nobody) makes new.xml a file of theirs, mode 0666: the
    // save fails saying so, their file stays byte for byte and theirs, and
    // nothing of the save is left. Where the file system does not take
    // RENAME_NOREPLACE, the new file takes its name by a hard link, which
    // cannot replace either. With no one acting, the new file is root's,
    // with the permissions the umask gives.
    const std::string whyNot = whyNoOtherUser();
    if (!whyNot.empty())
        GTEST_SKIP() << whyNot;
    enum class Step { None, Sync, Rename };
    struct Case {
        const char* name;
        Step step;
        int refusal; // of RENAME_NOREPLACE; 0 when the flag is taken
    };
    const Case cases[] = {
        {"taken while the new content is forced to the disk", Step::Sync, 0},
        {"taken right before the rename", Step::Rename, 0},
        {"taken right before the rename, the flag refused (EINVAL)", Step::Rename, EINVAL},
        {"taken right before the rename, the flag refused (ENOSYS)", Step::Rename, ENOSYS},
        {"not taken, the flag refused", Step::None, EINVAL},
    };
    const std::string taken =
        "its name was taken meanwhile by a file that belongs to nobody, which is not replaced; nothing was written";
    int number = 0;
    for (const mode_t folderMode : {0777, 01777}) {
        for (const Case& c : cases) {
            const std::string when = std::string(c.name) + ", folder mode " + (folderMode == 0777 ? "0777" : "1777");
            const fs::path folder = caseFolder(++number);
            ASSERT_EQ(::chmod(folder.c_str(), folderMode), 0);
            const fs::path file = folder / "new.xml";
            bool tried = false;
            const auto take = [&](Step step) {
                if (step != c.step || tried)
                    return;
                tried = true;
                std::string answer;
                EXPECT_TRUE(runAsOtherUser(
                    [&] {
                        const Descriptor made(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
                        if (!made.isOpen() || ::fchmod(made.get(), 0666) != 0 || ::write(made.get(), "theirs", 6) != 6)
                            return std::string(std::strerror(errno));
                        return std::string();
                    },
                    answer))
                    << when << ": " << answer;
                EXPECT_EQ(answer, "") << when;
            };
            FileReplacer::Operations operations;
            operations.sync = [&](int descriptor, const Path& path, error_code& error) {
                if (path.string() != folder.string())
                    take(Step::Sync);
                FileReplacer::systemSync(descriptor, path, error);
            };
            operations.renameNoReplace = [&](const Place& from, const Place& to, error_code& error) {
                take(Step::Rename);
                FileReplacer::systemRenameNoReplace(from, to, error);
            };
            noReplaceRefusal = c.refusal;
            noReplaceRefused = 0;
            FileReplacer::Outcome outcome;
            {
                const Umask umask(022);
                outcome = FileReplacer(operations).replace(file.string(), writes("root's"), stamp);
            }
            noReplaceRefusal = 0;
            EXPECT_EQ(noReplaceRefused, c.refusal != 0 ? 1 : 0) << when;
            const bool theirs = c.step != Step::None;
            EXPECT_EQ(outcome.written, !theirs) << when << ": " << outcome.failure;
            EXPECT_EQ(outcome.failure, theirs ? taken : "") << when;
            EXPECT_EQ(tree(folder), (Tree{{"new.xml", theirs ? "theirs" : "root's"}})) << when;
            struct stat status {};
            ASSERT_EQ(::lstat(file.c_str(), &status), 0) << when;
            EXPECT_EQ(status.st_uid, theirs ? otherUser : 0) << when;
            EXPECT_EQ(status.st_gid, theirs ? otherGroup : 0) << when;
            EXPECT_EQ(status.st_mode & 07777, theirs ? 0666 : 0644) << when;
            EXPECT_EQ(status.st_nlink, 1u) << when;
        }
    }
}

TEST_F(FileReplacerTest, ANewFileWhereNeitherTheFlagNorLinksAreTakenIsRenamedOnlyWhereNoOtherMakesNames)
{
    // A file system that takes neither RENAME_NOREPLACE nor hard links (some
    // network shares): a new file takes its free name by a plain rename in a
    // folder of the user's (or root's) that no one else may write, and is
    // refused, with nothing left, in one others may write or that another
    // user owns, where another could take the name in between. Even there,
    // the name must still be free right before the rename: what another
    // program of the user's made under it meanwhile stays, and the save fails
    // saying so.
    enum class Taken { No, FileWhileSyncing, FileBeforeRename, LinkBeforeRename };
    struct Case {
        const char* name;
        mode_t folderMode;
        bool othersFolder; // owned by another user (nobody), not by this one
        Taken taken;
        bool written;
    };
    const Case cases[] = {
        {"mine, 0755", 0755, false, Taken::No, true},
        {"mine, 0700", 0700, false, Taken::No, true},
        {"mine, 0775", 0775, false, Taken::No, false},
        {"mine, 0777", 0777, false, Taken::No, false},
        {"mine, 01777", 01777, false, Taken::No, false},
        {"mine, 0755, a file made while syncing", 0755, false, Taken::FileWhileSyncing, false},
        {"mine, 0755, a file made right before the rename", 0755, false, Taken::FileBeforeRename, false},
        {"mine, 0700, a link made right before the rename", 0700, false, Taken::LinkBeforeRename, false},
        {"nobody's, 0755", 0755, true, Taken::No, false},
        {"nobody's, 0700", 0700, true, Taken::No, false},
    };
    const std::string whyNot = whyNoOtherUser();
    const std::string mine = userName(::geteuid());
    int number = 0;
    for (const Case& c : cases) {
        if (c.othersFolder && !whyNot.empty())
            continue; // only root gives a folder away
        const fs::path folder = caseFolder(++number);
        const fs::path file = folder / "new.xml";
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        if (c.othersFolder)
            ASSERT_EQ(::chown(folder.c_str(), otherUser, otherGroup), 0);
        const std::string when = std::string("folder ") + c.name;
        bool made = false;
        const auto take = [&](Taken step) {
            if (step != c.taken || made)
                return;
            made = true;
            if (step == Taken::LinkBeforeRename)
                fs::create_symlink("elsewhere.xml", file);
            else
                std::ofstream(file, std::ios::binary) << "another program's";
        };
        FileReplacer::Operations operations;
        operations.sync = [&](int descriptor, const Path& path, error_code& error) {
            if (path.string() != folder.string())
                take(Taken::FileWhileSyncing);
            FileReplacer::systemSync(descriptor, path, error);
        };
        operations.renameNoReplace = [&](const Place& from, const Place& to, error_code& error) {
            take(Taken::FileBeforeRename);
            take(Taken::LinkBeforeRename);
            FileReplacer::systemRenameNoReplace(from, to, error);
        };
        noReplaceRefusal = EINVAL;
        linkRefusal = EPERM;
        FileReplacer::Outcome outcome;
        {
            const Umask umask(022);
            outcome = FileReplacer(operations).replace(file.string(), writes("new"), stamp);
        }
        noReplaceRefusal = 0;
        linkRefusal = 0;
        EXPECT_EQ(made, c.taken != Taken::No) << when;
        EXPECT_EQ(outcome.written, c.written) << when << ": " << outcome.failure;
        Tree expected;
        if (c.written)
            expected = {{"new.xml", "new"}};
        else if (c.taken == Taken::LinkBeforeRename)
            expected = {{"new.xml", linkMark + "elsewhere.xml"}};
        else if (c.taken != Taken::No)
            expected = {{"new.xml", "another program's"}};
        EXPECT_EQ(tree(folder), expected) << when;
        if (c.taken != Taken::No) {
            const std::string what = c.taken == Taken::LinkBeforeRename ? "a symbolic link" : "a file";
            EXPECT_EQ(outcome.failure, "its name was taken meanwhile by " + what + " that belongs to " + mine +
                                           ", which is not replaced; nothing was written")
                << when;
        } else if (!c.written) {
            EXPECT_NE(outcome.failure.find(std::strerror(EPERM)), std::string::npos) << when << ": " << outcome.failure;
        }
    }
    if (!whyNot.empty())
        GTEST_SKIP() << "the folders of another user's not tried: " << whyNot;
}

TEST_F(FileReplacerTest, ChainsOfLinksAsLongAsTheSystemFollowsLeadToTheFileAndStay)
{
    // "l1" -> "l2" -> ... -> "real/a.xml": the kernel follows 40 links in one
    // path; past that nothing is made. (Links that go round: see the first test.)
    struct Case {
        int links;
        bool written;
    };
    const Case cases[] = {{1, true}, {5, true}, {40, true}, {41, false}};
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = caseFolder(++number);
        Tree before{{"real/a.xml", "old"}};
        for (int link = 1; link <= c.links; ++link)
            before["l" + std::to_string(link)] =
                linkMark + (link == c.links ? "real/a.xml" : "l" + std::to_string(link + 1));
        make(folder, before);
        before["real"] = "<dir>";

        const FileReplacer::Outcome outcome = FileReplacer().replace((folder / "l1").string(), writes("new"), stamp);
        EXPECT_EQ(outcome.written, c.written) << c.links << " links: " << outcome.failure;
        Tree after = before;
        if (c.written) {
            after["real/a.xml"] = "new";
            after["real/a.xml." + stamp] = "old";
            EXPECT_EQ(outcome.file.string(), (folder / "real/a.xml").string()) << c.links << " links";
        } else {
            EXPECT_EQ(outcome.failure, "its symbolic links go round; nothing was written") << c.links << " links";
        }
        EXPECT_EQ(tree(folder), after) << c.links << " links";
    }
}

namespace {

//! While it lives, exactly free more descriptors may be opened (EMFILE
//! after): the soft RLIMIT_NOFILE is lowered and the table below it filled.
class ScarceDescriptors {
public:
    explicit ScarceDescriptors(int free)
    {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        const int first = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (first < 0)
            return;
        filler_.push_back(first);
        rlimit limit = previous_;
        limit.rlim_cur = std::min<rlim_t>(previous_.rlim_cur, static_cast<rlim_t>(first) + 64);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        for (int more; (more = ::fcntl(first, F_DUPFD_CLOEXEC, 0)) >= 0;)
            filler_.push_back(more);
        for (; free > 0 && !filler_.empty(); --free) {
            ::close(filler_.back());
            filler_.pop_back();
        }
        ready_ = free == 0 && !filler_.empty();
    }
    ~ScarceDescriptors()
    {
        for (const int descriptor : filler_)
            ::close(descriptor);
        ::setrlimit(RLIMIT_NOFILE, &previous_);
    }
    ScarceDescriptors(const ScarceDescriptors&) = delete;
    ScarceDescriptors& operator=(const ScarceDescriptors&) = delete;

    //! Takes one more descriptor, while one is free.
    bool take()
    {
        const int more = ::fcntl(filler_.front(), F_DUPFD_CLOEXEC, 0);
        if (more >= 0)
            filler_.push_back(more);
        return more >= 0;
    }
    //! Whether exactly the descriptors asked for are free.
    bool ready() const { return ready_; }
    //! How many descriptors may be opened now.
    int free() const
    {
        std::vector<int> opened;
        for (int more; (more = ::fcntl(filler_.front(), F_DUPFD_CLOEXEC, 0)) >= 0;)
            opened.push_back(more);
        for (const int descriptor : opened)
            ::close(descriptor);
        return static_cast<int>(opened.size());
    }

private:
    rlimit previous_{};
    std::vector<int> filler_;
    bool ready_ = false;
};

} // namespace

TEST_F(FileReplacerTest, ASaveShortOfDescriptorsFailsCleanlyAtEveryStep)
{
    // With 16, 15, ... 0 descriptors left to open, each step of the save in
    // turn is refused (EMFILE): the save then fails saying so and leaves the
    // previous file and nothing of its own (no "<name>.<random>.save"), or it
    // is written whole; it leaves no descriptor open. In some cases another
    // thread takes a descriptor right after the private folder is made.
    struct Case {
        const char* name;
        Tree before;
        FileReplacer::Link link;
        bool oneTakenMeanwhile; // by another thread, right after the private folder is made
    };
    const Case cases[] = {
        {"over a file, backup by a hard link", {{"a.xml", "old"}}, nullptr, false},
        {"over a file, backup by a copy", {{"a.xml", "old"}}, &refusedLink, false},
        {"a new file", {}, nullptr, false},
        {"over a file, one taken meanwhile", {{"a.xml", "old"}}, nullptr, true},
        {"a new file, one taken meanwhile", {}, nullptr, true},
    };
    constexpr int mostFree = 16;
    int number = 0;
    for (const Case& c : cases) {
        const bool hadFile = c.before.count("a.xml") != 0;
        // From plenty down: UndefinedBehaviorSanitizer checks a class's type
        // through a pipe the first time only, so a whole save goes first.
        for (int free = mostFree; free >= 0; --free) {
            const fs::path folder = caseFolder(++number);
            make(folder, c.before);
            FileReplacer::Outcome outcome;
            int taken = 0;
            int freeAfter = -1;
            {
                ScarceDescriptors scarce(free);
                ASSERT_TRUE(scarce.ready()) << c.name << ": could not leave " << free << " descriptors free";
                FileReplacer::Operations operations;
                operations.link = c.link;
                operations.makeFolder = [&](const Place& place, error_code& error) {
                    FileReplacer::systemMakeFolder(place, error);
                    if (!error && c.oneTakenMeanwhile && taken == 0 && scarce.take())
                        taken = 1;
                };
                outcome = FileReplacer(operations).replace((folder / "a.xml").string(), writes("new"), stamp);
                freeAfter = scarce.free();
            }
            const std::string when = std::string(c.name) + ", " + std::to_string(free) + " descriptors free";
            EXPECT_EQ(freeAfter, free - taken) << when << ": the save left descriptors open";
            Tree after = c.before;
            if (outcome.written) {
                after["a.xml"] = "new";
                if (hadFile)
                    after["a.xml." + stamp] = "old";
            } else {
                // Before the file is found, the save cannot tell whether one is there.
                EXPECT_NE(outcome.failure.find(std::strerror(EMFILE)), std::string::npos)
                    << when << ": " << outcome.failure;
                EXPECT_TRUE(endsWith(outcome.failure, "; nothing was written") ||
                            (hadFile && endsWith(outcome.failure, "; the previous file is kept unchanged")))
                    << when << ": " << outcome.failure;
            }
            EXPECT_EQ(tree(folder), after) << when << ": " << outcome.failure;
            if (free == 0 || free == mostFree) {
                EXPECT_EQ(outcome.written, free == mostFree) << when << ": " << outcome.failure;
            }
        }
    }
}
