/*
 * Tests the open and save path prompts. These write a chosen path into the caller's wide buffer
 * and return 1 for a choice, 0 for cancel and -1 when the buffer has no room. Answers come from a
 * script file named by VELMO_PATHPICKER_SCRIPT, one line per request, or else from a dialog
 * program found on PATH while a display is set; each request is reported on standard error.
 * Helpers set environment variables and standard input for one scope, and each test gets a fresh
 * temporary folder for its fake dialog programs and their records.
 */
#include "pathpicker/PathPrompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

//! Sets (or, with nothing, unsets) environment variables for one scope.
class ScopedEnvironment {
public:
    // Records each variable's earlier value, or none when it was unset, before setting it, so the
    // destructor can put back exactly what was there.
    ScopedEnvironment(std::map<std::string, std::optional<std::string>> values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            set(name, value);
    }

private:
    // An empty optional unsets the variable; any value overwrites it.
    static void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

//! Standard input read from /dev/null (never a terminal) for one scope.
class NoTerminalInput {
public:
    // The original standard input is duplicated first so it survives the dup2 and the destructor
    // can restore it and close the copy.
    NoTerminalInput() : saved_(::dup(STDIN_FILENO))
    {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    ~NoTerminalInput()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

struct Answer {
    int result;
    std::wstring path;
    bool allZero; // the whole buffer, when nothing was chosen
};

// The buffer is prefilled with x so written slots can be told from untouched ones. allZero holds
// only when every slot, not just the first, was zeroed. The path is read up to the first zero, or
// the whole buffer if there is none.
Answer ask(bool open, const wchar_t* description, const wchar_t* pattern, int capacity = 1024)
{
    std::vector<wchar_t> buffer(static_cast<std::size_t>(capacity), L'x');
    const int result = open ? OpenFilePathPrompt(buffer.data(), capacity, description, pattern)
                            : SaveFilePathPrompt(buffer.data(), capacity, description, pattern);
    bool allZero = true;
    for (wchar_t c : buffer)
        allZero = allZero && c == L'\0';
    const auto end = std::find(buffer.begin(), buffer.end(), L'\0');
    return {result, std::wstring(buffer.begin(), end), allZero};
}

class PathPromptTest : public ::testing::Test {
protected:
    // The folder name carries the test name and the process id so concurrent runs do not share it,
    // and anything left over from an earlier run is removed first.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               (std::string("velmo-pathpicker-") + info->name() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path writeFile(const std::string& name, const std::string& content, bool executable = false)
    {
        const fs::path file = dir_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        // owner_all replaces all permissions so the owner can run the fake dialog script.
        if (executable)
            fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
        return file;
    }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

} // namespace

// Each request takes one script line in order. An empty line cancels, a CRLF ending is stripped,
// and UTF-8 is decoded. longPath is 1023 characters, which fits a 1024 buffer with its zero; one
// more character does not and gives cancel. Once the lines run out, every request cancels.
TEST_F(PathPromptTest, ScriptedAnswersComeInOrderAndEachRequestIsReported)
{
    const std::string longPath = "/" + std::string(1022, 'a');
    const fs::path script = writeFile("answers", "/data/a.xml\n\n/data/b c.txt\r\n/tmp/\xE5\x9B\xB3.png\n" +
                                                     longPath + "\n" + longPath + "b\n");
    const ScopedEnvironment env({{"VELMO_PATHPICKER_SCRIPT", script.string()}});
    struct Case {
        const char* name;
        bool open;
        const wchar_t* description;
        const wchar_t* pattern;
        int result;
        std::wstring path;
        const char* request;
    };
    const std::wstring longWide(longPath.begin(), longPath.end());
    const Case cases[] = {
        {"first line", true, L"Project File", L"*.xml", 1, L"/data/a.xml",
         "pathpicker: open Project File (*.xml) -> /data/a.xml\n"},
        {"empty line cancels", false, L"Report File", L"*.txt", 0, L"",
         "pathpicker: save Report File (*.txt) -> cancel\n"},
        {"CRLF line end", false, L"Symbol List File", L"*.txt", 1, L"/data/b c.txt",
         "pathpicker: save Symbol List File (*.txt) -> /data/b c.txt\n"},
        {"UTF-8 answer", true, L"Image File", L"*.jpg;*.png;*.bmp", 1, L"/tmp/\u56F3.png",
         "pathpicker: open Image File (*.jpg;*.png;*.bmp) -> /tmp/\xE5\x9B\xB3.png\n"},
        {"1023 characters fit", true, L"Project File", L"*.xml", 1, longWide, nullptr},
        {"1024 characters do not", true, L"Project File", L"*.xml", 0, L"", nullptr},
        {"end of file cancels", true, L"Project File", L"*.xml", 0, L"",
         "pathpicker: open Project File (*.xml) -> cancel\n"},
        {"and keeps cancelling", false, L"Captured Image", L"*.png", 0, L"",
         "pathpicker: save Captured Image (*.png) -> cancel\n"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const Answer answer = ask(c.open, c.description, c.pattern);
        const std::string reported = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.result, c.result) << c.name;
        EXPECT_EQ(answer.path, c.path) << c.name;
        // The whole buffer is zeroed exactly when nothing was chosen.
        EXPECT_EQ(answer.allZero, c.path.empty()) << c.name;
        // The report is not checked for the two long answers.
        if (c.request) {
            EXPECT_EQ(reported, c.request) << c.name;
        }
    }
}

TEST_F(PathPromptTest, AnswersMustFitTheBufferWithItsZero)
{
    struct Case {
        const char* name;
        int capacity;
        int result;
        std::wstring path;
    };
    // /abcde is six characters, so it needs seven slots with its zero. Capacity 6 yields 0 and an
    // empty buffer rather than a cut path, and capacity 0 yields -1.
    const Case cases[] = {
        {"room to spare", 8, 1, L"/abcde"},
        {"exactly fits with the zero", 7, 1, L"/abcde"},
        {"one short: empty, not cut", 6, 0, L""},
        {"no room at all", 0, -1, L""},
    };
    for (const Case& c : cases) {
        // Each case gets its own script file because reading consumes the answers.
        const fs::path script = writeFile(std::string("fit-") + c.name, "/abcde\n");
        const ScopedEnvironment env({{"VELMO_PATHPICKER_SCRIPT", script.string()}});
        ::testing::internal::CaptureStderr();
        // One slot beyond the capacity stays x unless the prompt wrote past its limit.
        std::vector<wchar_t> buffer(static_cast<std::size_t>(c.capacity) + 1, L'x');
        const int result = OpenFilePathPrompt(buffer.data(), c.capacity, L"Project File", L"*.xml");
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result) << c.name;
        if (c.capacity > 0) {
            EXPECT_EQ(std::wstring(buffer.data()), c.path) << c.name;
        }
        EXPECT_EQ(buffer.back(), L'x') << c.name << ": written past the capacity";
    }
}

// With no script, the prompt runs whichever fake dialog is alone on PATH while a display is set.
// The fake writes each argument, NUL-terminated, to a record file, prints ANSWER and exits with
// STATUS.
TEST_F(PathPromptTest, DialogProgramGetsEveryTextAsOneArgumentWithoutAShell)
{
    // The fake dialog records its arguments (NUL-separated) and prints its answer.
    const fs::path record = dir_ / "arguments";
    const fs::path bin = dir_ / "bin";
    const std::string recorder = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record.string() +
                                 "'\nprintf '%s\\n' \"$ANSWER\"\nexit \"${STATUS:-0}\"\n";
    struct Case {
        const char* name;
        const char* program;
        bool open;
        std::wstring description;
        std::wstring pattern;
        const char* status;
        std::wstring path;
        std::vector<std::string> arguments;
    };
    // The texts hold quotes, command substitution, backticks and a pipe. If any shell interpreted
    // them, touch would create the file that is checked for below.
    const std::string tricky = "My \"odd\" 'file'; $(touch " + (dir_ / "pwned").string() + ") `id` | x";
    const std::wstring trickyWide(tricky.begin(), tricky.end());
    // zenity gets the description with the patterns joined by spaces, plus an All files filter; a
    // save also asks to confirm overwriting. kdialog gets pattern|description. A nonzero status
    // with an empty answer counts as cancel.
    const Case cases[] = {
        {"zenity open", "zenity", true, L"Project File", L"*.xml", "0", L"/chosen/a.xml",
         {"--file-selection", "--title", "Open Project File", "--file-filter", "Project File | *.xml",
          "--file-filter", "All files | *"}},
        {"zenity save, several patterns", "zenity", false, L"Image File", L"*.jpg;*.png", "0", L"/chosen/a.png",
         {"--file-selection", "--title", "Save Image File", "--file-filter", "Image File | *.jpg *.png",
          "--file-filter", "All files | *", "--save", "--confirm-overwrite"}},
        {"zenity, texts a shell would expand", "zenity", true, trickyWide, L"*.a;$(reboot);'*.b'", "0",
         L"/chosen/$(x).xml",
         {"--file-selection", "--title", "Open " + tricky, "--file-filter", tricky + " | *.a $(reboot) '*.b'",
          "--file-filter", "All files | *"}},
        {"zenity cancelled", "zenity", true, L"Project File", L"*.xml", "1", L"",
         {"--file-selection", "--title", "Open Project File", "--file-filter", "Project File | *.xml",
          "--file-filter", "All files | *"}},
        {"kdialog when no zenity", "kdialog", false, trickyWide, L"*.txt", "0", L"/chosen/r.txt",
         {"--title", "Save " + tricky, "--getsavefilename", ".", "*.txt|" + tricky}},
    };
    for (const Case& c : cases) {
        fs::remove_all(bin);
        fs::remove(record);
        writeFile(std::string("bin/") + c.program, recorder, true);
        const std::string answer(c.path.begin(), c.path.end());
        const ScopedEnvironment env({{"VELMO_PATHPICKER_SCRIPT", std::nullopt},
                                     {"PATH", bin.string()},
                                     {"DISPLAY", ":99"},
                                     {"ANSWER", answer},
                                     {"STATUS", std::string(c.status)}});
        const Answer chosen = ask(c.open, c.description.c_str(), c.pattern.c_str());
        EXPECT_EQ(chosen.path, c.path) << c.name;
        EXPECT_EQ(chosen.result, c.path.empty() ? 0 : 1) << c.name;

        std::vector<std::string> arguments;
        const std::string recorded = read(record);
        // Splits the record at each NUL; text after the last separator is not taken as an
        // argument.
        for (std::size_t start = 0, end; (end = recorded.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(recorded.substr(start, end - start));
        EXPECT_EQ(arguments, c.arguments) << c.name;
        EXPECT_FALSE(fs::exists(dir_ / "pwned")) << c.name << ": a shell ran the text";
    }
}

TEST_F(PathPromptTest, WithoutAnyWayToAskTheAnswerIsCancel)
{
    // The zenity in bin would answer /should/not/be/used, so any answer at all would mean it ran.
    fs::create_directories(dir_ / "empty-bin");
    writeFile("bin/zenity", "#!/bin/sh\necho /should/not/be/used\n", true);
    struct Case {
        const char* name;
        std::string path;
        std::optional<std::string> display;
    };
    // Neither case leaves a way to ask. The first has no dialog program and no terminal; the
    // second has zenity but neither DISPLAY nor WAYLAND_DISPLAY.
    const Case cases[] = {
        {"no dialog program, no terminal", (dir_ / "empty-bin").string(), ":99"},
        {"dialog program but no display", (dir_ / "bin").string(), std::nullopt},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment env({{"VELMO_PATHPICKER_SCRIPT", std::nullopt},
                                     {"PATH", c.path},
                                     {"DISPLAY", c.display},
                                     {"WAYLAND_DISPLAY", std::nullopt}});
        const NoTerminalInput input;
        const Answer answer = ask(false, L"Project File", L"*.xml");
        EXPECT_EQ(answer.result, 0) << c.name;
        EXPECT_TRUE(answer.allZero) << c.name;
    }
}

TEST_F(PathPromptTest, OnlyTheNameTheUserChoseComesBack)
{
    // The fake dialog prints the exact bytes of a file and notes that it ran.
    const fs::path printed = dir_ / "printed";
    const fs::path ran = dir_ / "ran";
    // The fake dialog creates the ran file and then prints exactly the bytes of printed.
    const std::string fake = "#!/bin/sh\n: > '" + ran.string() + "'\nexec /bin/cat '" + printed.string() + "'\n";
    for (const char* name : {"bin/zenity", "relbin/zenity", "zenity"})
        writeFile(name, fake, true);
    const std::string absoluteBin = (dir_ / "bin").string();
    const std::string longName = "/" + std::string(70000, 'a');
    struct Case {
        const char* name;
        std::string path; // PATH
        std::string output;
        int capacity;
        bool runs;
        std::wstring chosen;
    };
    // Only the single final line break is stripped. PATH entries that are relative or name the
    // current folder are never searched, even though a zenity sits there. A reply with an inner
    // line break, carriage return or zero byte is refused as nothing chosen, as are bytes that are
    // not UTF-8 and a 70001-character name even when the buffer has room.
    const Case cases[] = {
        {"absolute entry, one line", absoluteBin, "maps/a.xml\n", 1024, true, L"maps/a.xml"},
        {"only the final line break goes", absoluteBin, "maps/a.xml\n\n", 1024, true, L""},
        {"current folder", ".", "maps/a.xml\n", 1024, false, L""},
        {"relative entry", "relbin", "maps/a.xml\n", 1024, false, L""},
        {"dotted relative entry", "./relbin:/nonexistent", "maps/a.xml\n", 1024, false, L""},
        {"two lines", absoluteBin, "maps/a\nb.xml\n", 1024, true, L""},
        {"carriage return inside", absoluteBin, "maps/a\rb.xml\n", 1024, true, L""},
        {"zero byte inside", absoluteBin, std::string("maps/a\0b.xml\n", 13), 1024, true, L""},
        {"Latin-1 bytes", absoluteBin, "maps/caf\xE9.xml\n", 1024, true, L""},
        {"UTF-8 kept", absoluteBin, "maps/caf\xC3\xA9.xml\n", 1024, true, L"maps/caf\u00E9.xml"},
        {"longer than any dialog answer, big buffer", absoluteBin, longName + "\n", 100000, true, L""},
    };
    const fs::path home = fs::current_path();
    // Working inside dir_ puts zenity and relbin/zenity within reach of the relative PATH entries.
    fs::current_path(dir_);
    for (const Case& c : cases) {
        fs::remove(ran);
        std::ofstream(printed, std::ios::binary) << c.output;
        const ScopedEnvironment env({{"VELMO_PATHPICKER_SCRIPT", std::nullopt},
                                     {"PATH", c.path},
                                     {"DISPLAY", ":99"}});
        const NoTerminalInput input;
        ::testing::internal::CaptureStderr();
        const Answer answer = ask(false, L"Project File", L"*.xml", c.capacity);
        const std::string reported = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::exists(ran), c.runs) << c.name;
        EXPECT_EQ(answer.path, c.chosen) << c.name;
        EXPECT_EQ(answer.result, c.chosen.empty() ? 0 : 1) << c.name;
        EXPECT_EQ(answer.allZero, c.chosen.empty()) << c.name;
        // When the dialog ran but its reply was refused, the report must give nothing chosen as
        // the reason.
        if (c.runs && c.chosen.empty()) {
            EXPECT_NE(reported.find("nothing chosen"), std::string::npos) << c.name << ": no reason given";
        }
    }
    // The working folder is put back so later tests are unaffected.
    fs::current_path(home);
}

TEST_F(PathPromptTest, ScriptedAnswersThatAreNotUtf8AreRefused)
{
    // The first line is Latin-1 and the second is the same name in UTF-8.
    const fs::path script = writeFile("answers", "maps/caf\xE9.xml\nmaps/caf\xC3\xA9.xml\n");
    const ScopedEnvironment env({{"VELMO_PATHPICKER_SCRIPT", script.string()}});
    struct Case {
        const char* name;
        int result;
        std::wstring path;
    };
    const Case cases[] = {
        {"Latin-1 bytes: cancel, not a replaced character", 0, L""},
        {"the same name in UTF-8", 1, L"maps/caf\u00E9.xml"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const Answer answer = ask(true, L"Project File", L"*.xml");
        const std::string reported = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.result, c.result) << c.name;
        EXPECT_EQ(answer.path, c.path) << c.name;
        // The not valid UTF-8 report appears exactly for the refused line.
        EXPECT_EQ(reported.find("not valid UTF-8") != std::string::npos, c.result == 0) << c.name << ": " << reported;
    }
}
