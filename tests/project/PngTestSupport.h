#pragma once

// PNGs that end where their pixel data begins: a decode's size and work are
// known by then, so tests of both need only a few bytes.

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace testpngs {

//! An 8-bit PNG of width x height in colour type (6: RGBA): its signature, its
//! header and the start of a data chunk that declares 256 bytes and holds none.
inline std::vector<std::uint8_t> startOnly(std::uint32_t width, std::uint32_t height, std::uint8_t type = 6)
{
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const auto put32 = [&png](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(std::uint8_t(value >> shift));
    };
    put32(width);
    put32(height);
    png.insert(png.end(), {8, type, 0, 0, 0});
    put32(std::uint32_t(crc32(0, png.data() + 12, 17)));
    png.insert(png.end(), {0, 0, 1, 0, 'I', 'D', 'A', 'T'});
    return png;
}

} // namespace testpngs
