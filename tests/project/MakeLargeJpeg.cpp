// Writes a large JPEG for the end-to-end tests and for measuring decodes,
// through libjpeg. By default a progressive one of side x side pixels, chroma
// at full resolution (4:4:4), written row by row: a smooth gradient in
// libjpeg's progression, a file of a few scans whose coefficients take about
// 6 bytes a pixel while it decodes. Or, by the third argument:
// - a number of scans: a blank picture arithmetic-coded in that many scans
//   of one coefficient each (testjpegs::singleCoefficientScans), a long
//   decode from a file of some kilobytes;
// - "dc": a progressive file of the DC coefficients alone, arithmetic-coded
//   from a few hundred bytes (testjpegs::sparseJpeg), smoothed as it decodes;
// - "dc-one": the same whose one scan names its first component alone (the
//   others' DC never comes, so it is not smoothed);
// - "sparse": the same sequential, every block decoded from zeros;
// - "sparse-one": the same whose one scan names its first component alone;
// - "photo": a detailed photo of side x 2/3 side, Huffman-coded baseline 4:2:0;
// - "progressive-photo": the same photo in libjpeg's progression.
// The sparse kinds ("dc", "dc-one", "sparse", "sparse-one") take a side of
// width x height ("2048x32768") too, and "cmyk" after them for four
// components.
// Usage: velmo_make_large_jpeg <path> <side>
//        [scans|dc|dc-one|sparse|sparse-one|photo|progressive-photo] [cmyk]
#include "tests/project/JpegTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

testjpegs::Bytes gradientOrScans(unsigned side, unsigned scans)
{
    const std::vector<jpeg_scan_info> script = testjpegs::singleCoefficientScans(scans);
    return testjpegs::compress(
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
}

testjpegs::Bytes photo(unsigned side, bool progressive)
{
    testjpegs::Picture picture;
    picture.width = side;
    picture.height = picture.detailedRows = side * 2 / 3;
    testjpegs::Coding coding;
    coding.arithmetic = false;
    coding.progressive = progressive;
    return testjpegs::writeJpeg(picture, coding);
}

} // namespace

int main(int argc, char** argv)
{
    char* rest = nullptr;
    const unsigned width = argc >= 3 ? static_cast<unsigned>(std::strtoul(argv[2], &rest, 10)) : 0;
    const unsigned height = rest && *rest == 'x' ? static_cast<unsigned>(std::strtoul(rest + 1, &rest, 10)) : width;
    const std::string kind = argc >= 4 ? argv[3] : "";
    const bool cmyk = argc == 5 && std::string(argv[4]) == "cmyk";
    const unsigned scans = static_cast<unsigned>(std::strtoul(kind.c_str(), nullptr, 10));
    const bool progressive = kind == "dc" || kind == "dc-one";
    const bool sparse = progressive || kind == "sparse" || kind == "sparse-one";
    const bool photos = kind == "photo" || kind == "progressive-photo";
    if (argc < 3 || argc > 5 || width == 0 || height == 0 || (rest && *rest) || (argc == 5 && !cmyk) ||
        (argc >= 4 && scans == 0 && !sparse && !photos) || ((width != height || cmyk) && !sparse) ||
        (sparse && (width > 65535 || height > 65535))) {
        std::fprintf(stderr,
                     "usage: %s <path> <side> [scans|dc|dc-one|sparse|sparse-one|photo|progressive-photo] [cmyk]\n",
                     argv[0]);
        return 2;
    }
    const int components = cmyk ? 4 : 3;
    const int named = kind == "dc-one" || kind == "sparse-one" ? 1 : components;
    const testjpegs::Bytes jpeg =
        sparse   ? testjpegs::sparseJpeg(std::uint16_t(width), std::uint16_t(height), components, named, progressive)
        : photos ? photo(width, kind == "progressive-photo")
                 : gradientOrScans(width, scans);
    std::FILE* file = std::fopen(argv[1], "wb");
    const bool written = file && std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
    return file && std::fclose(file) == 0 && written ? 0 : 1;
}
