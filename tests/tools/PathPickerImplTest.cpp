/*
 * Checks that a picker made while VELMO_PATHPICKER_SCRIPT names a file answers each prompt with
 * that file's next line. The path comes back unchanged, backslashes and non-ASCII bytes included,
 * and comes back empty for an empty line or a 1024-character one.
 */
#include "tools/PathPickerImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

TEST(PathPickerImplTest, GivesTheChosenPathAsItIsOrNothing)
{
    // One slash, 1020 letters, then a backslash and b: 1 + 1020 + 2 = 1023 characters, the longest
    // answer expected back whole.
    const std::string longPath = "/" + std::string(1020, 'a') + "\\b"; // 1023 characters
    struct Case {
        const char* name;
        std::string answer; // the scripted line
        std::string path;
    };
    const Case cases[] = {
        {"a backslash is part of a name, no separator", "/data/back\\slash.xml", "/data/back\\slash.xml"},
        {"cancel gives an empty path", "", ""},
        {"1023 characters come back whole", longPath, longPath},
        {"1024 characters do not fit", longPath + "c", ""},
        {"non-ASCII kept", "/tmp/\xE5\x9B\xB3\\x.png", "/tmp/\xE5\x9B\xB3\\x.png"},
    };
    // The process id keeps this script apart from other test processes sharing the temp folder.
    const std::string script = ::testing::TempDir() + "velmo-path-picker-" + std::to_string(::getpid());
    {
        // The inner block closes and flushes the file before the picker reads it; one line per
        // case, in case order.
        std::ofstream lines(script, std::ios::binary);
        for (const Case& c : cases)
            lines << c.answer << "\n";
    }
    ::setenv("VELMO_PATHPICKER_SCRIPT", script.c_str(), 1);
    const std::unique_ptr<PathPicker> picker(PathPicker::makeInstance());
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        const boost::filesystem::path chosen = picker->prompt(false, L"Project File", L"*.xml");
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(chosen.string(), c.path) << c.name;
    }
    ::unsetenv("VELMO_PATHPICKER_SCRIPT");
    std::remove(script.c_str());
}
