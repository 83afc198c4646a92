// libFuzzer target: any bytes to one image decoder (chosen at build time by
// VELMO_FUZZ_FORMAT). It must refuse or decode them without reading outside
// the input; a decoded image must have exactly the pixels its size says.
#include "project/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool decode(images::Format format, const std::uint8_t* data, std::size_t size, images::Image& image,
            std::string& why)
{
    // Smaller than Velmo's own limits, so each run stays quick.
    images::Limits limits;
    limits.maxSide = 8192;
    limits.maxPixelBytes = 64u << 20;
    switch (format) {
    case images::Format::Png:
        return images::decodePng(data, size, image, why, limits);
    case images::Format::Jpeg:
        return images::decodeJpeg(data, size, image, why, limits);
    default:
        return images::decodeBmp(data, size, image, why, limits);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    images::Image image;
    std::string why;
    if (!decode(VELMO_FUZZ_FORMAT, data, size, image, why)) {
        if (why.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (image.pixels.size() != std::size_t(image.width) * image.height * images::bytesPerPixel(image.layout))
        std::abort();
    return 0;
}
