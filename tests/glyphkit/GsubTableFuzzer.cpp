// libFuzzer target: any bytes as a GSUB table. The reader must refuse or
// parse them without reading outside, and answer substitutions quickly.
#include "glyphkit/GsubTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    glyphkit::GsubTable table;
    if (!table.load(data, size))
        return 0;
    std::uint32_t out = 0;
    for (std::uint32_t glyph : {0u, 1u, 0xFFFFu, 0x10000u})
        table.substitute(glyph, out);
    // Glyph ids taken from the input itself hit its coverages.
    for (std::size_t i = 0; i + 1 < size && i < 128; i += 2)
        table.substitute(std::uint32_t(data[i] << 8 | data[i + 1]), out);
    return 0;
}
