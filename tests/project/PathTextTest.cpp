/*
 * Tests systemNormalPath, realFolder and pathFromWide against a temporary folder of real files and
 * symbolic links. SetUp builds that tree, with links that point sideways into other folders, and
 * makes it the current folder; TearDown moves back out and removes it. Each normalisation case is
 * checked twice, once relative and once absolute. It must come out as dir_ joined to the expected
 * text. Where the given path exists, the result must name the same file; where it does not, the
 * result must not exist either.
 */
#include "project/PathText.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = boost::filesystem;

namespace {

//! A folder of files and links the cases name; the test runs inside it.
class PathTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dir_ is made canonical so that expected paths built from it compare equal to results
        // whose links are resolved, even where the temporary folder itself lies behind a link.
        dir_ = fs::canonical(fs::temp_directory_path()) / fs::unique_path("velmo-path-text-%%%%-%%%%");
        for (const char* folder : {"g", "g2/deep", "start", "deep/inner", "back"})
            fs::create_directories(dir_ / folder);
        for (const char* file : {"g/p.xml", "g2/p.xml", "start/c.xml", "deep/c.xml", "file.xml", "back\\slash.xml"})
            std::ofstream((dir_ / file).string()) << file;
        // g/lnk leads to g2/deep, so "g/lnk/.." is g2 rather than g; start/L leads to deep/inner
        // in the same way, flink is a link to a file and dangling leads nowhere.
        fs::create_symlink("../g2/deep", dir_ / "g/lnk");
        fs::create_symlink("../deep/inner", dir_ / "start/L");
        fs::create_symlink("file.xml", dir_ / "flink");
        fs::create_symlink("nowhere", dir_ / "dangling");
        // The old current folder is kept so that TearDown can step out of dir_ before removing it.
        start_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        fs::current_path(start_);
        fs::remove_all(dir_);
    }

    fs::path dir_, start_;
};

} // namespace

TEST_F(PathTextTest, NamesTheFileTheSystemMeans)
{
    struct Case {
        const char* name;
        std::string given; // relative to the test's folder, which is current
        std::string meant; // likewise
    };
    const Case cases[] = {
        {"'..' after a linked folder leaves where the link leads", "g/lnk/../p.xml", "g2/p.xml"},
        {"the same for a file not made yet", "start/L/../new.xml", "deep/new.xml"},
        {"a link followed by '..' replaces the text before it", "start/L/../c.xml", "deep/c.xml"},
        {"'..' as the last part", "g/lnk/..", "g2"},
        {"'..' twice after the link", "g/lnk/../../g/p.xml", "g/p.xml"},
        {"a plain '..'", "g/../g2/p.xml", "g2/p.xml"},
        {"'.' parts go", "./g/./p.xml", "g/p.xml"},
        {"a linked folder keeps its spelling", "g/lnk/p.xml", "g/lnk/p.xml"},
        {"a link as the last part stays a link", "flink", "flink"},
        {"a dangling link stays as given", "dangling", "dangling"},
        {"'..' after a missing folder is left to the system", "missing/../p.xml", "missing/../p.xml"},
        {"'..' after a file is left to the system", "flink/../file.xml", "flink/../file.xml"},
        {"a trailing '/' still asks for a folder", "file.xml/", "file.xml/."},
        {"a backslash is part of the name", "back\\slash.xml", "back\\slash.xml"},
    };
    for (const Case& c : cases) {
        // The relative spelling is read against the current folder, dir_, so both spellings must
        // give the same result.
        for (const fs::path& given : {fs::path(c.given), dir_ / c.given}) {
            const fs::path meant = systemNormalPath(given);
            EXPECT_EQ(meant, dir_ / c.meant) << c.name << " (" << given << ")";
            boost::system::error_code error;
            // The error_code overload keeps a dangling link or a path through a file from
            // throwing; such paths simply count as missing.
            if (fs::exists(given, error))
                EXPECT_TRUE(fs::equivalent(meant, given)) << c.name << ": another file than the system's";
            else
                EXPECT_FALSE(fs::exists(meant, error)) << c.name << ": names a file where the system finds none";
        }
    }
    // A run of slashes is one, at the start too ("//tmp" is no network name).
    EXPECT_EQ(systemNormalPath("/" + dir_.string() + "//g/lnk/../p.xml"), dir_ / "g2/p.xml");
    // A path of slashes alone, and '..' above the root, both stay at the root.
    EXPECT_EQ(systemNormalPath("//"), fs::path("/"));
    EXPECT_EQ(systemNormalPath("/.."), fs::path("/"));
    EXPECT_EQ(systemNormalPath(""), fs::path());
}

TEST_F(PathTextTest, RealFolderIsWhereTheFileLies)
{
    struct Case {
        const char* name;
        std::string given;
        std::string folder;
    };
    const Case cases[] = {
        {"'..' after a linked folder", "g/lnk/../p.xml", "g2"},
        {"a file not made yet behind a link", "start/L/../new.xml", "deep"},
        {"a linked folder", "g/lnk/p.xml", "g2/deep"},
        {"a link to a file", "flink", ""},
    };
    // An empty folder in a case stands for dir_ itself.
    for (const Case& c : cases)
        EXPECT_EQ(realFolder(c.given), c.folder.empty() ? dir_ : dir_ / c.folder) << c.name;
}

TEST_F(PathTextTest, ATypedNameIsSpelledAsTheSystemReadsIt)
{
    // A run of slashes is one, at the start too: "//a.png" is the file
    // a.png in "/", not a network name nor a name taken under a folder.
    struct Case {
        std::wstring typed;
        std::string meant;
    };
    const Case cases[] = {
        {L"//tmp/a.png", "/tmp/a.png"}, {L"///tmp//a.png", "/tmp/a.png"}, {L"//a.png", "/a.png"},
        {L"//", "/"},                   {L"imgs//a.png", "imgs/a.png"},   {L"./a.png", "./a.png"},
    };
    for (const Case& c : cases) {
        const fs::path path = pathFromWide(c.typed);
        EXPECT_EQ(path.string(), c.meant);
        // "//a.png" must come out absolute, naming a.png in the root, while "./a.png" stays
        // relative with its '.' kept.
        EXPECT_EQ(path.is_absolute(), c.meant[0] == '/') << c.meant;
    }
}
