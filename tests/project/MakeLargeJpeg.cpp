// Writes a progressive JPEG of side x side pixels, chroma at full resolution
// (4:4:4), through libjpeg row by row: by default a smooth gradient in
// libjpeg's progression, a file of a few scans whose coefficients take about
// 6 bytes a pixel while it decodes; with scans, a blank picture arithmetic-coded
// in that many scans of one coefficient each (testjpegs::singleCoefficientScans),
// a long decode from a file of some kilobytes.
// Usage: velmo_make_large_jpeg <path> <side> [scans]
#include "tests/project/JpegTestSupport.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const unsigned side = argc == 3 || argc == 4 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 0;
    const unsigned scans = argc == 4 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 0;
    if (side == 0 || (argc == 4 && scans == 0)) {
        std::fprintf(stderr, "usage: %s <path> <side> [scans]\n", argv[0]);
        return 2;
    }
    const std::vector<jpeg_scan_info> script = testjpegs::singleCoefficientScans(scans);
    const testjpegs::Bytes jpeg = testjpegs::compress(
        side, side, JCS_RGB, 3,
        [&script, scans](jpeg_compress_struct& info) {
            for (int c = 0; c < info.num_components; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
            if (scans == 0) {
                jpeg_simple_progression(&info);
                return;
            }
            info.arith_code = TRUE;
            info.scan_info = script.data();
            info.num_scans = static_cast<int>(script.size());
        },
        [side, scans](unsigned y, JSAMPLE* samples) {
            for (unsigned x = 0; x < side; ++x, samples += 3) {
                samples[0] = static_cast<JSAMPLE>(scans ? 128 : 255u * x / side);
                samples[1] = static_cast<JSAMPLE>(scans ? 128 : 255u * y / side);
                samples[2] = 128;
            }
        });
    std::FILE* file = std::fopen(argv[1], "wb");
    const bool written = file && std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
    return file && std::fclose(file) == 0 && written ? 0 : 1;
}
