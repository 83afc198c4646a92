/*
 * Converts between UTF-8 and wide text one code point at a time, with every invalid sequence
 * becoming U+FFFD. Each code point maps to exactly one wchar_t.
 */
#pragma once

// UTF-8 <-> wide text, the stand-in for the system code page. Header-only so
// that jotter and Velmo convert the same way. Invalid input becomes U+FFFD.

#include <string>

namespace platform {

// Picks 1 to 4 bytes by range; U+00E9 gives 0xC3 0xA9 (233>>6 = 3 and 233&0x3F = 0x29). Callers
// pass only values up to 0x10FFFF that are not surrogates.
inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

//! Decodes one character at text[i], advancing i; U+FFFD for a bad sequence.
inline char32_t decodeUtf8(const std::string& text, std::size_t& i)
{
    // The caller guarantees i < text.size().
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // The lead byte fixes the number of continuation bytes and the payload bits. minimum catches
    // overlong forms: 0xC0 0x80 decodes to 0, below 0x80, so it gives U+FFFD.
    if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; minimum = 0x10000; }
    else return U'\uFFFD';
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size())
            return U'\uFFFD';
        const unsigned char next = static_cast<unsigned char>(text[i]);
        // i is not advanced past a byte that is not a continuation, so that byte is decoded again
        // as the next lead.
        if ((next & 0xC0) != 0x80)
            return U'\uFFFD';
        c = (c << 6) | (next & 0x3F);
        ++i;
    }
    // Rejects overlong forms, values beyond U+10FFFF and UTF-16 surrogate code points.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return U'\uFFFD';
    return c;
}

inline std::wstring utf8ToWide(const std::string& text)
{
    std::wstring out;
    // One wide character per byte is the upper bound.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(decodeUtf8(text, i));
    return out;
}

inline std::string wideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        // Each wchar_t is taken as a whole code point, so the two halves of a surrogate pair each
        // become U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = U'\uFFFD';
        appendUtf8(out, c);
    }
    return out;
}

} // namespace platform
