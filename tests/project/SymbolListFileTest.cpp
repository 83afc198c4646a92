/*
 * Tests that loading a symbol list reads one name per line into a SymbolRegistry, which the
 * expectations show sorted and without duplicates. Reading stops at the first empty line and
 * leaves out names longer than maxSymbolNameLength; both cases are reported on the "RES" log.
 * Unreadable files return false, print "NOT FOUND" and leave the registry and its listeners
 * untouched. Saving writes sorted names with LF endings and keeps names holding line breaks out of
 * the file. A failed save keeps the previous file unchanged and leaves no temporary files. The
 * fixture creates a fresh folder in SetUp and removes it in TearDown; write and read move raw
 * bytes in and out of it.
 */
#include "app/TextConversion.h"
#include "project/SymbolEntry.h"
#include "project/SymbolListFile.h"
#include "project/SymbolName.h"
#include "project/SymbolRegistry.h"
#include "tests/app/FailureNoticeSupport.h"
#include "tests/jotter/LogCaptureSupport.h"
#include "tests/project/FailingWriteSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Names = std::vector<std::wstring>;
namespace fs = std::filesystem;

class SymbolListFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test processes running at the same time from
        // sharing or deleting each other's files.
        dir_ = fs::temp_directory_path() / ("velmo-symbols-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::wstring write(const std::string& content, const std::string& name = "symbols.txt") const
    {
        const fs::path file = dir_ / name;
        // Binary mode keeps "\r\n", lone CR and UTF-8 bytes exactly as given. The temporary stream
        // closes at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(file, std::ios::binary) << content;
        // Load and save take wide paths, so the narrow filesystem path is converted before it is
        // handed on.
        return narrowToWide(file.string());
    }
    std::string read(const std::wstring& path) const
    {
        std::ifstream in(wideToNarrow(path), std::ios::binary);
        // Reads the whole file as bytes with no newline translation, so tests can compare it to
        // exact byte strings.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

} // namespace

TEST_F(SymbolListFileTest, ReadsOneNamePerLineUpToTheFirstEmptyLine)
{
    struct Case {
        const char* name;
        std::string content;
        Names names;
    };
    // longest sits exactly on the bound and tooLong is one character over it, so the bound is
    // shown to be inclusive.
    const std::string longest(maxSymbolNameLength, 'x');
    const std::string tooLong = longest + "x";
    // Every expected list is sorted and unique whatever the file order. The byte-order mark case
    // shows the mark is stripped, because the first name comes out as plain "z".
    const Case cases[] = {
        {"duplicates", "b\na\nb\n", {L"a", L"b"}},
        {"empty third line stops reading", "a\nb\n\nc\n", {L"a", L"b"}},
        {"no final line end", "a\nb", {L"a", L"b"}},
        {"CRLF line ends", "b\r\na\r\n", {L"a", L"b"}},
        {"a line of only CR is empty", "a\r\n\r\nc\r\n", {L"a"}},
        {"lone CR ends a line", "x\ry\r", {L"x", L"y"}},
        {"blanks are a name", "  \na\n", {L"  ", L"a"}},
        {"byte-order mark", "\xEF\xBB\xBFz\r\na\r\n", {L"a", L"z"}},
        {"UTF-8 names", "\xC3\xA9t\xC3\xA9\n\xE6\x9D\xB1\n", {L"\u00e9t\u00e9", L"\u6771"}},
        {"empty first line", "\na\n", {}},
        {"empty file", "", {}},
        {"the longest name", longest + "\nb\n", {L"b", narrowToWide(longest)}},
        {"a name over the bound is left out", "a\n" + tooLong + "\nb\n", {L"a", L"b"}},
    };
    for (const Case& c : cases) {
        SymbolRegistry registry;
        int signals = 0;
        registry.namesChanged_.connect([&] { ++signals; });
        // Loading still returns true when a name is dropped or reading stops early at an empty
        // line.
        EXPECT_TRUE(loadSymbolList(write(c.content), registry)) << c.name;
        EXPECT_EQ(registry.names(), c.names) << c.name;
        // Exactly one change signal per load, even for an empty file or one that adds no names.
        EXPECT_EQ(signals, 1) << c.name << ": the list's listeners refresh once per load";
    }
}

TEST_F(SymbolListFileTest, ANameOverTheBoundIsRefusedWithItsLine)
{
    SymbolRegistry registry;
    const std::wstring path = write("a\n" + std::string(5 << 20, 'n') + "\nb\n");
    std::vector<std::wstring> lines;
    // The same text must reach both the "RES" log and the notice capture.
    const auto told = noticedLines([&] { lines = loggedLines("RES", [&] { loadSymbolList(path, registry); }); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(told, lines) << "the window is not told";
    EXPECT_NE(lines[0].find(L"\"" + path + L"\" line 2: a symbol name of 5242880 characters is longer than "
                            L"maxSymbolNameLength (256)"),
              std::wstring::npos)
        << wideToNarrow(lines[0]);
    EXPECT_EQ(registry.names(), (Names{L"a", L"b"}));
}

TEST_F(SymbolListFileTest, LinesLeftUnreadAfterTheEmptyLineAreCounted)
{
    struct Case {
        const char* name;
        std::string content;
        std::string said; // after the quoted path; empty: no "RES" line
    };
    const Case cases[] = {
        {"a final line end", "a\nb\n", ""},
        {"a final empty line", "a\nb\n\n", ""},
        {"a final empty CRLF line", "a\r\nb\r\n\r\n", ""},
        {"empty lines to the end", "a\n\n\r\n\r\n\r", ""},
        {"two names after the empty line", "a\nb\n\nc\nd\n",
         "line 3 is empty and ends the list: 2 lines with text after it (from line 4 on) are left unread"},
        {"empty lines after it are not counted", "a\n\n\n\r\nc\n\nd\n\n",
         "line 2 is empty and ends the list: 2 lines with text after it (from line 5 on) are left unread"},
        {"CRLF line ends", "a\r\n\r\nc\r\n",
         "line 2 is empty and ends the list: 1 line with text after it (from line 3 on) is left unread"},
        {"a line of blanks is text", "a\n\n  \n",
         "line 2 is empty and ends the list: 1 line with text after it (from line 3 on) is left unread"},
        {"no final line end", "a\r\rb",
         "line 2 is empty and ends the list: 1 line with text after it (from line 3 on) is left unread"},
        {"an empty first line after a byte-order mark", "\xEF\xBB\xBF\nz\n",
         "line 1 is empty and ends the list: 1 line with text after it (from line 2 on) is left unread"},
    };
    for (const Case& c : cases) {
        SymbolRegistry registry;
        const std::wstring path = write(c.content);
        const std::vector<std::wstring> lines = loggedLines("RES", [&] { loadSymbolList(path, registry); });
        if (c.said.empty()) {
            // The first logged line is printed only when one exists, so an empty vector is never
            // indexed.
            EXPECT_TRUE(lines.empty()) << c.name << ": " << (lines.empty() ? "" : wideToNarrow(lines[0]));
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(L"NOT READ: \"" + path + L"\" " + narrowToWide(c.said)), std::wstring::npos)
            << c.name << ": " << wideToNarrow(lines[0]);
    }
}

TEST_F(SymbolListFileTest, LoadingAddsToTheNamesAlreadyKnown)
{
    SymbolRegistry registry;
    // A name already in the registry must survive a load and be merged with the file's names.
    registry.addName(L"m");
    loadSymbolList(write("z\na\n"), registry);
    EXPECT_EQ(registry.names(), (Names{L"a", L"m", L"z"}));
}

TEST_F(SymbolListFileTest, UnreadableFileIsReportedAndChangesNothing)
{
    const fs::path missing = dir_ / "missing.txt";
    // A missing file and a folder given as the path are both unreadable and get the same report.
    for (const fs::path& path : {missing, dir_}) {
        SymbolRegistry registry;
        registry.addName(L"kept");
        int signals = 0;
        registry.namesChanged_.connect([&] { ++signals; });
        testing::internal::CaptureStdout();
        EXPECT_FALSE(loadSymbolList(narrowToWide(path.string()), registry)) << path;
        // This report goes to standard output as the narrow path followed by " NOT FOUND", not to
        // the log.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), path.string() + " NOT FOUND\n");
        EXPECT_EQ(registry.names(), (Names{L"kept"}));
        EXPECT_EQ(signals, 0);
    }
}

TEST_F(SymbolListFileTest, WrittenFileReadsBackEqual)
{
    SymbolRegistry saved;
    for (const wchar_t* name : {L"b", L" ", L"a b", L"\u00e9t\u00e9", L"\u6771"})
        saved.addName(name);
    // The file name holds a UTF-8 character to exercise path conversion. The old content is longer
    // than the new list, so any leftover bytes would show up.
    const std::wstring path = write("old content that is longer than the new\n", "out \xE6\x9D\xB1.txt");
    ASSERT_TRUE(saveSymbolList(path, saved)); // replaces the old content whole

    SymbolRegistry loaded;
    ASSERT_TRUE(loadSymbolList(path, loaded));
    EXPECT_EQ(loaded.names(), saved.names());
    // A space sorts before letters, so " " comes first. Non-ASCII names are written as UTF-8, each
    // line ended by LF.
    EXPECT_EQ(read(path), " \na b\nb\n\xC3\xA9t\xC3\xA9\n\xE6\x9D\xB1\n");
}

TEST_F(SymbolListFileTest, NamesWithLineBreaksNeverReachTheFile)
{
    // Written raw, such a name would read back as other names.
    SymbolRegistry saved;
    for (const wchar_t* name : {L"a\nb", L"c\r", L"\r\nd", L"e"})
        saved.addName(name);
    // A name given a line break through an entry must also stay out of the file.
    SymbolEntry entry(L"", saved);
    entry.setName(L"f\ng");
    const std::wstring path = narrowToWide((dir_ / "out.txt").string());
    ASSERT_TRUE(saveSymbolList(path, saved));
    // Of all the names tried, only "e" reaches the file.
    EXPECT_EQ(read(path), "e\n");

    SymbolRegistry loaded;
    ASSERT_TRUE(loadSymbolList(path, loaded));
    // The loaded list is just "e", so this equality means the saved registry itself holds only
    // "e".
    EXPECT_EQ(loaded.names(), saved.names());
}

TEST_F(SymbolListFileTest, FailedWritesKeepThePreviousFileByteForByteAndSaySo)
{
    SymbolRegistry registry;
    // Two hundred names make the output far larger than the 512-byte limit, so that write fails
    // partway.
    for (int i = 0; i < 200; ++i)
        registry.addName(L"name-" + std::to_wstring(i));
    fs::create_directories(dir_ / "a-folder");
    struct Case {
        const char* name;
        fs::path path;
        rlim_t sizeLimit; // 0: none
        const char* reason;
    };
    const Case cases[] = {
        {"disk full while writing", dir_ / "list.txt", 512, "File too large"},
        {"missing folder", dir_ / "no-such-dir" / "out.txt", 0, "no such folder"},
        {"a folder at the name", dir_ / "a-folder", 0, "not a regular file"},
    };
    // The previous content is rewritten before each case, so each check compares against a known
    // 3000 bytes.
    const std::string previous(3000, 'p');
    for (const Case& c : cases) {
        write(previous, "list.txt");
        bool saved = true;
        const std::vector<std::wstring> lines = loggedLines("RES", [&] {
            // The limit is created inside the lambda and destroyed when it returns, so the checks
            // below run without it.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            saved = saveSymbolList(narrowToWide(c.path.string()), registry);
        });
        EXPECT_FALSE(saved) << c.name;
        // list.txt is checked in every case, even when the save targeted another path.
        EXPECT_EQ(read(narrowToWide((dir_ / "list.txt").string())), previous) << c.name;
        // A failed save must leave no temporary file next to the target.
        EXPECT_EQ(temporaryFilesBeside(c.path), std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(fs::is_directory(dir_ / "a-folder")) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find(L"SAVE FAILED"), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
        EXPECT_NE(lines[0].find(narrowToWide(c.reason)), std::wstring::npos) << c.name << ": " << wideToNarrow(lines[0]);
    }
    // The same list written where nothing stops it replaces the previous file whole.
    ASSERT_TRUE(saveSymbolList(narrowToWide((dir_ / "list.txt").string()), registry));
    // Reading the file back confirms the whole list replaced the previous content after the
    // earlier failures.
    SymbolRegistry back;
    ASSERT_TRUE(loadSymbolList(narrowToWide((dir_ / "list.txt").string()), back));
    EXPECT_EQ(back.names(), registry.names());
}

