// Writes a progressive JPEG of side x side pixels, chroma at full resolution
// (4:4:4), a smooth gradient, through libjpeg row by row: a file of many
// scans whose coefficients take about 6 bytes a pixel while it decodes.
// Usage: velmo_make_large_jpeg <path> <side>
#include "tests/project/JpegTestSupport.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const unsigned side = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 0;
    if (side == 0) {
        std::fprintf(stderr, "usage: %s <path> <side>\n", argv[0]);
        return 2;
    }
    const testjpegs::Bytes jpeg = testjpegs::compress(
        side, side, JCS_RGB, 3,
        [](jpeg_compress_struct& info) {
            for (int c = 0; c < info.num_components; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
            jpeg_simple_progression(&info);
        },
        [side](unsigned y, JSAMPLE* samples) {
            for (unsigned x = 0; x < side; ++x, samples += 3) {
                samples[0] = static_cast<JSAMPLE>(255u * x / side);
                samples[1] = static_cast<JSAMPLE>(255u * y / side);
                samples[2] = 128;
            }
        });
    std::FILE* file = std::fopen(argv[1], "wb");
    const bool written = file && std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
    return file && std::fclose(file) == 0 && written ? 0 : 1;
}
