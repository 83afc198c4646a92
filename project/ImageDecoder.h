#pragma once

// Velmo's own image decoders: PNG (libpng), JPEG (libjpeg-turbo) and BMP (our
// reader). Any bytes may come in; a damaged or oversized image is refused with
// a reason, never read outside its buffer, never decoded without a size check
// first. No engine code: the image-source registry turns the result into a
// texture, the fuzzers call these directly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace images {

//! Decoded pixel layouts, byte for byte as the engine keeps them.
enum class Layout {
    Rgb,  //!< R, G, B: the engine's R8G8B8
    Bgra, //!< B, G, R, A: the engine's A8R8G8B8 (little-endian u32 ARGB)
};

//! The work a decode asks for, read from the file before any pixel is
//! decoded, in units of about one sample visited once (0.3 to 0.6 ns of one
//! core of a quiet machine): pixelByteWork for each byte of pixels (stored,
//! then made a texture), and what the format adds. A PNG: pngByteWork for
//! each byte of pixels it inflates and unfilters, and for each byte of the
//! most a colour profile it reads (one beside a gamma) may inflate to. A
//! JPEG (decodeJpeg): each scan walks every block of the components it names, with data or without, a
//! unit a sample, and an arithmetic-coded one decodes each of those blocks
//! too (jpegArithmeticBlockWork a block, from zeros where its data has
//! ended); each byte of coded data costs jpegHuffmanByteWork or
//! jpegArithmeticByteWork; a frame of more than one scan (progressive, or a
//! first scan that leaves a component out) keeps every block of every
//! component, which libjpeg zeroes, keeps and transforms, named by a scan or
//! not (jpegKeptBlockWork a block); and where a progressive file leaves some
//! of the first coefficients out or unrefined, libjpeg smooths every block of
//! the frame in a second pass (jpegSmoothedBlockWork a block more). The block
//! weights are fitted to the time, system time included, that such files
//! take against a baseline photo's.
constexpr std::uint64_t pixelByteWork = 4;
constexpr std::uint64_t pngByteWork = 4;
constexpr std::uint64_t jpegHuffmanByteWork = 32;
constexpr std::uint64_t jpegArithmeticByteWork = 256;
constexpr std::uint64_t jpegArithmeticBlockWork = 64;
constexpr std::uint64_t jpegKeptBlockWork = 288;
constexpr std::uint64_t jpegSmoothedBlockWork = 160;

//! What a decode is about to make, and the work it asks for.
struct DecodeStart {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Layout layout = Layout::Rgb;
    std::uint64_t work = 0;
};

//! Bounds on every decoded image, checked before pixels are allocated.
struct Limits {
    std::uint32_t maxSide = 32768;            //!< pixels on either side
    std::uint64_t maxPixelBytes = 1ull << 30; //!< bytes of decoded pixels
    //! Called once the size is known and accepted, before any pixel is
    //! decoded (a caller can say that a long decode begins). May be empty.
    std::function<void(const DecodeStart& start)> started;
};

enum class Format { Unknown, Png, Jpeg, Bmp };

//! The format by the data's first bytes (the file name plays no part).
Format sniffFormat(const std::uint8_t* data, std::size_t size);


inline unsigned bytesPerPixel(Layout layout) { return layout == Layout::Rgb ? 3u : 4u; }
//! The bytes width x height pixels of layout take (sides of 32 bits at most).
inline std::uint64_t pixelBytes(std::uint64_t width, std::uint64_t height, Layout layout)
{
    return width * height * bytesPerPixel(layout);
}

//! A decoded image: rows top to bottom, no padding between them.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Layout layout = Layout::Rgb;
    std::vector<std::uint8_t> pixels;
};

//! "" when width x height pixels of layout are within the limits, else why not.
std::string checkSize(std::int64_t width, std::int64_t height, Layout layout, const Limits& limits);

//! Sets image to width x height pixels of layout, none of them stored yet, if
//! the limits allow, and tells limits.started, the work being the pixels'
//! and formatWork; else false with why.
bool startImage(Image& image, std::int64_t width, std::int64_t height, Layout layout, const Limits& limits,
                std::string& why, std::uint64_t formatWork = 0);

//! Row y (below its height) of an image begun by startImage, its storage
//! grown to hold rows 0..y (rows new to it are zero). Storage follows the rows
//! a decoder reaches, so a file that ends early costs about what its data
//! produced, not the size its header declares. nullptr, with why, when memory
//! runs out.
std::uint8_t* growToRow(Image& image, std::uint32_t y, std::string& why);

//! startImage with every row stored at once: for data already known to fill
//! the image.
bool allocate(Image& image, std::int64_t width, std::int64_t height, Layout layout, const Limits& limits,
              std::string& why);

//! Each decoder: true with image filled, or false with why set; image is
//! then unspecified.
bool decodePng(const std::uint8_t* data, std::size_t size, Image& image, std::string& why,
               const Limits& limits = {});
bool decodeJpeg(const std::uint8_t* data, std::size_t size, Image& image, std::string& why,
                const Limits& limits = {});
bool decodeBmp(const std::uint8_t* data, std::size_t size, Image& image, std::string& why,
               const Limits& limits = {});

//! Picks the decoder by sniffFormat; any other format is refused.
bool decodeImage(const std::uint8_t* data, std::size_t size, Image& image, std::string& why,
                 const Limits& limits = {});

} // namespace images
