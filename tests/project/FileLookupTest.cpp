/*
 * Checks that FileLookup follows a chain of symbolic links exactly as far as the kernel does. Each
 * case builds a chain in its own numbered folder and asks the system, through open with O_PATH,
 * whether the chain resolves. FileLookup must then agree. On success, its folder descriptor and
 * name must reach the same inode as the real file; on failure, it must report the loop and give
 * folder -1.
 */
#include "project/FileLookup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // canonical keeps a link in the temporary path's prefix (say /tmp itself) out of dir_, so
        // the expected folderPath matches.
        dir_ = fs::canonical(fs::temp_directory_path()) /
               (std::string("velmo-lookup-") + info->name() + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(FileLookupTest, LinkChainsAreFollowedAsFarAsTheSystemFollowsThem)
{
    // "l1" -> "l2" -> ... -> "real/a.xml": as many links as the kernel follows
    // in one path (40) lead to the file; one more, or links that go round,
    // are refused, as the system itself refuses them (ELOOP).
    struct Case {
        const char* name;
        int links;
        const char* last; // where the last link leads
        bool followed;
    };
    const Case cases[] = {
        {"one link", 1, "real/a.xml", true},
        {"five links", 5, "real/a.xml", true},
        {"forty links", 40, "real/a.xml", true},
        {"forty-one links", 41, "real/a.xml", false},
        {"two links that go round", 2, "l1", false},
        {"a link to itself", 1, "l1", false},
    };
    int number = 0;
    for (const Case& c : cases) {
        const fs::path folder = dir_ / std::to_string(++number);
        fs::create_directories(folder / "real");
        const fs::path file = folder / "real" / "a.xml";
        std::ofstream(file) << "old";
        // For two links ending at "real/a.xml": l1 -> l2 and l2 -> real/a.xml. For "a link to
        // itself": l1 -> l1.
        for (int link = 1; link <= c.links; ++link)
            fs::create_symlink(link == c.links ? fs::path(c.last) : fs::path("l" + std::to_string(link + 1)),
                               folder / ("l" + std::to_string(link)));
        const fs::path start = folder / "l1";

        const int system = ::open(start.c_str(), O_PATH | O_CLOEXEC);
        // errno is saved before close can change it.
        const int systemError = errno;
        if (system >= 0)
            ::close(system);
        // If the kernel disagrees with the table, the test stops here instead of blaming
        // FileLookup.
        ASSERT_EQ(system >= 0, c.followed) << c.name << ": the system itself says " << std::strerror(systemError);
        if (!c.followed) {
            ASSERT_EQ(systemError, ELOOP) << c.name;
        }

        const FileLookup lookup(start.string());
        if (!c.followed) {
            EXPECT_EQ(lookup.failure(), "its symbolic links go round") << c.name;
            EXPECT_EQ(lookup.folder(), -1) << c.name;
            continue;
        }
        ASSERT_EQ(lookup.failure(), "") << c.name;
        EXPECT_EQ(lookup.folderPath().string(), (folder / "real").string()) << c.name;
        EXPECT_EQ(lookup.name(), "a.xml") << c.name;
        EXPECT_TRUE(lookup.throughLink()) << c.name;
        struct stat found {}, real {};
        // AT_SYMLINK_NOFOLLOW makes the name found be the file itself, not another link.
        ASSERT_EQ(::fstatat(lookup.folder(), lookup.name().c_str(), &found, AT_SYMLINK_NOFOLLOW), 0) << c.name;
        ASSERT_EQ(::stat(file.c_str(), &real), 0) << c.name;
        EXPECT_EQ(found.st_ino, real.st_ino) << c.name << ": the lookup's folder is not the file's";
    }
}

} // namespace
