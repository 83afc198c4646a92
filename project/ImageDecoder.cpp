#include "project/ImageDecoder.h"

#include <cstring>
#include <new>

namespace images {

Format sniffFormat(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0)
        return Format::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return Format::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return Format::Bmp;
    return Format::Unknown;
}

std::string checkSize(std::int64_t width, std::int64_t height, Layout layout, const Limits& limits)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0)
        return "it has no pixels (" + size + ")";
    if (width > limits.maxSide || height > limits.maxSide)
        return "it is too large (" + size + ", at most " + std::to_string(limits.maxSide) + " pixels a side)";
    // Both sides fit in 32 bits, so the product cannot overflow 64.
    if (std::uint64_t(width) * std::uint64_t(height) * bytesPerPixel(layout) > limits.maxPixelBytes)
        return "it is too large (" + size + ", more than " + std::to_string(limits.maxPixelBytes >> 20) +
               " MiB of pixels)";
    return {};
}

bool allocate(Image& image, std::int64_t width, std::int64_t height, Layout layout, const Limits& limits,
              std::string& why)
{
    why = checkSize(width, height, layout, limits);
    if (!why.empty())
        return false;
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * bytesPerPixel(layout);
    try {
        image.pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        why = "there is not enough memory for its pixels";
        return false;
    }
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.layout = layout;
    return true;
}

bool decodeImage(const std::uint8_t* data, std::size_t size, Image& image, std::string& why, const Limits& limits)
{
    switch (sniffFormat(data, size)) {
    case Format::Png:
        return decodePng(data, size, image, why, limits);
    case Format::Jpeg:
        return decodeJpeg(data, size, image, why, limits);
    case Format::Bmp:
        return decodeBmp(data, size, image, why, limits);
    case Format::Unknown:
        break;
    }
    why = "it is not a PNG, JPEG or BMP image";
    return false;
}

} // namespace images
