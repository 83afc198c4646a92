/*
 * Tests the conversions between narrow UTF-8 text and wide strings: valid text round-trips in both
 * directions, and malformed input on either side becomes the replacement character instead of
 * failing.
 */
#include "app/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextConversion, RoundTrips)
{
    struct Case {
        const char* name;
        std::string narrow;
        std::wstring wide;
    };
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII", "C:/velmo/project 1.vlm", L"C:/velmo/project 1.vlm"},
        {"Japanese", "\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB8\xE3\x82\xA7\xE3\x82\xAF\xE3\x83\x88.\xE4\xBF\x9D\xE5\xAD\x98",
         L"\u30D7\u30ED\u30B8\u30A7\u30AF\u30C8.\u4FDD\u5B58"},
        {"four-byte character", "a\xF0\x9F\x98\x80z", L"a\U0001F600z"},
        {"two-byte character", "caf\xC3\xA9", L"caf\u00E9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrowToWide(c.narrow), c.wide) << c.name;
        EXPECT_EQ(wideToNarrow(c.wide), c.narrow) << c.name;
        EXPECT_EQ(wideToNarrow(narrowToWide(c.narrow)), c.narrow) << c.name;
    }
}

TEST(TextConversion, InvalidInputBecomesReplacementCharacter)
{
    struct Case {
        const char* name;
        std::string narrow;
        std::wstring wide;
    };
    const Case narrowCases[] = {
        {"invalid byte", "a\xFF" "b", L"a\uFFFD" "b"},
        {"lone continuation byte", "\x80", L"\uFFFD"},
        {"sequence cut short at the end", "a\xE3\x83", L"a\uFFFD"},
        {"sequence cut short by ASCII", "\xE3" "a", L"\uFFFD" "a"},
        {"overlong slash", "\xC0\xAF", L"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", L"\uFFFD"},
    };
    for (const Case& c : narrowCases)
        EXPECT_EQ(narrowToWide(c.narrow), c.wide) << c.name;

    // On the wide side, a lone surrogate and a value past the Unicode maximum of 0x10FFFF each
    // give the replacement character in narrow form.
    std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(wideToNarrow(surrogate), "\xEF\xBF\xBD");
    std::wstring beyondUnicode(1, static_cast<wchar_t>(0x110000));
    EXPECT_EQ(wideToNarrow(beyondUnicode), "\xEF\xBF\xBD");
}
