#include "project/ImageDecoder.h"

#include "platform/NullDevice.h"
#include "tests/project/JpegTestSupport.h"
#include "tests/project/PngTestSupport.h"

#include <IImage.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IFileSystem.h>

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio> // before jpeglib.h
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte header; data is the pixel data as stored.
struct Bmp {
    std::int32_t width = 5;
    std::int32_t height = 3;
    std::uint32_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint32_t> masks;   // after the header
    Bytes data;

    Bytes bytes() const
    {
        Bytes b(54 + masks.size() * 4 + palette.size() * 4);
        b[0] = 'B';
        b[1] = 'M';
        put32(b, 10, std::uint32_t(b.size()));
        put32(b, 14, 40);
        put32(b, 18, std::uint32_t(width));
        put32(b, 22, std::uint32_t(height));
        put16(b, 26, 1);
        put16(b, 28, bitCount);
        put32(b, 30, compression);
        put32(b, 34, std::uint32_t(data.size()));
        put32(b, 46, colorsUsed);
        std::size_t at = 54;
        for (std::uint32_t m : masks)
            put32(b, (at += 4) - 4, m);
        for (std::uint32_t c : palette)
            put32(b, (at += 4) - 4, c);
        b.insert(b.end(), data.begin(), data.end());
        put32(b, 2, std::uint32_t(b.size()));
        return b;
    }
};

const std::uint32_t kColours[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808000, 0x008080, 0x800080,
                                    0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x123456, 0x654321, 0xFEDCBA};

unsigned indexAt(int x, int y, unsigned colours) { return unsigned(x + 2 * y + 1) % colours; }

std::vector<std::uint32_t> palette(unsigned n)
{
    if (n == 2)
        return {0x000000, 0xFFFFFF}; // the engine reads 1-bit images as black and white
    std::vector<std::uint32_t> p;
    for (unsigned i = 0; i < n; ++i)
        p.push_back(kColours[i % 16] ^ (i << 16));
    return p;
}

// Stored rows bottom-up (or top-down for topDown), padded to 4 bytes.
Bytes plainRows(const Bmp& bmp, bool topDown, const std::function<void(Bytes&, int x, int y)>& pixel)
{
    Bytes data;
    const int h = std::abs(bmp.height);
    const std::size_t stride = (std::size_t(bmp.width) * bmp.bitCount + 31) / 32 * 4;
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        Bytes row;
        pixel(row, -1, y); // reset
        for (int x = 0; x < bmp.width; ++x)
            pixel(row, x, y);
        row.resize(stride, 0);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

Bmp paletteBmp(unsigned bits, int width = 5)
{
    Bmp bmp;
    bmp.width = width;
    bmp.bitCount = bits;
    bmp.palette = palette(1u << bits);
    bmp.data = plainRows(bmp, false, [bits](Bytes& row, int x, int y) {
        if (x < 0)
            return;
        const unsigned index = indexAt(x, y, 1u << bits);
        const std::size_t bit = std::size_t(x) * bits;
        if (row.size() <= bit / 8)
            row.push_back(0);
        row[bit / 8] |= std::uint8_t(index << (8 - bits - bit % 8));
    });
    return bmp;
}

// Each row: the first pixel as a run, the rest as literal groups of at most
// 254 pixels (a group under 3 would be an escape: widths here avoid it). With
// padding, each row codes that many pixels past its end, as some writers code
// a row's padding: in its last pixel's run (paddedRun), else in its last
// literal group.
Bmp rleBmp(unsigned bits, int width = 5, int padding = 0, bool paddedRun = false)
{
    Bmp bmp;
    bmp.width = width;
    bmp.bitCount = bits;
    bmp.compression = bits == 8 ? 1 : 2;
    bmp.palette = palette(1u << bits);
    const auto run = [&](int count, unsigned index) {
        bmp.data.insert(bmp.data.end(), {std::uint8_t(count), std::uint8_t(bits == 8 ? index : index * 0x11)});
    };
    for (int y = bmp.height - 1; y >= 0; --y) {
        run(1, indexAt(0, y, 1u << bits));
        const int literalEnd = paddedRun ? width - 1 : width + padding;
        for (int start = 1; start < literalEnd; start += 254) {
            const int count = std::min(254, literalEnd - start);
            Bytes literal{0, std::uint8_t(count)};
            for (int i = 0; i < count; ++i) {
                const unsigned index = indexAt(start + i, y, 1u << bits);
                if (bits == 8)
                    literal.push_back(std::uint8_t(index));
                else if (i % 2 == 0)
                    literal.push_back(std::uint8_t(index << 4));
                else
                    literal.back() |= std::uint8_t(index);
            }
            if (literal.size() % 2)
                literal.push_back(0);
            bmp.data.insert(bmp.data.end(), literal.begin(), literal.end());
        }
        if (paddedRun)
            run(1 + padding, indexAt(width - 1, y, 1u << bits));
        bmp.data.insert(bmp.data.end(), {0, 0});
    }
    bmp.data.insert(bmp.data.end(), {0, 1});
    return bmp;
}

// bmp with the stored row `row` of its data (rows of rowBytes each, 0 the
// bottom one) given as bytes.
Bmp withStoredRow(Bmp bmp, std::size_t row, std::size_t rowBytes, const Bytes& bytes)
{
    const auto at = bmp.data.begin() + std::ptrdiff_t(row * rowBytes);
    bmp.data.insert(bmp.data.erase(at, at + std::ptrdiff_t(rowBytes)), bytes.begin(), bytes.end());
    return bmp;
}

std::uint8_t channel(int x, int y, int c) { return std::uint8_t(40 * x + 70 * y + 90 * c + 13); }

// fields: 16-bit as 5-6-5, 32-bit as B, G, R, unused, both by bit fields.
Bmp trueColourBmp(unsigned bits, bool topDown = false, bool fields = false)
{
    Bmp bmp;
    bmp.bitCount = bits;
    if (topDown)
        bmp.height = -bmp.height;
    if (fields) {
        bmp.compression = 3;
        bmp.masks = bits == 16 ? std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F}
                               : std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF};
    }
    bmp.data = plainRows(bmp, topDown, [bits, fields](Bytes& row, int x, int y) {
        if (x < 0)
            return;
        const std::uint8_t b = channel(x, y, 0), g = channel(x, y, 1), r = channel(x, y, 2);
        if (bits == 16) {
            const std::uint32_t v =
                fields ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3 : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
            row.insert(row.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
        } else {
            row.insert(row.end(), {b, g, r});
            if (bits == 32)
                row.push_back(fields ? 0 : channel(x, y, 3));
        }
    });
    return bmp;
}

Bytes pngOf(png_uint_32 format, png_uint_32 w, png_uint_32 h)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = format;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 37 + 11);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// An RGB PNG of noise written row by row by libpng (rows counted over every
// pass of an interlaced one). With fewer rows than the image needs, the file stops
// after their flushed data, with no end.
Bytes writtenPng(png_uint_32 w, png_uint_32 h, bool interlaced, png_uint_32 rows = ~0u)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<Bytes*>(png_get_io_ptr(p))->insert(static_cast<Bytes*>(png_get_io_ptr(p))->end(), data,
                                                            data + n);
        },
        [](png_structp) {});
    png_set_compression_buffer_size(png, 1024); // small IDAT chunks, so a cut file has some
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const png_uint_32 all = h * png_uint_32(png_set_interlace_handling(png));
    Bytes row(std::size_t(w) * 3);
    for (png_uint_32 i = 0; i < std::min(rows, all); ++i) {
        const png_uint_32 y = i % h;
        for (png_uint_32 x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = std::uint8_t((x * 2654435761u + y * 40503u + unsigned(c) * 97u) >> 13);
        png_write_row(png, row.data());
    }
    if (rows >= all)
        png_write_end(png, nullptr);
    else
        png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    return out;
}

class ImageDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = platform::createNullDevice();
        ASSERT_TRUE(device_);
    }

    irr::video::IVideoDriver* driver() const { return device_->getVideoDriver(); }

    //! The engine's own decoding of bytes (a valid file), as an image to drop.
    irr::video::IImage* engineDecode(const Bytes& bytes, const char* name)
    {
        irr::io::IReadFile* file = device_->getFileSystem()->createMemoryReadFile(
            const_cast<std::uint8_t*>(bytes.data()), irr::s32(bytes.size()), name, false);
        irr::video::IImage* image = driver()->createImageFromFile(file);
        file->drop();
        return image;
    }

    //! Our decoding and the engine's give the same pixels (at the engine's
    //! precision when it keeps fewer bits).
    void expectSameAsEngine(const char* name, const Bytes& ours, const Bytes& engines, const char* engineName,
                            unsigned precision = 8)
    {
        images::Image decoded;
        std::string why;
        ASSERT_TRUE(images::decodeImage(ours.data(), ours.size(), decoded, why)) << name << ": " << why;
        irr::video::IImage* reference = engineDecode(engines, engineName);
        ASSERT_TRUE(reference) << name;
        ASSERT_EQ(reference->getDimension(), irr::core::dimension2du(decoded.width, decoded.height)) << name;
        irr::video::IImage* mine = driver()->createImageFromData(
            decoded.layout == images::Layout::Rgb ? irr::video::ECF_R8G8B8 : irr::video::ECF_A8R8G8B8,
            {decoded.width, decoded.height}, decoded.pixels.data(), true, false);
        const bool fiveBits = reference->getColorFormat() == irr::video::ECF_A1R5G5B5 || precision == 5;
        int differing = 0;
        for (irr::u32 y = 0; y < decoded.height; ++y)
            for (irr::u32 x = 0; x < decoded.width; ++x) {
                const irr::video::SColor a = mine->getPixel(x, y), b = reference->getPixel(x, y);
                const unsigned shift = fiveBits ? 3 : 0;
                const bool same = a.getRed() >> shift == b.getRed() >> shift &&
                                  a.getGreen() >> shift == b.getGreen() >> shift &&
                                  a.getBlue() >> shift == b.getBlue() >> shift &&
                                  (fiveBits || a.getAlpha() == b.getAlpha());
                if (!same && differing++ < 3)
                    ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << std::hex << a.color
                                  << ", the engine's " << b.color;
            }
        mine->drop();
        reference->drop();
    }

    //! A 33 x 17 JPEG written by the engine.
    Bytes engineJpeg()
    {
        irr::video::IImage* source = driver()->createImage(irr::video::ECF_R8G8B8, {33, 17});
        for (irr::u32 y = 0; y < 17; ++y)
            for (irr::u32 x = 0; x < 33; ++x)
                source->setPixel(x, y, irr::video::SColor(255, x * 7, y * 13, (x * y) % 256));
        // Test cases run as parallel processes: each writes its own file.
        const std::string path = ::testing::TempDir() + "velmo-decoder-" + std::to_string(::getpid()) + ".jpg";
        EXPECT_TRUE(driver()->writeImageToFile(source, path.c_str(), 90));
        source->drop();
        Bytes jpeg(1 << 20);
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            jpeg.resize(std::fread(jpeg.data(), 1, jpeg.size(), file));
            std::fclose(file);
        }
        std::remove(path.c_str());
        return jpeg;
    }

    platform::EngineRef<irr::IrrlichtDevice> device_;
};

} // namespace

TEST_F(ImageDecoderTest, ValidBmpsDecodeAsTheEngineDecodesThem)
{
    const Bmp topDown = trueColourBmp(24, true);
    // 5 x 3 RLE8 rows of 10 bytes (a run, a literal group of 4, an end of
    // line) and plain 8-bit rows of 8. A row coding a run of 7 (or a literal
    // group of 7) shows that run's first 5 pixels; the run of 2 after it, past
    // the row's end, shows nowhere: on the top row, where a run written past
    // its row would reach the row below, and on the bottom row, whose end is
    // the end of the pixels.
    constexpr std::size_t kRleRow = 10, kPlainRow = 8, kTop = 2, kBottom = 0;
    const Bytes runThenRun = {7, 100, 2, 200, 0, 0};
    const Bytes literalThenRun = {0, 7, 20, 21, 22, 23, 24, 25, 26, 0, 2, 200, 0, 0};
    const Bytes runShown = {100, 100, 100, 100, 100, 0, 0, 0};
    const Bytes literalShown = {20, 21, 22, 23, 24, 0, 0, 0};
    const struct {
        const char* name;
        Bmp bmp;
        Bmp engines; // the same picture in a form the engine reads right
        unsigned precision;
    } cases[] = {
        {"1-bit palette", paletteBmp(1), paletteBmp(1), 8},
        {"4-bit palette", paletteBmp(4), paletteBmp(4), 8},
        {"8-bit palette", paletteBmp(8), paletteBmp(8), 8},
        {"RLE8", rleBmp(8), paletteBmp(8), 8},
        {"RLE4", rleBmp(4), paletteBmp(4), 8},
        // Rows that code their padding: the pixels past a row's end dropped.
        {"RLE8 of 386 pixels a row, its padding coded in runs", rleBmp(8, 386, 2, true), paletteBmp(8, 386), 8},
        {"RLE4 of 7 pixels a row, its padding coded in literal groups", rleBmp(4, 7, 1), paletteBmp(4, 7), 8},
        {"RLE8, a run of 7 then a run of 2 on its top row", withStoredRow(rleBmp(8), kTop, kRleRow, runThenRun),
         withStoredRow(paletteBmp(8), kTop, kPlainRow, runShown), 8},
        {"RLE8, a literal group of 7 then a run of 2 on its top row",
         withStoredRow(rleBmp(8), kTop, kRleRow, literalThenRun),
         withStoredRow(paletteBmp(8), kTop, kPlainRow, literalShown), 8},
        {"RLE8, a run of 7 then a run of 2 on its bottom row",
         withStoredRow(rleBmp(8), kBottom, kRleRow, runThenRun),
         withStoredRow(paletteBmp(8), kBottom, kPlainRow, runShown), 8},
        {"RLE8, a literal group of 7 then a run of 2 on its bottom row",
         withStoredRow(rleBmp(8), kBottom, kRleRow, literalThenRun),
         withStoredRow(paletteBmp(8), kBottom, kPlainRow, literalShown), 8},
        // The engine takes 16-bit pixels for 1-5-5-5 with their top bit as
        // alpha, and mixes up their channels: ours match the 24-bit picture.
        {"16-bit", trueColourBmp(16), trueColourBmp(24), 5},
        {"16-bit 5-6-5 bit fields", trueColourBmp(16, false, true), trueColourBmp(24), 5},
        {"24-bit", trueColourBmp(24), trueColourBmp(24), 8},
        {"32-bit bit fields, no alpha", trueColourBmp(32, false, true), trueColourBmp(24), 8},
        {"32-bit", trueColourBmp(32), trueColourBmp(32), 8},
        {"24-bit top-down", topDown, trueColourBmp(24), 8},
    };
    for (const auto& c : cases)
        expectSameAsEngine(c.name, c.bmp.bytes(), c.engines.bytes(), "x.bmp", c.precision);
}

namespace {

// A 1-pixel-wide 4-bit BMP with the 12-byte core header (its sides unsigned
// 16-bit fields, its palette of 3-byte entries): stored row r (0 the first,
// the bottom one) of palette colour r * 4 / height.
Bytes coreBmp(std::uint16_t height)
{
    const std::vector<std::uint32_t> colours = palette(16);
    Bytes b(14 + 12 + colours.size() * 3);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 10, std::uint32_t(b.size()));
    put32(b, 14, 12);
    put16(b, 18, 1);
    put16(b, 20, height);
    put16(b, 22, 1);
    put16(b, 24, 4);
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 3; ++c)
            b[26 + i * 3 + std::size_t(c)] = std::uint8_t(colours[i] >> (8 * c)); // B, G, R
    for (std::uint32_t r = 0; r < height; ++r)
        b.insert(b.end(), {std::uint8_t(r * 4 / height << 4), 0, 0, 0});
    put32(b, 2, std::uint32_t(b.size()));
    return b;
}

} // namespace

// A core header's height is unsigned, up to 65 535 rows, and its rows are
// bottom-up: each row loads, the last stored one on top. A height over the
// bound on sides is refused as any such image is.
TEST_F(ImageDecoderTest, ACoreHeaderBmpKeepsItsWholeHeightBottomUp)
{
    images::Limits tall;
    tall.maxSide = 65535;
    const struct {
        const char* name;
        std::uint16_t height;
        images::Limits limits;
        const char* why; // nullptr: it loads
    } cases[] = {
        {"1 x 32 768", 32768, {}, nullptr},
        {"1 x 40 000", 40000, {}, "it is too large (1 x 40000, at most 32768 pixels a side)"},
        {"1 x 40 000, 65 535 pixels a side allowed", 40000, tall, nullptr},
        {"1 x 65 535, 65 535 pixels a side allowed", 65535, tall, nullptr},
        {"1 x 0", 0, {}, "it has no pixels (1 x 0)"},
    };
    const std::vector<std::uint32_t> colours = palette(16);
    for (const auto& c : cases) {
        const Bytes bmp = coreBmp(c.height);
        images::Image image;
        std::string why;
        const bool loaded = images::decodeImage(bmp.data(), bmp.size(), image, why, c.limits);
        if (c.why) {
            EXPECT_FALSE(loaded) << c.name;
            EXPECT_EQ(why, c.why) << c.name;
            continue;
        }
        EXPECT_TRUE(loaded) << c.name << ": " << why;
        if (!loaded || image.width != 1 || image.height != c.height || image.pixels.size() != c.height * 3u) {
            ADD_FAILURE() << c.name << ": loaded as " << image.width << " x " << image.height;
            continue;
        }
        int differing = 0;
        for (std::uint32_t y = 0; y < c.height; ++y) {
            const std::uint32_t colour = colours[(c.height - 1 - y) * 4 / c.height];
            const std::uint8_t* pixel = &image.pixels[std::size_t(y) * 3];
            const bool same = pixel[0] == std::uint8_t(colour >> 16) && pixel[1] == std::uint8_t(colour >> 8) &&
                              pixel[2] == std::uint8_t(colour);
            if (!same && differing++ < 3)
                ADD_FAILURE() << c.name << ": row " << y << " is not colour " << std::hex << colour;
        }
    }
}

TEST_F(ImageDecoderTest, ValidPngsAndJpegsDecodeAsTheEngineDecodesThem)
{
    const struct {
        const char* name;
        Bytes bytes;
    } pngs[] = {
        {"grey", pngOf(PNG_FORMAT_GRAY, 7, 5)},
        {"grey and alpha", pngOf(PNG_FORMAT_GA, 7, 5)},
        {"RGB", pngOf(PNG_FORMAT_RGB, 7, 5)},
        {"RGBA", pngOf(PNG_FORMAT_RGBA, 7, 5)},
        {"16-bit RGBA", pngOf(PNG_FORMAT_LINEAR_RGB_ALPHA, 3, 2)},
    };
    for (const auto& c : pngs)
        expectSameAsEngine(c.name, c.bytes, c.bytes, "x.png");
    expectSameAsEngine("interlaced RGB", writtenPng(19, 13, true), writtenPng(19, 13, false), "x.png");

    const Bytes jpeg = engineJpeg();
    ASSERT_GT(jpeg.size(), 400u);
    expectSameAsEngine("JPEG", jpeg, jpeg, "x.jpg");
}

namespace {

struct ReferenceErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int warnings = 0;
};

// libjpeg's decoding of jpeg into pixels, set up as Velmo's decoder sets it
// up (RGB, plain upsampling, blocks smoothed where libjpeg sees fit unless
// smoothing is false); false when libjpeg fails.
bool libjpegRead(const Bytes& jpeg, jpeg_decompress_struct& info, ReferenceErrors& errors, Bytes& pixels,
                 bool smoothing)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = smoothing ? TRUE : FALSE;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * 3;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// libjpeg's own pixels of jpeg; none when it fails or warns.
Bytes libjpegDecode(const Bytes& jpeg, bool smoothing = true)
{
    ReferenceErrors errors;
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<ReferenceErrors*>(common->err)->jump, 1);
    };
    errors.manager.emit_message = [](j_common_ptr common, int level) {
        reinterpret_cast<ReferenceErrors*>(common->err)->warnings += level < 0;
    };
    Bytes pixels;
    const bool read = libjpegRead(jpeg, info, errors, pixels, smoothing);
    jpeg_destroy_decompress(&info);
    return read && errors.warnings == 0 ? pixels : Bytes();
}

// Our decoding of jpeg, a file libjpeg decodes without a warning, and its
// pixels; they must be exactly libjpeg's.
Bytes expectAsLibjpeg(const std::string& name, const Bytes& jpeg)
{
    const Bytes reference = libjpegDecode(jpeg);
    EXPECT_FALSE(reference.empty()) << name << ": libjpeg fails or warns";
    images::Image decoded;
    std::string why;
    EXPECT_TRUE(images::decodeImage(jpeg.data(), jpeg.size(), decoded, why)) << name << ": " << why;
    EXPECT_TRUE(decoded.pixels == reference) << name << ": not libjpeg's pixels";
    return decoded.pixels;
}

// A progressive scan of components from Ss to Se, at point transform Al.
jpeg_scan_info scan(std::initializer_list<int> components, int Ss, int Se, int Ah = 0, int Al = 0)
{
    jpeg_scan_info info{};
    for (int c : components)
        info.component_index[info.comps_in_scan++] = c;
    info.Ss = Ss;
    info.Se = Se;
    info.Ah = Ah;
    info.Al = Al;
    return info;
}

} // namespace

// Every JPEG libjpeg decodes without a warning loads, with exactly libjpeg's
// pixels. Arithmetic coding changes how coefficients are stored, not what
// they are: each file decodes as its Huffman-coded twin too. Among them files
// whose data stops long before their last block, as valid ones do after a
// plain or smooth area (their coder leaves the trailing zero bytes out), and
// progressions that leave refinements out (the coefficients never sent are
// zero).
TEST_F(ImageDecoderTest, JpegsInEitherCodingDecodeAsLibjpegDecodesThem)
{
    using testjpegs::Coding;
    using testjpegs::Picture;
    Coding sequential, progressive, restarts, progressiveRestarts, grey, progressiveGrey;
    Coding dcThenLumaAc, dcOnly, refinedDcOnly, transcoded;
    progressive.progressive = progressiveGrey.progressive = progressiveRestarts.progressive = true;
    restarts.restartRows = progressiveRestarts.restartRows = 2;
    grey.grey = progressiveGrey.grey = true;
    dcThenLumaAc.scans = {scan({0, 1, 2}, 0, 0), scan({0}, 1, 63)};
    dcOnly.scans = {scan({0, 1, 2}, 0, 0)};
    refinedDcOnly.scans = {scan({0, 1, 2}, 0, 0, 0, 1), scan({0}, 1, 5, 0, 2), scan({0, 1, 2}, 0, 0, 1, 0)};
    transcoded.transcoded = transcoded.progressive = true;
    const Picture detailed;
    const Picture overBlack{256, 512, 128, 0};
    const Picture grey128{512, 512, 0, 128};
    const Picture black{1024, 1024, 0, 0};
    const Picture redToBlue{800, 600, 600, 0, true};
    // At cjpeg's quality.
    const auto at75 = [](Coding coding) {
        coding.quality = 75;
        return coding;
    };
    const struct {
        const char* name;
        Picture picture;
        Coding coding;
    } cases[] = {
        {"sequential", detailed, sequential},
        {"progressive", detailed, progressive},
        {"with restart markers", detailed, restarts},
        {"grey", detailed, grey},
        {"grey, progressive", detailed, progressiveGrey},
        {"three quarters black", overBlack, sequential},
        {"three quarters black, progressive", overBlack, progressive},
        // Its DC refinement scan is all zero bits: 768 bytes left out.
        {"plain grey, progressive", grey128, progressive},
        {"plain black, a million pixels", black, sequential},
        {"red to blue", redToBlue, at75(sequential)},
        {"red to blue, progressive", redToBlue, at75(progressive)},
        {"red to blue, progressive with restart markers", redToBlue, at75(progressiveRestarts)},
        {"DC, then the luma's AC: no refinements", detailed, dcThenLumaAc},
        {"red to blue, DC, then the luma's AC", redToBlue, at75(dcThenLumaAc)},
        {"DC alone", detailed, dcOnly},
        {"DC refined, a few luma AC never refined", detailed, refinedDcOnly},
        {"transcoded to progressive", detailed, transcoded},
        {"red to blue, transcoded to progressive", redToBlue, at75(transcoded)},
    };
    for (const auto& c : cases) {
        Coding huffman = c.coding;
        huffman.arithmetic = false;
        const std::string name = c.name;
        const Bytes arithmetic = expectAsLibjpeg(name + ", arithmetic-coded", testjpegs::writeJpeg(c.picture, c.coding));
        const Bytes twin = expectAsLibjpeg(name + ", Huffman-coded", testjpegs::writeJpeg(c.picture, huffman));
        EXPECT_TRUE(arithmetic == twin) << c.name << ": not its Huffman-coded twin's pixels";
    }
}

// An arithmetic-coded file cut short that keeps its end marker is the same
// stream as a valid one whose coder left more zero bytes out: libjpeg decodes
// the rest from zeros and says nothing, and so it loads, as every viewer
// shows it. So does data that fills a few blocks of a larger frame.
TEST_F(ImageDecoderTest, ArithmeticCodedJpegsCutBeforeTheirEndMarkerLoadAsLibjpegDecodesThem)
{
    testjpegs::Coding arithmetic, layered, grey;
    layered.progressive = true;
    grey.grey = true;
    const Bytes coded = testjpegs::writeJpeg({}, arithmetic);
    const Bytes progressive = testjpegs::writeJpeg({}, layered);
    const Bytes greyCoded = testjpegs::writeJpeg({}, grey);
    // The middle of its DC refinement scan, where cut data decodes cheaply.
    std::size_t refinementMiddle = 0;
    const std::vector<testjpegs::Scan> scans = testjpegs::scansOf(progressive);
    for (std::size_t i = 0; i + 1 < scans.size(); ++i)
        if (scans[i].spectralStart == 0 && scans[i].refinedBit != 0)
            refinementMiddle = (scans[i].data + scans[i + 1].data) / 2;
    ASSERT_NE(refinementMiddle, 0u);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cut in its scan", testjpegs::cutWithEnd(coded, coded.size() / 2)},
        {"cut near its end", testjpegs::cutWithEnd(coded, coded.size() - 400)},
        {"grey, cut in its scan", testjpegs::cutWithEnd(greyCoded, greyCoded.size() / 2)},
        {"progressive, cut at half", testjpegs::cutWithEnd(progressive, progressive.size() / 2)},
        {"progressive, cut in its DC refinement", testjpegs::cutWithEnd(progressive, refinementMiddle)},
        {"the data of a plain 16 x 16 image in a 2048 x 2048 frame",
         testjpegs::withFrameSize(testjpegs::writeJpeg({16, 16, 0, 0}, arithmetic), 2048, 2048)},
    };
    for (const auto& c : cases)
        expectAsLibjpeg(c.name, c.bytes);
}

namespace {

// How a CMYK JPEG keeps its samples.
enum class CmykKind {
    Inverted, // 255 - ink, under Adobe's APP14 marker, as Photoshop and libjpeg write them
    Ycck,     // the same, stored as YCCK
    Plain,    // ink amounts, no APP14 marker
};

using Rgb = std::array<std::uint8_t, 3>;

// A picture whose quadrants have distinct colours.
constexpr unsigned kQuadrantSide = 16;
const Rgb kQuadrants[4] = {{224, 31, 31}, {235, 215, 40}, {40, 150, 70}, {60, 80, 200}};

Rgb quadrantAt(unsigned x, unsigned y)
{
    return kQuadrants[(y >= kQuadrantSide ? 2 : 0) + (x >= kQuadrantSide ? 1 : 0)];
}

// C, M, Y, K ink (0: none) of an sRGB colour, black taking what the three share.
std::array<unsigned, 4> inkOf(const Rgb& rgb)
{
    const unsigned light = std::max({rgb[0], rgb[1], rgb[2]});
    std::array<unsigned, 4> ink{0, 0, 0, 255 - light};
    for (int c = 0; c < 3 && light; ++c)
        ink[c] = ((light - rgb[c]) * 255 + light / 2) / light;
    return ink;
}

// The picture as a CMYK JPEG written by libjpeg, every component at full
// resolution, its quadrants side / 2 pixels a side.
Bytes cmykJpeg(CmykKind kind, unsigned side = 2 * kQuadrantSide)
{
    const auto setUp = [kind](jpeg_compress_struct& info) {
        jpeg_set_colorspace(&info, kind == CmykKind::Ycck ? JCS_YCCK : JCS_CMYK);
        info.write_Adobe_marker = kind != CmykKind::Plain;
        for (int c = 0; c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        jpeg_set_quality(&info, 95, TRUE);
    };
    const unsigned scale = side / (2 * kQuadrantSide);
    const auto row = [kind, side, scale](unsigned y, JSAMPLE* samples) {
        for (unsigned x = 0; x < side; ++x) {
            const std::array<unsigned, 4> ink = inkOf(quadrantAt(x / scale, y / scale));
            for (int c = 0; c < 4; ++c)
                samples[x * 4 + c] = JSAMPLE(kind == CmykKind::Plain ? ink[c] : 255 - ink[c]);
        }
    };
    return testjpegs::compress(side, side, JCS_CMYK, 4, setUp, row);
}

// What a command prints on standard output; empty when it fails.
Bytes outputOf(const std::string& command)
{
    Bytes out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::uint8_t chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        out.insert(out.end(), chunk, chunk + n);
    return ::pclose(pipe) == 0 ? out : Bytes();
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

// Every pixel of our decode within a few levels of ImageMagick's decode of the
// same file, and each quadrant's colour where it should be.
TEST_F(ImageDecoderTest, CmykJpegsDecodeAsImageMagickDecodesThem)
{
    const std::string dir = ::testing::TempDir() + "velmo-cmyk-" + std::to_string(::getpid()) + "/";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0) << dir;
    const unsigned side = 2 * kQuadrantSide;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png.height = side;
    png.format = PNG_FORMAT_RGB;
    Bytes picture;
    for (unsigned y = 0; y < side; ++y)
        for (unsigned x = 0; x < side; ++x)
            for (std::uint8_t v : quadrantAt(x, y))
                picture.push_back(v);
    ASSERT_TRUE(png_image_write_to_file(&png, (dir + "picture.png").c_str(), 0, picture.data(), 0, nullptr));
    // ImageMagick writes CMYK as inverted YCCK under Adobe's marker.
    const Bytes magicks = outputOf("convert '" + dir + "picture.png' -colorspace CMYK jpg:- 2>/dev/null");

    const struct {
        const char* name;
        Bytes jpeg;
        bool plain; // ImageMagick takes every CMYK JPEG for inverted: plain samples are negated for it
    } cases[] = {
        {"inverted CMYK", cmykJpeg(CmykKind::Inverted), false},
        {"inverted YCCK", cmykJpeg(CmykKind::Ycck), false},
        {"plain CMYK", cmykJpeg(CmykKind::Plain), true},
        {"written by ImageMagick", magicks, false},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.jpeg.size(), 100u) << c.name;
        const std::string file = dir + "case.jpg";
        ASSERT_TRUE(writeFile(file, c.jpeg)) << c.name;
        const Bytes reference = outputOf("convert '" + file + "'" + (c.plain ? " -channel CMYK -negate +channel" : "") +
                                         " -colorspace sRGB -depth 8 rgb:- 2>/dev/null");
        images::Image decoded;
        std::string why;
        ASSERT_TRUE(images::decodeImage(c.jpeg.data(), c.jpeg.size(), decoded, why)) << c.name << ": " << why;
        ASSERT_EQ(decoded.width, side);
        ASSERT_EQ(decoded.height, side);
        ASSERT_EQ(decoded.layout, images::Layout::Rgb);
        ASSERT_EQ(reference.size(), decoded.pixels.size()) << c.name << ": ImageMagick's decode";
        int differing = 0;
        for (std::size_t i = 0; i < reference.size(); ++i)
            if (std::abs(int(decoded.pixels[i]) - int(reference[i])) > 3 && differing++ < 3)
                ADD_FAILURE() << c.name << ": pixel " << i / 3 % side << "," << i / 3 / side << " channel " << i % 3
                              << " is " << int(decoded.pixels[i]) << ", ImageMagick's " << int(reference[i]);
        for (unsigned q = 0; q < 4; ++q) {
            const unsigned x = kQuadrantSide / 2 + q % 2 * kQuadrantSide, y = kQuadrantSide / 2 + q / 2 * kQuadrantSide;
            for (unsigned ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(decoded.pixels[(y * side + x) * 3 + ch], kQuadrants[q][ch], 4)
                    << c.name << ": quadrant " << q << " channel " << ch;
        }
    }
    std::remove((dir + "case.jpg").c_str());
    std::remove((dir + "picture.png").c_str());
    ::rmdir(dir.c_str());
}

// A file of more than one scan keeps all its coefficients while it decodes (up
// to 8 bytes a pixel, for CMYK): any frame inside the pixel bound has the
// memory for them. Under a small bound each decodes as its single-scan twin
// (the same coefficients) does; the frame is large enough that its
// coefficients (32 MiB for CMYK, 24 MiB at 4:4:4) outweigh libjpeg's working
// memory, so memory allowed for fewer components or bytes would refuse it.
TEST_F(ImageDecoderTest, JpegsOfManyScansInsideThePixelBoundDecodeAsTheirSingleScanTwins)
{
    constexpr unsigned kSide = 2048;
    images::Limits small;
    small.maxSide = kSide;
    small.maxPixelBytes = kSide * kSide * 3;
    testjpegs::Coding fullChroma, progressive, scanEach, scanEachCmyk;
    fullChroma.arithmetic = false;
    fullChroma.fullChroma = true;
    progressive.progressive = true;
    scanEach.scans = {scan({0}, 0, 63), scan({1}, 0, 63), scan({2}, 0, 63)};
    scanEachCmyk.scans = scanEach.scans;
    scanEachCmyk.scans.push_back(scan({3}, 0, 63));
    const Bytes colour = testjpegs::writeJpeg({kSide, kSide, kSide}, fullChroma);
    const Bytes cmyk = cmykJpeg(CmykKind::Inverted, kSide);
    const struct {
        const char* name;
        const Bytes& twin;
        testjpegs::Coding coding;
    } cases[] = {
        {"progressive 4:4:4", colour, progressive},
        {"4:4:4, a scan for each component", colour, scanEach},
        {"progressive CMYK", cmyk, progressive},
        {"CMYK, a scan for each component", cmyk, scanEachCmyk},
    };
    for (const auto& c : cases) {
        const Bytes manyScans = testjpegs::transcode(c.twin, c.coding);
        images::Image twin, decoded;
        std::string why;
        ASSERT_TRUE(images::decodeImage(c.twin.data(), c.twin.size(), twin, why, small)) << c.name << ": " << why;
        ASSERT_EQ(twin.pixels.size(), kSide * kSide * 3) << c.name;
        EXPECT_TRUE(images::decodeImage(manyScans.data(), manyScans.size(), decoded, why, small))
            << c.name << ": " << why;
        EXPECT_TRUE(decoded.pixels == twin.pixels) << c.name << ": not its twin's pixels";
    }
}

namespace {

// Offset of the first marker ff code at or after 2, or 0.
std::size_t findMarker(const Bytes& jpeg, std::uint8_t code, std::size_t from = 2)
{
    for (std::size_t i = from; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
            return i;
    return 0;
}

Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

Bytes with(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values)
{
    for (std::uint8_t v : values)
        bytes.at(at++) = v;
    return bytes;
}

// jpeg with a DHP segment (a hierarchical file's frame, 17 x 33, grey) before
// its frame header at sof.
Bytes withDhp(Bytes jpeg, std::size_t sof)
{
    const Bytes dhp = {0xFF, 0xDE, 0, 11, 8, 0, 17, 0, 33, 1, 1, 0x11, 0};
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(sof), dhp.begin(), dhp.end());
    return jpeg;
}

// jpeg with its last scan, header and data, given twice.
Bytes withLastScanTwice(Bytes jpeg)
{
    std::size_t at = jpeg.size() - 2;
    while (at > 2 && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA))
        --at;
    const Bytes last(jpeg.begin() + std::ptrdiff_t(at), jpeg.end() - 2);
    jpeg.insert(jpeg.end() - 2, last.begin(), last.end());
    return jpeg;
}

// Every AC coefficient of each component in a scan of its own, sent in three
// bit planes: 568 scans.
std::vector<jpeg_scan_info> scanPerCoefficientAndBit()
{
    std::vector<jpeg_scan_info> scans = {scan({0, 1, 2}, 0, 0)};
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k)
            scans.insert(scans.end(), {scan({c}, k, k, 0, 2), scan({c}, k, k, 2, 1), scan({c}, k, k, 1, 0)});
    return scans;
}

} // namespace

// Found by fuzzing: a 9 x 7 PNG whose later chunk declares some 2 GB; libpng
// sized its buffer by that length.
const Bytes pngClaimingGigabytes = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x07, 0x10, 0x06, 0x00, 0x00, 0x00, 0x8a, 0x0b, 0xbb,
    0x23, 0x00, 0x00, 0x00, 0x04, 0x67, 0x41, 0x4d, 0x41, 0x00, 0x00, 0xb1, 0x8f, 0x0b, 0xfc, 0x61,
    0x05, 0x00, 0x00, 0x00, 0x20, 0x63, 0x48, 0x52, 0x4d, 0x00, 0x00, 0xc8, 0x2f, 0x0c, 0x00, 0xf0,
    0x60, 0x00, 0x00, 0xfa, 0x00, 0x80, 0x09, 0x80, 0xe8, 0x00, 0x00, 0x75, 0x30, 0x00, 0x00, 0xea,
    0x60, 0x00, 0x00, 0x3a, 0x98, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x00, 0x3c, 0x00, 0x00, 0x00,
    0x06, 0x62, 0x4b, 0x47, 0x44, 0xff, 0xff, 0xff, 0xff, 0xff, 0x04, 0xf6, 0x58, 0xf7, 0xdc, 0x00,
    0x00, 0x00, 0x07, 0x74, 0x49, 0x4d, 0x45, 0x07, 0x0c, 0xea, 0x0e, 0x16, 0x20, 0xcb, 0x08, 0xdd,
    0x24, 0xd0, 0x7b, 0x24, 0x00, 0x25, 0x74, 0x45, 0x58, 0x74, 0x64, 0x61, 0x74, 0x7d, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x65, 0x3a, 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x49,
    0x00, 0x0d, 0x00, 0x48, 0x44, 0x63, 0x72, 0x52, 0x00, 0x00, 0x00,
};

TEST_F(ImageDecoderTest, DamagedFilesAreRefusedWithAReason)
{
    const Bytes jpeg = engineJpeg();
    const std::size_t sof = findMarker(jpeg, 0xC0), dqt = findMarker(jpeg, 0xDB), sos = findMarker(jpeg, 0xDA);
    ASSERT_TRUE(sof && dqt && sos);
    // Arithmetic-coded JPEGs, refused for what libjpeg finds.
    testjpegs::Coding arithmetic, layered, restarts, grey;
    layered.progressive = true;
    restarts.restartRows = 2;
    grey.grey = true;
    const Bytes coded = testjpegs::writeJpeg({}, arithmetic);
    const Bytes progressive = testjpegs::writeJpeg({}, layered);
    const Bytes restarted = testjpegs::writeJpeg({}, restarts);
    const Bytes greyCoded = testjpegs::writeJpeg({}, grey);
    const std::size_t firstScan = testjpegs::scansOf(progressive).at(0).data;
    // Huffman-coded progressive: a table (DHT) before each scan after the first.
    testjpegs::Coding huffmanLayered;
    huffmanLayered.arithmetic = false;
    huffmanLayered.progressive = true;
    const Bytes huffmanProgressive = testjpegs::writeJpeg({}, huffmanLayered);
    const std::size_t laterTable =
        findMarker(huffmanProgressive, 0xC4, testjpegs::scansOf(huffmanProgressive).at(0).data);
    const std::size_t firstTable = findMarker(jpeg, 0xC4);
    ASSERT_TRUE(laterTable && firstTable > sof);
    testjpegs::Coding huffmanRestarts, refinedDc, manyScans;
    huffmanRestarts.arithmetic = false;
    huffmanRestarts.restartRows = 1;
    refinedDc.scans = {scan({0, 1, 2}, 0, 0, 0, 1), scan({0}, 1, 5, 0, 2), scan({0, 1, 2}, 0, 0, 1, 0)};
    manyScans.scans = scanPerCoefficientAndBit();
    const Bytes huffmanRestarted = testjpegs::writeJpeg({}, huffmanRestarts);
    const std::size_t huffmanScan = testjpegs::scansOf(huffmanRestarted).at(0).data;
    const Bytes png = pngOf(PNG_FORMAT_RGB, 7, 5);

    Bmp bigBmp = trueColourBmp(24);
    bigBmp.width = bigBmp.height = 50000;
    Bmp tallBmp = trueColourBmp(24);
    tallBmp.height = 300;
    Bmp manyColours = paletteBmp(4);
    manyColours.colorsUsed = 17;
    manyColours.palette.resize(17);
    // Past its row's end a run's pixels are dropped; a delta from there is
    // judged as before.
    Bmp longRun = rleBmp(8);
    longRun.data.insert(longRun.data.begin(), {200, 1, 0, 2, 0, 3});
    Bmp longLiteral = rleBmp(4);
    longLiteral.data.insert(longLiteral.data.begin(), {0, 9, 0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 2, 1, 0});
    Bmp farDelta = rleBmp(8);
    farDelta.data.insert(farDelta.data.begin(), {0, 2, 0, 9});
    Bmp cutRle = rleBmp(8);
    cutRle.data.resize(6);
    Bmp zeroWide = trueColourBmp(24);
    zeroWide.width = 0;
    Bmp negativeWide = trueColourBmp(24);
    negativeWide.width = -5;
    Bmp zeroHigh = trueColourBmp(24);
    zeroHigh.height = 0;
    Bmp bigRle = rleBmp(8);
    bigRle.width = bigRle.height = 50000;
    const Bytes bmp = trueColourBmp(24).bytes();

    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"JPEG cut after its start", cut(jpeg, 20), "JPEG data is damaged"},
        {"JPEG cut in its tables", cut(jpeg, dqt + 30), "JPEG data is damaged"},
        {"JPEG cut after its scan header", cut(jpeg, sos + 14), "JPEG data is damaged"},
        {"JPEG cut in its scan", cut(jpeg, (sos + jpeg.size()) / 2), "JPEG data is damaged"},
        {"JPEG without its end", cut(jpeg, jpeg.size() - 2), "JPEG data is damaged"},
        {"JPEG table length past the end", with(jpeg, dqt + 2, {0xFF, 0xF0}), "JPEG data is damaged"},
        {"JPEG table length too short", with(jpeg, dqt + 2, {0x00, 0x01}), "JPEG data is damaged"},
        {"JPEG of 50000 x 50000", with(jpeg, sof + 5, {0xC3, 0x50, 0xC3, 0x50}), "too large (50000 x 50000"},
        {"JPEG with no width", with(jpeg, sof + 7, {0, 0}), "JPEG data is damaged"},
        // Kinds libjpeg does not decode: refused for that, in its words.
        {"JPEG of 12-bit samples", with(with(jpeg, sof + 1, {0xC1}), sof + 4, {12}),
         "it is a kind of JPEG Velmo does not read (Unsupported JPEG data precision 12)"},
        {"JPEG of a lossless frame", with(jpeg, sof + 1, {0xC3}),
         "it is a kind of JPEG Velmo does not read (Unsupported JPEG process: SOF type 0xc3)"},
        {"JPEG of a hierarchical frame", with(jpeg, sof + 1, {0xC5}),
         "it is a kind of JPEG Velmo does not read (Unsupported JPEG process: SOF type 0xc5)"},
        {"JPEG of hierarchical frames, after their DHP segment", withDhp(jpeg, sof),
         "it is a kind of JPEG Velmo does not read (Unsupported marker type 0xde)"},
        {"JPEG whose height is left to a DNL marker", with(jpeg, sof + 5, {0, 0}),
         "it is a kind of JPEG Velmo does not read (Empty JPEG image (DNL not supported))"},
        // The same markers after the file's frame are damage.
        {"progressive JPEG whose table after its first scan is made a lossless frame header",
         with(huffmanProgressive, laterTable + 1, {0xC3}),
         "its JPEG data is damaged (Unsupported JPEG process: SOF type 0xc3)"},
        {"progressive JPEG whose table after its first scan is made an EXP segment",
         with(huffmanProgressive, laterTable + 1, {0xDF}), "its JPEG data is damaged (Unsupported marker type 0xdf)"},
        {"JPEG whose table after its frame header is made a lossless frame header",
         with(jpeg, firstTable + 1, {0xC3}), "its JPEG data is damaged (Unsupported JPEG process: SOF type 0xc3)"},
        {"JPEG of a reserved frame type", with(jpeg, sof + 1, {0xC8}),
         "its JPEG data is damaged (Unsupported JPEG process: SOF type 0xc8)"},
        {"JPEG of 9-bit samples", with(jpeg, sof + 4, {9}),
         "its JPEG data is damaged (Unsupported JPEG data precision 9)"},
        {"JPEG cut in its scan, with an end", testjpegs::cutWithEnd(jpeg, (sos + jpeg.size()) / 2),
         "premature end of data segment"},
        {"arithmetic JPEG cut in its scan", cut(coded, coded.size() / 2), "(Premature end of JPEG file)"},
        {"grey arithmetic JPEG cut in its scan", cut(greyCoded, greyCoded.size() / 2),
         "(Premature end of JPEG file)"},
        {"progressive arithmetic JPEG cut at half", cut(progressive, progressive.size() / 2),
         "(Premature end of JPEG file)"},
        {"arithmetic JPEG without its end", cut(coded, coded.size() - 2), "(Premature end of JPEG file)"},
        {"arithmetic JPEG with restart markers cut, with an end",
         testjpegs::cutWithEnd(restarted, restarted.size() / 2), "JPEG data is damaged"},
        // Its first scan's data read as that of a larger frame.
        {"progressive arithmetic JPEG with the scans of a 48 x 32 one in a 2048 x 2048 frame",
         testjpegs::withFrameSize(testjpegs::writeJpeg({48, 32, 32, 0}, layered), 2048, 2048),
         "(Corrupt JPEG data: bad arithmetic code)"},
        // Its data runs out at once. (libjpeg sets the memory of all its
        // coefficients aside, which the capped test of huge images forbids.)
        {"progressive arithmetic JPEG of 18000 x 18000 cut in its first scan",
         cut(testjpegs::withFrameSize(progressive, 18000, 18000), firstScan + 8), "(Premature end of JPEG file)"},
        // Read where libjpeg-turbo takes no fast path, which decodes a bad
        // code as zero and says nothing.
        {"Huffman-coded JPEG with restart markers, four bytes of its first interval overwritten",
         with(huffmanRestarted, huffmanScan + 10, {0xFE, 0xFE, 0xFE, 0xFE}), "(Corrupt JPEG data: bad Huffman code)"},
        {"progressive JPEG refining a DC already complete",
         withLastScanTwice(testjpegs::writeJpeg({}, refinedDc)), "(Inconsistent progression sequence"},
        {"progressive JPEG of 568 scans", testjpegs::writeJpeg({64, 64}, manyScans),
         "it has more than 500 scans, more than Velmo reads"},
        {"PNG cut in its data", cut(png, png.size() / 2), "PNG data is damaged"},
        {"PNG with a bad checksum", with(png, 29, {0xDE, 0xAD}), "PNG data is damaged"},
        // After its last row, the rest of its data chunk is still checked.
        {"PNG with a bad checksum on its last data chunk", with(png, png.size() - 16, {0xDE, 0xAD}),
         "PNG data is damaged (IDAT: CRC error)"},
        {"PNG cut in the checksum of its last data chunk", cut(png, png.size() - 14),
         "PNG data is damaged (the file ends early)"},
        {"PNG of 50000 x 50000", with(png, 16, {0, 0, 0xC3, 0x50, 0, 0, 0xC3, 0x50}), "too large (50000 x 50000"},
        {"PNG chunk longer than the file", pngClaimingGigabytes, "bytes, more than the file holds"},
        {"BMP of 50000 x 50000", bigBmp.bytes(), "too large (50000 x 50000"},
        {"RLE BMP of 50000 x 50000", bigRle.bytes(), "too large (50000 x 50000"},
        {"BMP claiming more rows than it holds", tallBmp.bytes(), "fewer pixels than its header claims"},
        {"BMP cut in its pixels", cut(bmp, bmp.size() - 7), "fewer pixels than its header claims"},
        {"BMP cut in its header", cut(bmp, 30), "header is cut short"},
        {"BMP palette larger than allowed", manyColours.bytes(), "palette has 17 colours, more than 16"},
        {"RLE8 run past its row, then a delta past the last row", longRun.bytes(), "delta goes past the image"},
        {"RLE4 literal past its row, then a delta past the row", longLiteral.bytes(), "delta goes past the image"},
        {"RLE delta past the image", farDelta.bytes(), "delta goes past the image"},
        {"RLE data cut short", cutRle.bytes(), "run-length data is cut short"},
        {"BMP of zero width", zeroWide.bytes(), "no pixels (0 x 3)"},
        {"BMP of negative width", negativeWide.bytes(), "no pixels (-5 x 3)"},
        {"BMP of zero height", zeroHigh.bytes(), "no pixels (5 x 0)"},
        {"BMP with an unknown header", with(bmp, 14, {41}), "header has an unknown size (41)"},
        {"BMP of 7 bits a pixel", with(bmp, 28, {7}), "bit depth (7)"},
        {"BMP pixels past the end", with(bmp, 10, {0xFF, 0xFF, 0, 0}), "past the end of the file"},
        {"not an image", Bytes{'G', 'I', 'F', '8', '9', 'a'}, "not a PNG, JPEG or BMP image"},
        {"empty", Bytes{}, "not a PNG, JPEG or BMP image"},
    };
    for (const auto& c : cases) {
        images::Image image;
        std::string why;
        EXPECT_FALSE(images::decodeImage(c.bytes.data(), c.bytes.size(), image, why)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    }
}

// Bytes before a marker that belong to none are all libjpeg warns of: the
// file loads with the pixels of the file without them, junk right after the
// start marker too (a file is a JPEG by that marker alone).
TEST_F(ImageDecoderTest, JpegsWithJunkBeforeAMarkerLoadAsTheirCleanFiles)
{
    const Bytes jpeg = engineJpeg();
    const std::size_t sos = findMarker(jpeg, 0xDA);
    ASSERT_TRUE(sos);
    testjpegs::Coding layered;
    layered.progressive = true;
    const Bytes progressive = testjpegs::writeJpeg({}, layered);
    const auto inserted = [](Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> junk) {
        bytes.insert(bytes.begin() + std::ptrdiff_t(at), junk);
        return bytes;
    };
    const struct {
        const char* name;
        const Bytes& clean;
        Bytes bytes;
    } cases[] = {
        {"two zero bytes after the start marker", jpeg, inserted(jpeg, 2, {0, 0})},
        {"arithmetic-coded progressive, junk after the start marker", progressive,
         inserted(progressive, 2, {0x12, 0x34, 0x56})},
        {"two zero bytes before the scan header", jpeg, inserted(jpeg, sos, {0, 0})},
    };
    for (const auto& c : cases) {
        images::Image clean, decoded;
        std::string why;
        ASSERT_TRUE(images::decodeImage(c.clean.data(), c.clean.size(), clean, why)) << c.name << ": " << why;
        EXPECT_TRUE(images::decodeImage(c.bytes.data(), c.bytes.size(), decoded, why)) << c.name << ": " << why;
        EXPECT_TRUE(decoded.pixels == clean.pixels) << c.name << ": not the clean file's pixels";
    }
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct CappedDecode {
    bool decoded = false;
    std::string why;
    bool capHolds = false; // the cap refused an allocation of the declared size
};

// Decodes in a child process whose address space is capped a little above
// what it already uses, so a decoder that allocated the declared size up
// front cannot (it would say there is not enough memory).
CappedDecode decodeUnderCap(const Bytes& bytes, std::size_t declaredBytes)
{
    constexpr std::size_t kHeadroom = 256u << 20;
    CappedDecode result;
    int channel[2];
    if (::pipe(channel) != 0)
        return result;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t cap = pages * std::size_t(::sysconf(_SC_PAGESIZE)) + kHeadroom;
        const rlimit limit{cap, cap};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        images::Image image;
        std::string why;
        const bool decoded = images::decodeImage(bytes.data(), bytes.size(), image, why);
        void* whole = std::malloc(declaredBytes);
        const std::string report = std::string(decoded ? "1" : "0") + (whole ? "0" : "1") + why;
        std::free(whole);
        const bool written = ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.size() < 2) {
        result.why = "the decoding process failed (status " + std::to_string(status) + ")";
        return result;
    }
    result.decoded = report[0] == '1';
    result.capHolds = report[1] == '1';
    result.why = report.substr(2);
    return result;
}

} // namespace

// Little data declaring a huge image (each under the pixel limit): refused for
// the data, with no more memory than the data could fill.
TEST_F(ImageDecoderTest, HugeImagesWithLittleDataAreRefusedBeforeTheirPixelsAreAllocated)
{
    constexpr std::int32_t kSide = 18000; // 18000 x 18000 RGB: 927 MiB of pixels

    Bmp plain = trueColourBmp(24);
    plain.width = plain.height = kSide;
    Bmp rle = rleBmp(8);
    rle.width = rle.height = kSide;
    rle.data = {255, 3, 255, 4}; // two runs, then the data ends
    Bmp skipping = rleBmp(4);
    skipping.width = skipping.height = kSide;
    skipping.data.clear();
    for (int i = 0; i < kSide / 255; ++i) // deltas to the last rows, then the data ends
        skipping.data.insert(skipping.data.end(), {0, 2, 0, 255});
    skipping.data.insert(skipping.data.end(), {8, 0x12});

    const Bytes jpeg = engineJpeg();
    const std::size_t sof = findMarker(jpeg, 0xC0);
    ASSERT_TRUE(sof);
    const std::uint8_t hi = kSide >> 8, lo = kSide & 0xFF;
    const Bytes plainJpeg = testjpegs::writeJpeg({16, 16, 0, 0}, {});
    const Bytes plainRows = testjpegs::writeJpeg({kSide, 16, 0, 0}, {});

    const struct {
        const char* name;
        Bytes bytes;
        const char* why;
    } cases[] = {
        {"24-bit BMP with three rows", plain.bytes(), "fewer pixels than its header claims"},
        {"RLE8 BMP cut after two runs", rle.bytes(), "run-length data is cut short"},
        {"RLE4 BMP cut after deltas to its last rows", skipping.bytes(), "run-length data is cut short"},
        {"PNG cut after 2 rows", writtenPng(kSide, kSide, false, 2), "PNG data is damaged (the file ends early)"},
        {"interlaced PNG cut in its first pass", writtenPng(kSide, kSide, true, 40),
         "PNG data is damaged (the file ends early)"},
        {"JPEG with the scan of a 33 x 17 one", with(jpeg, sof + 5, {hi, lo, hi, lo}), "JPEG data is damaged"},
        // Data running out at once, without an end marker. (With one, it
        // would load: the rest decoded from zeros, a plain image.)
        {"arithmetic JPEG with the scan of a plain 16 x 16 one, without its end",
         cut(testjpegs::withFrameSize(plainJpeg, std::uint16_t(kSide), std::uint16_t(kSide)), plainJpeg.size() - 2),
         "(Premature end of JPEG file)"},
        {"arithmetic JPEG with the rows of a plain 18000 x 16 one, without its end",
         cut(testjpegs::withFrameSize(plainRows, std::uint16_t(kSide), std::uint16_t(kSide)), plainRows.size() - 2),
         "(Premature end of JPEG file)"},
    };
    const std::size_t declared = std::size_t(kSide) * kSide * 3;
    for (const auto& c : cases) {
        ASSERT_LT(c.bytes.size(), 200000u) << c.name;
        // The address-space cap cannot work beside the sanitizers' huge
        // reservations: there the refusal alone is checked.
        if (kSanitized) {
            images::Image image;
            std::string why;
            EXPECT_FALSE(images::decodeImage(c.bytes.data(), c.bytes.size(), image, why)) << c.name;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
            EXPECT_LT(image.pixels.capacity(), declared / 16) << c.name;
            continue;
        }
        const CappedDecode result = decodeUnderCap(c.bytes, declared);
        EXPECT_TRUE(result.capHolds) << c.name << ": the cap let the declared size through";
        EXPECT_FALSE(result.decoded) << c.name;
        EXPECT_NE(result.why.find(c.why), std::string::npos) << c.name << ": " << result.why;
    }
}

// Where memory runs out, a JPEG is refused saying so, not as damaged: a valid
// file of one DC scan (its data, from a plain 16 x 16 picture, decoded from
// zeros fills the frame) whose 16 000 x 16 000 coefficients libjpeg keeps
// whole, 768 MB, decoded in 256 MiB.
TEST_F(ImageDecoderTest, AJpegWithoutMemoryForItsCoefficientsIsRefusedForThat)
{
    if (kSanitized)
        GTEST_SKIP() << "the address-space cap cannot work beside the sanitizers' reservations";
    constexpr std::uint16_t kSide = 16000;
    testjpegs::Coding dcOnly;
    dcOnly.scans = {scan({0, 1, 2}, 0, 0)};
    const Bytes jpeg = testjpegs::withFrameSize(testjpegs::writeJpeg({16, 16, 0, 0}, dcOnly), kSide, kSide);
    const CappedDecode result = decodeUnderCap(jpeg, std::size_t(kSide) * kSide * 3);
    EXPECT_FALSE(result.decoded);
    EXPECT_NE(result.why.find("there is not enough memory to decode it"), std::string::npos) << result.why;
}

namespace {

// The work a decode of bytes reports before its pixels (0: none reported),
// whether it then loads or not.
std::uint64_t workOf(const std::uint8_t* bytes, std::size_t size, const images::Limits& given = {})
{
    std::uint64_t work = 0;
    images::Limits limits = given;
    limits.started = [&work](const images::DecodeStart& start) { work = start.work; };
    images::Image image;
    std::string why;
    images::decodeImage(bytes, size, image, why, limits);
    return work;
}

std::uint64_t workOf(const Bytes& bytes) { return workOf(bytes.data(), bytes.size()); }

// jpeg with values inserted at offset at.
Bytes inserted(Bytes jpeg, std::size_t at, const Bytes& values)
{
    jpeg.insert(jpeg.begin() + std::ptrdiff_t(at), values.begin(), values.end());
    return jpeg;
}

// The first count scans of jpeg, then an end marker.
Bytes firstScans(const Bytes& jpeg, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i <= count && (i == 0 || at); ++i)
        at = findMarker(jpeg, 0xDA, at + 2);
    return at ? testjpegs::cutWithEnd(jpeg, at) : jpeg;
}

// An arithmetic-coded progressive jpeg read as sequential (its frame marker
// changed): the same scans, never smoothed.
Bytes asSequential(Bytes jpeg)
{
    return with(jpeg, findMarker(jpeg, 0xCA) + 1, {0xC9});
}

} // namespace

// Every byte of a JPEG's coded data weighs by its coding, up to the marker
// that ends it: stuffed zeros, fill bytes and restart markers within it count
// as its bytes.
TEST_F(ImageDecoderTest, TheWorkOfAJpegCountsEachCodedByteByItsCoding)
{
    testjpegs::Coding huffman, arithmetic;
    huffman.arithmetic = false;
    const Bytes huffmanJpeg = testjpegs::writeJpeg({}, huffman);
    const Bytes arithmeticJpeg = testjpegs::writeJpeg({}, arithmetic);
    const Bytes plain = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    const Bytes stuffed = {0x12, 0xFF, 0x00, 0x34, 0xFF, 0x00, 0x56, 0x78};
    const Bytes restarts = {0x12, 0xFF, 0xD0, 0x34, 0xFF, 0xD7, 0x56, 0x78};
    const Bytes filled = {0x12, 0xFF, 0xFF, 0xFF, 0xD3, 0x34, 0x56, 0x78};
    const struct {
        const char* name;
        const Bytes& jpeg;
        const Bytes& added;
        std::uint64_t byteWork;
    } cases[] = {
        {"Huffman-coded bytes", huffmanJpeg, plain, images::jpegHuffmanByteWork},
        {"Huffman-coded stuffed zeros", huffmanJpeg, stuffed, images::jpegHuffmanByteWork},
        {"Huffman-coded restart markers", huffmanJpeg, restarts, images::jpegHuffmanByteWork},
        {"Huffman-coded fill bytes before a restart marker", huffmanJpeg, filled, images::jpegHuffmanByteWork},
        {"arithmetic-coded bytes", arithmeticJpeg, plain, images::jpegArithmeticByteWork},
        {"arithmetic-coded stuffed zeros", arithmeticJpeg, stuffed, images::jpegArithmeticByteWork},
        {"arithmetic-coded restart markers", arithmeticJpeg, restarts, images::jpegArithmeticByteWork},
    };
    for (const auto& c : cases) {
        const std::size_t data = testjpegs::scansOf(c.jpeg).at(0).data;
        const std::uint64_t before = workOf(c.jpeg);
        ASSERT_GT(before, 0u) << c.name;
        EXPECT_EQ(workOf(inserted(c.jpeg, data + 1, c.added)), before + c.added.size() * c.byteWork) << c.name;
    }
}

// libjpeg-turbo smooths the blocks of a progressive file (a second pass over
// every block of the frame) once its scans are read, when every component's
// DC coefficients came and some component's first nine AC coefficients did
// not all come to their last bit. The work counts that pass exactly where
// smoothing changes libjpeg's pixels. (The luminance, whose detail has the
// sharpest steps, lacks the coefficients.) Beside it, every block the
// progressive file keeps, smoothed or not; its sequential twin keeps its
// blocks too where its first scan leaves a component out.
TEST_F(ImageDecoderTest, TheWorkOfAProgressiveJpegCountsBlockSmoothingWhereLibjpegSmooths)
{
    const std::vector<jpeg_scan_info> complete = {scan({0, 1, 2}, 0, 0), scan({0}, 1, 63), scan({1}, 1, 63),
                                                  scan({2}, 1, 63)};
    const std::vector<jpeg_scan_info> dcApart = {scan({0, 1}, 0, 0), scan({2}, 0, 0), scan({0}, 1, 63),
                                                 scan({1}, 1, 63), scan({2}, 1, 63)};
    const std::vector<jpeg_scan_info> firstNineApart = {scan({0, 1, 2}, 0, 0), scan({0}, 1, 9), scan({1}, 1, 9),
                                                        scan({2}, 1, 9), scan({0}, 10, 63), scan({1}, 10, 63),
                                                        scan({2}, 10, 63)};
    const std::vector<jpeg_scan_info> fifthLast = {scan({0, 1, 2}, 0, 0), scan({1}, 1, 63), scan({2}, 1, 63),
                                                   scan({0}, 1, 4), scan({0}, 6, 63), scan({0}, 5, 5)};
    const std::vector<jpeg_scan_info> refinedLast = {scan({0, 1, 2}, 0, 0), scan({1}, 1, 63), scan({2}, 1, 63),
                                                     scan({0}, 1, 63, 0, 1), scan({0}, 1, 63, 1, 0)};
    const std::vector<jpeg_scan_info> dcRefinedLast = {scan({0, 1, 2}, 0, 0, 0, 1), scan({0}, 1, 63),
                                                       scan({1}, 1, 63), scan({2}, 1, 63),
                                                       scan({0, 1, 2}, 0, 0, 1, 0)};
    const struct {
        const char* name;
        const std::vector<jpeg_scan_info>& scans;
        std::size_t kept; //!< scans kept
        bool smoothed;
    } cases[] = {
        {"the DC scan alone", complete, 1, true},
        {"every coefficient to its last bit", complete, 4, false},
        {"the DC of one component never sent", dcApart, 1, false},
        {"the first nine AC of each component, no more", firstNineApart, 4, false},
        {"one component's fifth AC never sent", fifthLast, 5, true},
        {"one component's AC without its last bit", refinedLast, 4, true},
        {"the DC without its last bit, every AC whole", dcRefinedLast, 4, false},
    };
    constexpr unsigned kSide = 32;
    constexpr std::uint64_t kBlocks = 3 * (kSide / 8) * (kSide / 8);
    for (const auto& c : cases) {
        // Each DC coefficient a level a sample, so the detail's steps give
        // the smoothing something to predict.
        testjpegs::Coding coding;
        coding.fullChroma = true;
        coding.quality = 100;
        coding.scans = c.scans;
        const Bytes jpeg = firstScans(testjpegs::writeJpeg({kSide, kSide}, coding), c.kept);
        const Bytes smoothed = libjpegDecode(jpeg), unsmoothed = libjpegDecode(jpeg, false);
        ASSERT_FALSE(smoothed.empty()) << c.name;
        EXPECT_EQ(smoothed != unsmoothed, c.smoothed) << c.name << ": libjpeg disagrees";
        const std::uint64_t kept = c.scans.front().comps_in_scan < 3 ? 0 : images::jpegKeptBlockWork;
        const std::uint64_t smoothing = c.smoothed ? images::jpegSmoothedBlockWork : 0;
        EXPECT_EQ(workOf(jpeg) - workOf(asSequential(jpeg)), kBlocks * (kept + smoothing)) << c.name;
    }
}

// The work of an image is known from its header alone: a PNG that ends where
// its data begins reports it, and is then refused. An RGBA PNG's pixels take
// 4 bytes each, inflated and stored: 32 units a pixel, 2^31 at 8192 x 8192.
// 18 000 x 18 000 of them (1.21 GiB) exceed the bound on pixels, where RGB
// ones (927 MiB) would not. A JPEG's is known from its markers: a progressive
// one of its DC alone (smoothed) just under 2^31, from a few hundred bytes
// whose data ends before its end marker, refused right after its start.
TEST_F(ImageDecoderTest, AnImagesWorkAndSizeFollowFromItsHeaders)
{
    const Bytes dcOnly = testjpegs::sparseJpeg(7000, 7000, 3, 3, true);
    const std::size_t dcData = dcOnly.size() - 2 - testjpegs::scansOf(dcOnly).at(0).data;
    ASSERT_EQ(dcData, 1u) << "its coded bytes";
    const struct {
        const char* name;
        Bytes png;
        std::uint64_t work;
        const char* why;
    } cases[] = {
        {"RGBA 8192 x 8192", testpngs::startOnly(8192, 8192), 1ull << 31, "PNG data is damaged"},
        {"RGBA 8192 x 8191", testpngs::startOnly(8192, 8191), (1ull << 31) - 8192 * 32, "PNG data is damaged"},
        {"RGB 8192 x 8192", testpngs::startOnly(8192, 8192, 2), 3ull << 29, "PNG data is damaged"},
        {"RGBA 18000 x 18000", testpngs::startOnly(18000, 18000), 0,
         "it is too large (18000 x 18000, more than 1024 MiB of pixels)"},
        // 875 x 875 blocks of each of 3 components, 2 296 875 in all:
        // 7000 x 7000 x 3 bytes x 4 = 588 000 000 for the pixels, plus
        // 2 296 875 x (64 + 64 for its arithmetic-coded scan + 288 kept + 160
        // smoothed) = 1 323 000 000, plus 256 for its byte of coded data.
        {"progressive JPEG of 7000 x 7000, its DC alone", cut(dcOnly, dcOnly.size() - 2), 1911000256,
         "(Premature end of JPEG file)"},
    };
    for (const auto& c : cases) {
        std::uint64_t work = 0;
        images::Limits limits;
        limits.started = [&work](const images::DecodeStart& start) { work = start.work; };
        images::Image image;
        std::string why;
        EXPECT_FALSE(images::decodeImage(c.png.data(), c.png.size(), image, why, limits)) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(work, c.work) << c.name;
    }
}

// Files that end within the reach of the scan count, each held in a buffer of
// its exact size (a read past it is a sanitizer's report): refused, with the
// work of what they hold. A scan header is counted only as far as it goes,
// and a scan naming a component the frame lacks adds no work.
TEST_F(ImageDecoderTest, TheScanCountStaysInsideFilesThatEndInAMarkersReach)
{
    testjpegs::Coding huffman;
    huffman.arithmetic = false;
    const Bytes jpeg = testjpegs::writeJpeg({}, huffman);
    const std::size_t data = testjpegs::scansOf(jpeg).at(0).data;
    const std::size_t ff =
        std::size_t(std::find(jpeg.begin() + std::ptrdiff_t(data), jpeg.end(), 0xFF) - jpeg.begin());
    ASSERT_LT(ff + 1, jpeg.size() - 2) << "no FF in the coded data";
    const Bytes withoutEnd = cut(jpeg, jpeg.size() - 2);
    const auto ending = [&withoutEnd](const Bytes& bytes) { return inserted(withoutEnd, withoutEnd.size(), bytes); };
    const std::uint64_t whole = workOf(jpeg);
    // The luminance's blocks walked by a scan (256 x 192 pixels).
    constexpr std::uint64_t kLuminanceScan = DCTSIZE2 * 32 * 24;
    const struct {
        const char* name;
        Bytes bytes;
        std::uint64_t work;
    } cases[] = {
        {"cut right after an FF of its coded data", cut(jpeg, ff + 1),
         whole - (withoutEnd.size() - ff - 1) * images::jpegHuffmanByteWork},
        {"a second scan header FF DA 00 00 before its end marker", ending({0xFF, 0xDA, 0, 0, 0xFF, 0xD9}), whole},
        {"a second scan header longer than the file", ending({0xFF, 0xDA, 0, 12, 3, 1}), whole},
        {"a scan header that ends after its length", ending({0xFF, 0xDA, 0, 2}), whole},
        {"a scan header that ends after its first selector", ending({0xFF, 0xDA, 0, 3, 1}), whole},
        {"a scan header that ends before its progression's last byte",
         ending({0xFF, 0xDA, 0, 7, 1, 1, 0, 0, 0x3F}), whole + kLuminanceScan},
        {"a comment that ends one byte before the file", ending({0xFF, 0xFE, 0, 2, 0xFF}), whole},
        {"a scan naming a component the frame lacks",
         ending({0xFF, 0xDA, 0, 8, 1, 9, 0, 0, 0x3F, 0, 0xFF, 0xD9}), whole},
    };
    for (const auto& c : cases) {
        std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        images::Image image;
        std::string why;
        EXPECT_FALSE(images::decodeImage(exact.get(), c.bytes.size(), image, why)) << c.name;
        EXPECT_EQ(workOf(exact.get(), c.bytes.size()), c.work) << c.name;
    }
}

namespace {

// A PNG chunk: its length, type, data and checksum.
Bytes pngChunk(const char (&type)[5], const Bytes& data)
{
    Bytes chunk(12 + data.size());
    std::copy(type, type + 4, chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    const std::uint32_t crc = std::uint32_t(crc32(0, chunk.data() + 4, uInt(4 + data.size())));
    for (int i = 0; i < 4; ++i) {
        chunk[std::size_t(i)] = std::uint8_t(data.size() >> (24 - 8 * i));
        chunk[8 + data.size() + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return chunk;
}

// A PNG cut around its image data: the bytes before its first data chunk,
// the data of its data chunks, and the bytes after its last one.
struct PngParts {
    Bytes head;
    Bytes data;
    Bytes tail;
};

PngParts partsOf(const Bytes& png)
{
    PngParts parts;
    std::size_t first = 0, end = 0;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = std::size_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::equal(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8), "IDAT")) {
            first = first ? first : at;
            end = at + 12 + length;
            parts.data.insert(parts.data.end(), png.begin() + std::ptrdiff_t(at + 8),
                              png.begin() + std::ptrdiff_t(at + 8 + length));
        }
        at += 12 + length;
    }
    parts.head.assign(png.begin(), png.begin() + std::ptrdiff_t(first));
    parts.tail.assign(png.begin() + std::ptrdiff_t(end), png.end());
    return parts;
}

// zlib's stream of some bytes, then (flushed, in the same stream) of `zeros`
// zero bytes in blocks of 1 KiB, each flushed so that they take some room:
// 4 MiB in about 50 KiB. bytesEnd: where the bytes' data ends.
Bytes deflatedWithZeros(const Bytes& bytes, std::size_t zeros, std::size_t* bytesEnd = nullptr)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    Bytes out;
    const auto deflateAll = [&](const Bytes& in, int flush) {
        stream.next_in = const_cast<Bytef*>(in.data());
        stream.avail_in = uInt(in.size());
        do {
            std::uint8_t buffer[4096];
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.insert(out.end(), buffer, stream.next_out);
        } while (stream.avail_out == 0);
    };
    deflateAll(bytes, Z_SYNC_FLUSH);
    if (bytesEnd)
        *bytesEnd = out.size();
    const Bytes block(1024, 0);
    for (std::size_t i = 0; i < zeros / block.size(); ++i)
        deflateAll(block, Z_SYNC_FLUSH);
    deflateAll({}, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

Bytes inflated(const Bytes& data)
{
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    Bytes out;
    int status = Z_OK;
    while (status == Z_OK) {
        std::uint8_t buffer[4096];
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), buffer, stream.next_out);
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&stream);
    return out;
}

// Decodes bytes in a child process, from a copy whose pages within [from, to)
// are unreadable: "" when it decodes them, else how it failed (a read of those
// pages kills it).
std::string decodeWithUnreadable(const Bytes& bytes, std::size_t from, std::size_t to)
{
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t mapped = (bytes.size() + page - 1) / page * page;
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return "no memory to map";
    auto* copy = static_cast<std::uint8_t*>(memory);
    std::copy(bytes.begin(), bytes.end(), copy);
    const std::size_t first = (from + page - 1) / page * page, last = to / page * page;
    std::string failure;
    if (first >= last || ::mprotect(copy + first, last - first, PROT_NONE) != 0)
        failure = "no page to make unreadable";
    const pid_t child = failure.empty() ? ::fork() : -1;
    if (child == 0) {
        images::Image image;
        std::string why;
        ::_exit(images::decodeImage(copy, bytes.size(), image, why) ? 0 : 1);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        failure = WIFEXITED(status) && WEXITSTATUS(status) == 1
                      ? "refused"
                      : "the decode read the unreadable bytes (status " + std::to_string(status) + ")";
    ::munmap(memory, mapped);
    return failure;
}

Bytes pixelsOf(const Bytes& png)
{
    images::Image image;
    std::string why;
    EXPECT_TRUE(images::decodeImage(png.data(), png.size(), image, why)) << why;
    return image.pixels;
}

} // namespace

// The decode stops at the last row of the last pass: the rest of the image
// data (here 4 MiB of zeros in its stream) and the chunks after it are never
// read, past a margin of a few pieces of data.
TEST_F(ImageDecoderTest, APngIsNotReadPastItsLastRow)
{
    constexpr std::size_t kMargin = 16u << 10;
    const struct {
        const char* name;
        Bytes png;
    } cases[] = {
        {"RGB", writtenPng(64, 48, false)},
        {"interlaced RGB", writtenPng(64, 48, true)},
    };
    for (const auto& c : cases) {
        const PngParts parts = partsOf(c.png);
        std::size_t rowsEnd = 0;
        const Bytes data = deflatedWithZeros(inflated(parts.data), 4u << 20, &rowsEnd);
        Bytes png = parts.head;
        const Bytes chunk = pngChunk("IDAT", data);
        png.insert(png.end(), chunk.begin(), chunk.end());
        png.insert(png.end(), parts.tail.begin(), parts.tail.end());
        const std::size_t unread = parts.head.size() + 8 + rowsEnd + kMargin;
        ASSERT_GT(png.size(), unread + (32u << 10)) << c.name;
        EXPECT_EQ(decodeWithUnreadable(png, unread, png.size()), "") << c.name;
        EXPECT_TRUE(pixelsOf(png) == pixelsOf(c.png)) << c.name << ": not the pixels of the file without the zeros";
    }
}

// zTXt and iTXt chunks, and an iCCP one where no gAMA chunk is (libpng takes
// none of them into the pixels), are passed over unread: here each holds 4
// MiB of zeros. Where a gAMA chunk is, the profile is read as before: libpng
// drops a gamma stated after a broken profile (and any for an sRGB one). Its
// work then counts the most libpng inflates it to: as much as it allocates,
// the file's size and 4 MiB.
TEST_F(ImageDecoderTest, CompressedChunksThatMakeNoPixelsAreNotRead)
{
    const Bytes plain = writtenPng(16, 8, false); // no gamma or colour chunk
    const Bytes zeros = deflatedWithZeros({}, 4u << 20);
    const auto after = [](const char* prefix, std::size_t length, const Bytes& rest) {
        Bytes data(prefix, prefix + length);
        data.insert(data.end(), rest.begin(), rest.end());
        return data;
    };
    const Bytes gamma = pngChunk("gAMA", {0, 1, 0x86, 0xA0}); // 1.0
    const Bytes profile = pngChunk("iCCP", after("Profile\0\0", 9, zeros));
    constexpr std::size_t kHeader = 33;                       // signature and IHDR chunk
    const struct {
        const char* name;
        Bytes chunks; // after the header
        bool unread;  // the data of the last chunk
    } cases[] = {
        {"zTXt", pngChunk("zTXt", after("Comment\0\0", 9, zeros)), true},
        {"iTXt", pngChunk("iTXt", after("Comment\0\1\0\0\0", 12, zeros)), true},
        {"iCCP", profile, true},
        {"iCCP before a gAMA", inserted(profile, profile.size(), gamma), false},
    };
    for (const auto& c : cases) {
        const Bytes png = inserted(plain, kHeader, c.chunks);
        const std::size_t end = kHeader + c.chunks.size();
        if (c.unread) {
            EXPECT_EQ(decodeWithUnreadable(png, end - 4 - zeros.size(), end), "") << c.name;
        }
        EXPECT_TRUE(pixelsOf(png) == pixelsOf(plain)) << c.name << ": not the pixels of the file without it";
        EXPECT_EQ(workOf(png), workOf(plain) + (c.unread ? 0 : (png.size() + (4u << 20)) * images::pngByteWork))
            << c.name;
    }
    EXPECT_FALSE(pixelsOf(inserted(plain, kHeader, gamma)) == pixelsOf(plain)) << "a gamma of 1.0 changes nothing";
}
