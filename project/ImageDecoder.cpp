/*
 * Picks a decoder by the data's first bytes and gives the decoders shared size checks and pixel
 * storage. A decoder calls startImage (directly or through allocate) once the header gives the
 * size, so the dimensions are checked and limits.started is told before any pixel memory exists.
 * It then calls growToRow for each row it reaches, and storage grows only as far as the data
 * actually goes.
 */
#include "project/ImageDecoder.h"

#include <cstring>
#include <new>

namespace images {

Format sniffFormat(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0)
        return Format::Png;
    // What follows the start marker is libjpeg's to judge.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        return Format::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M')
        return Format::Bmp;
    return Format::Unknown;
}

std::string checkSize(std::int64_t width, std::int64_t height, Layout layout, const Limits& limits)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Sides below one are refused first, so with the maxSide test below, each side accepted is
    // 1..maxSide and fits the uint32_t fields.
    if (width <= 0 || height <= 0)
        return "it has no pixels (" + size + ")";
    if (width > limits.maxSide || height > limits.maxSide)
        return "it is too large (" + size + ", at most " + std::to_string(limits.maxSide) + " pixels a side)";
    // Both sides fit in 32 bits, so the product cannot overflow 64.
    if (pixelBytes(std::uint64_t(width), std::uint64_t(height), layout) > limits.maxPixelBytes)
        return "it is too large (" + size + ", more than " + std::to_string(limits.maxPixelBytes >> 20) +
               " MiB of pixels)";
    return {};
}

bool startImage(Image& image, std::int64_t width, std::int64_t height, Layout layout, const Limits& limits,
                std::string& why, std::uint64_t formatWork)
{
    why = checkSize(width, height, layout, limits);
    if (!why.empty())
        return false;
    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.layout = layout;
    // Dropping any earlier buffer, not just clearing it, leaves growToRow as the only source of
    // storage for the new image.
    image.pixels.clear();
    image.pixels.shrink_to_fit();
    if (limits.started)
        limits.started({image.width, image.height, layout,
                        pixelBytes(image.width, image.height, layout) * pixelByteWork + formatWork});
    return true;
}

std::uint8_t* growToRow(Image& image, std::uint32_t y, std::string& why)
{
    const std::size_t stride = std::size_t(image.width) * bytesPerPixel(image.layout);
    const std::size_t needed = (std::size_t(y) + 1) * stride;
    if (needed > image.pixels.size()) {
        // Capacities run full / 2^k, so each step at least doubles and the
        // last one (to full) starts from at most half: copying stays below
        // the image's size and a complete image ends with no spare capacity.
        constexpr std::size_t kSmallest = 1u << 20;
        if (needed > image.pixels.capacity()) {
            std::size_t capacity = stride * image.height;
            // Example: stride 3000, height 1000, row 0 needed: full 3,000,000 halves once to
            // 1,500,000; the next half, 750,000, is under kSmallest, so halving stops.
            while (capacity / 2 >= needed && capacity / 2 >= kSmallest)
                capacity /= 2;
            try {
                image.pixels.reserve(capacity);
            } catch (const std::bad_alloc&) {
                why = "there is not enough memory for its pixels";
                return nullptr;
            }
        }
        // New bytes are zero, so rows a truncated file never reaches stay black.
        image.pixels.resize(needed, 0);
    }
    // Reserving can move the buffer, so a row pointer from an earlier call must not be kept.
    return image.pixels.data() + std::size_t(y) * stride;
}

bool allocate(Image& image, std::int64_t width, std::int64_t height, Layout layout, const Limits& limits,
              std::string& why)
{
    // Short-circuiting skips growToRow on refusal; once accepted, height is at least 1, so height
    // - 1 cannot wrap.
    return startImage(image, width, height, layout, limits, why) && growToRow(image, image.height - 1, why);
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
