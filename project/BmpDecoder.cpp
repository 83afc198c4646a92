// Our BMP reader. Every read is checked against the buffer: a header that
// claims more than the file holds, a palette larger than the bit depth
// allows, RLE deltas past the image are refused. The pixels of an RLE run or
// literal group past the end of its row are dropped, as other readers drop
// them (ImageMagick codes each row's padding too).
// Kinds: 1-, 4- and 8-bit palettes (plain, RLE8, RLE4), 16-bit (5-5-5 or bit
// fields), 24-bit, 32-bit (B, G, R, A as stored, or bit fields); rows bottom-up,
// or top-down for a negative height; OS/2 core headers with 3-byte palettes
// (their unsigned 16-bit sides always bottom-up).
// Palette and 16-bit images decode to RGB, 32-bit ones to BGRA.
#include "project/ImageDecoder.h"

#include <algorithm>
#include <array>

namespace images {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
    std::uint32_t u16(std::size_t offset) const { return data_[offset] | data_[offset + 1] << 8; }
    std::uint32_t u32(std::size_t offset) const { return u16(offset) | u16(offset + 2) << 16; }
    const std::uint8_t* at(std::size_t offset) const { return data_ + offset; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// One channel mask: its shift and the largest value under it.
struct Channel {
    unsigned shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t mask = 0)
    {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        max = mask;
    }
    bool contiguous() const { return (max & (max + 1)) == 0; }
    std::uint8_t operator()(std::uint32_t value, std::uint8_t absent) const
    {
        if (!max)
            return absent;
        return std::uint8_t((std::uint64_t((value >> shift) & max) * 255 + max / 2) / max);
    }
};

struct Header {
    std::uint32_t dataOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows top-down
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    bool haveMasks = false;
};

using Palette = std::array<std::array<std::uint8_t, 3>, 256>; // R, G, B

struct Job {
    Reader in;
    Header header;
    Palette palette{};
    Image* image;
    std::string* why;
    std::uint32_t width = 0, height = 0; // of the image, set before its pixels

    bool fail(const std::string& reason)
    {
        *why = reason;
        return false;
    }
    std::uint32_t rows() const { return height; }
    // Row y of the file (0 = first stored) as an image row.
    std::uint8_t* row(std::uint32_t y) const
    {
        const std::uint32_t top = header.height < 0 ? y : height - 1 - y;
        return image->pixels.data() + std::size_t(top) * width * bytesPerPixel(image->layout);
    }
    void putIndex(std::uint8_t* row, std::uint32_t x, unsigned index) const
    {
        const auto& colour = palette[index & 0xFF];
        std::copy(colour.begin(), colour.end(), row + x * 3);
    }

    bool readHeader();
    bool readPalette();
    bool holdsPlainRows() const;
    bool readPlain();
    bool readRle(bool paint);
};

bool Job::readHeader()
{
    if (!in.has(0, 18))
        return fail("its BMP header is cut short");
    header.dataOffset = in.u32(10);
    header.headerSize = in.u32(14);
    const std::uint32_t size = header.headerSize;
    if (size != 12 && size != 16 && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 &&
        size != 124)
        return fail("its BMP header has an unknown size (" + std::to_string(size) + ")");
    if (!in.has(14, size))
        return fail("its BMP header is cut short");
    if (size == 12) {
        header.width = in.u16(18);
        header.height = in.u16(20); // unsigned: always bottom-up
        header.bitCount = in.u16(24);
    } else {
        header.width = std::int32_t(in.u32(18));
        header.height = std::int32_t(in.u32(22));
        header.bitCount = in.u16(28);
        if (size >= 20)
            header.compression = in.u32(30);
        if (size >= 36)
            header.colorsUsed = in.u32(46);
        if (size >= 52) {
            header.masks = {in.u32(54), in.u32(58), in.u32(62), size >= 56 ? in.u32(66) : 0};
            header.haveMasks = true;
        }
    }
    if (header.compression == kBitFields || header.compression == kAlphaBitFields) {
        if (header.bitCount != 16 && header.bitCount != 32)
            return fail("its BMP bit fields need 16 or 32 bits a pixel");
        if (!header.haveMasks) {
            // The masks follow a 40-byte header.
            const std::size_t count = header.compression == kAlphaBitFields ? 4 : 3;
            if (!in.has(54, count * 4))
                return fail("its BMP bit fields are cut short");
            for (std::size_t i = 0; i < count; ++i)
                header.masks[i] = in.u32(54 + i * 4);
            header.haveMasks = true;
        }
        for (std::uint32_t mask : header.masks)
            if (!Channel(mask).contiguous())
                return fail("its BMP bit fields are not contiguous");
    } else if (header.compression == kRle8 ? header.bitCount != 8
               : header.compression == kRle4 ? header.bitCount != 4
               : header.compression != kRgb) {
        return fail("its BMP compression (" + std::to_string(header.compression) + ") is not supported");
    }
    switch (header.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        break;
    default:
        return fail("its BMP bit depth (" + std::to_string(header.bitCount) + ") is not supported");
    }
    return true;
}

bool Job::readPalette()
{
    if (header.bitCount > 8)
        return true;
    const std::uint32_t allowed = 1u << header.bitCount;
    const std::uint32_t count = header.colorsUsed ? header.colorsUsed : allowed;
    if (count > allowed)
        return fail("its BMP palette has " + std::to_string(count) + " colours, more than " +
                    std::to_string(allowed) + " allowed");
    const std::size_t entry = header.headerSize == 12 ? 3 : 4;
    const std::size_t start = 14 + std::size_t(header.headerSize);
    if (!in.has(start, count * entry) || start + count * entry > header.dataOffset)
        return fail("its BMP palette is cut short");
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* bgr = in.at(start + i * entry);
        palette[i] = {bgr[2], bgr[1], bgr[0]};
    }
    return true;
}

std::uint64_t plainStride(std::uint32_t width, std::uint32_t bitCount)
{
    return (std::uint64_t(width) * bitCount + 31) / 32 * 4;
}

// Whether the file holds every row its header declares (the last unpadded).
bool Job::holdsPlainRows() const
{
    const std::uint64_t lastRow = (std::uint64_t(width) * header.bitCount + 7) / 8;
    return in.has(header.dataOffset, plainStride(width, header.bitCount) * (rows() - 1) + lastRow);
}

bool Job::readPlain()
{
    const std::uint64_t stride = plainStride(width, header.bitCount);

    // Masks count only with bit-field compression (a V4 or V5 header carries
    // them for any); plain 16-bit pixels are 5-5-5.
    const bool fields = header.compression == kBitFields || header.compression == kAlphaBitFields;
    const Channel red(fields ? header.masks[0] : 0x7C00), green(fields ? header.masks[1] : 0x03E0),
        blue(fields ? header.masks[2] : 0x001F), alpha(fields ? header.masks[3] : 0);

    for (std::uint32_t y = 0; y < rows(); ++y) {
        const std::uint8_t* src = in.at(header.dataOffset + y * stride);
        std::uint8_t* out = row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            switch (header.bitCount) {
            case 1:
                putIndex(out, x, src[x / 8] >> (7 - x % 8) & 1);
                break;
            case 4:
                putIndex(out, x, src[x / 2] >> (x % 2 ? 0 : 4) & 0xF);
                break;
            case 8:
                putIndex(out, x, src[x]);
                break;
            case 16: {
                const std::uint32_t v = src[x * 2] | src[x * 2 + 1] << 8;
                out[x * 3] = red(v, 0);
                out[x * 3 + 1] = green(v, 0);
                out[x * 3 + 2] = blue(v, 0);
                break;
            }
            case 24:
                out[x * 3] = src[x * 3 + 2];
                out[x * 3 + 1] = src[x * 3 + 1];
                out[x * 3 + 2] = src[x * 3];
                break;
            case 32: {
                const std::uint8_t* p = src + x * 4;
                std::uint8_t* q = out + x * 4;
                if (!fields) {
                    std::copy(p, p + 4, q);
                    break;
                }
                const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
                q[0] = blue(v, 0);
                q[1] = green(v, 0);
                q[2] = red(v, 0);
                q[3] = alpha(v, 255);
                break;
            }
            }
        }
    }
    return true;
}

// RLE8 and RLE4: runs and literal groups of palette indices, with end of
// line, end of image and delta escapes. Pixels no code reaches keep index 0;
// a run or literal group ends its row's pixels where the row ends.
// Without paint, only walks the codes (no pixels needed): a few bytes may
// declare a huge image, so the data is checked whole before it is allocated.
bool Job::readRle(bool paint)
{
    const bool four = header.compression == kRle4;
    if (paint)
        for (std::uint32_t y = 0; y < rows(); ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                putIndex(row(y), x, 0);

    std::size_t at = header.dataOffset;
    std::uint32_t x = 0, y = 0;
    // x never passes width: runs stop there, deltas past it are refused.
    const auto inRow = [&](std::uint32_t count) { return std::min(count, width - x); };
    while (true) {
        if (y >= rows())
            return true; // every row is done; no end-of-image code needed
        if (!in.has(at, 2))
            return fail("its BMP run-length data is cut short");
        const std::uint32_t first = *in.at(at), second = *in.at(at + 1);
        at += 2;
        if (first > 0) {
            const std::uint32_t count = inRow(first);
            for (std::uint32_t i = 0; paint && i < count; ++i)
                putIndex(row(y), x + i, four ? (i % 2 ? second & 0xF : second >> 4) : second);
            x += count;
            continue;
        }
        switch (second) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of image
            return true;
        case 2: { // delta
            if (!in.has(at, 2))
                return fail("its BMP run-length data is cut short");
            const std::uint32_t dx = *in.at(at), dy = *in.at(at + 1);
            at += 2;
            if (x + dx > width || y + dy > rows() || (y + dy == rows() && x + dx > 0))
                return fail("a BMP delta goes past the image");
            x += dx;
            y += dy;
            break;
        }
        default: { // a literal group, padded to whole 16-bit words
            const std::size_t bytes = four ? (second + 1) / 2 : second;
            if (!in.has(at, bytes))
                return fail("its BMP run-length data is cut short");
            const std::uint8_t* literal = in.at(at);
            const std::uint32_t count = inRow(second);
            for (std::uint32_t i = 0; paint && i < count; ++i)
                putIndex(row(y), x + i, four ? (i % 2 ? literal[i / 2] & 0xF : literal[i / 2] >> 4) : literal[i]);
            x += count;
            at += (bytes + 1) & ~std::size_t(1);
            break;
        }
        }
    }
}

} // namespace

bool decodeBmp(const std::uint8_t* data, std::size_t size, Image& image, std::string& why, const Limits& limits)
{
    Job job{Reader(data, size), {}, {}, &image, &why};
    if (!job.in.has(0, 2) || data[0] != 'B' || data[1] != 'M')
        return job.fail("it is not a BMP file");
    if (!job.readHeader() || !job.readPalette())
        return false;
    const Header& h = job.header;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (rle && h.height < 0)
        return job.fail("its BMP run-length data cannot run top-down");
    const Layout layout = h.bitCount == 32 ? Layout::Bgra : Layout::Rgb;
    const std::int64_t height = h.height < 0 ? -h.height : h.height;
    why = checkSize(h.width, height, layout, limits);
    if (!why.empty())
        return false;
    if (h.dataOffset >= size)
        return job.fail("its BMP pixel data lies past the end of the file");
    // The data must be whole before the pixels are allocated.
    job.width = std::uint32_t(h.width);
    job.height = std::uint32_t(height);
    if (rle && !job.readRle(false))
        return false;
    if (!rle && !job.holdsPlainRows())
        return job.fail("its BMP file holds fewer pixels than its header claims");
    if (!allocate(image, h.width, height, layout, limits, why))
        return false;
    return rle ? job.readRle(true) : job.readPlain();
}

} // namespace images
