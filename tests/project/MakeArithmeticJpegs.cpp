// Writes arithmetic-coded JPEGs into the folder given, as seeds of the JPEG
// fuzzer and files of the end-to-end tests: whole ones in each coding, and
// ones cut short (with an end marker after or without) or claiming more pixels
// than their data holds.
// Usage: velmo_make_arithmetic_jpegs <folder>
#include "tests/project/JpegTestSupport.h"

#include <cstdio>
#include <string>

namespace {

bool save(const std::string& path, const testjpegs::Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace testjpegs;
    const std::string folder = std::string(argv[1]) + "/";
    Picture picture;
    picture.width = 96;
    picture.height = 72;
    picture.detailedRows = 56;
    Coding sequential, progressive, restarts, grey;
    progressive.progressive = true;
    restarts.restartRows = 1;
    grey.grey = true;
    const Bytes whole = writeJpeg(picture, sequential);
    const Bytes layered = writeJpeg(picture, progressive);
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"arithmetic.jpg", whole},
        {"arithmetic-progressive.jpg", layered},
        {"arithmetic-restarts.jpg", writeJpeg(picture, restarts)},
        {"arithmetic-grey.jpg", writeJpeg(picture, grey)},
        // Cut short before an end marker: they load, the rest from zeros.
        {"arithmetic-cut.jpg", cutWithEnd(whole, whole.size() / 2)},
        {"arithmetic-progressive-cut.jpg", cutWithEnd(layered, layered.size() / 2)},
        // Cut short, no end marker after: damaged.
        {"arithmetic-cut-without-end.jpg", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))},
        // Decoding past its data, kept small enough to stay quick.
        {"arithmetic-claiming-more.jpg", withFrameSize(whole, 512, 512)},
    };
    for (const auto& seed : seeds)
        if (!save(folder + seed.name, seed.bytes)) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), seed.name);
            return 1;
        }
    return 0;
}
