#pragma once

// JPEGs written by libjpeg for the decoder's tests and the JPEG fuzzer's
// seeds: Huffman- or arithmetic-coded, sequential or progressive, and the
// damage done to them.

#include <cstddef>
#include <cstdint>
#include <cstdio> // before jpeglib.h
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace testjpegs {

using Bytes = std::vector<std::uint8_t>;

//! A picture: detailed (streets, blocks and texture, as a town map) in its
//! first detailedRows rows, plain grey of plainLevel below.
struct Picture {
    unsigned width = 256;
    unsigned height = 192;
    unsigned detailedRows = 192;
    std::uint8_t plainLevel = 0;
    bool gradient = false; //!< the detailed rows smooth instead: red at the top to blue at the bottom
};

//! How the picture is written.
struct Coding {
    bool arithmetic = true;
    bool progressive = false;
    unsigned restartRows = 0; //!< MCU rows between restart markers; 0: none
    bool grey = false;        //!< one component instead of YCbCr
    bool fullChroma = false;  //!< chroma at full resolution (4:4:4), not halved both ways
    int quality = 90;
    //! A scan script of its own (progressive); empty: libjpeg's.
    std::vector<jpeg_scan_info> scans;
    //! Written sequential and Huffman-coded first, then its coefficients
    //! rewritten in this coding, as jpegtran does.
    bool transcoded = false;
};

//! What libjpeg writes of a width x height image of components samples a
//! pixel in colour space input: setUp adjusts its defaults, row fills the
//! samples of row y.
Bytes compress(unsigned width, unsigned height, J_COLOR_SPACE input, int components,
               const std::function<void(jpeg_compress_struct&)>& setUp,
               const std::function<void(unsigned y, JSAMPLE* samples)>& row);

//! The picture written by libjpeg.
Bytes writeJpeg(const Picture& picture, const Coding& coding);

//! jpeg's coefficients rewritten losslessly in coding (its arithmetic,
//! progressive, restartRows and scans).
Bytes transcode(const Bytes& jpeg, const Coding& coding);

//! The first size bytes of jpeg followed by an end-of-image marker.
Bytes cutWithEnd(const Bytes& jpeg, std::size_t size);

//! jpeg with its frame header saying width x height (its data unchanged).
Bytes withFrameSize(Bytes jpeg, std::uint16_t width, std::uint16_t height);

//! A frame of width x height pixels (chroma at full resolution; CMYK when
//! components is 4) holding the arithmetic-coded data of a plain 16 x 16
//! picture, from which libjpeg decodes the rest from zeros: one scan of its
//! first named components, sequential or progressive (of their DC
//! coefficients alone), and no other.
Bytes sparseJpeg(std::uint16_t width, std::uint16_t height, int components, int named, bool progressive);

//! A progression of count scans (at most 1 + 3 x 63 x 11) for three
//! components: the DC coefficients of all three, then one AC coefficient of
//! one component a scan, bit level by bit level from the 11th (the most
//! libjpeg's encoder writes); later coefficients keep their higher levels only.
//! Each scan walks every block of its component: a long decode from a small
//! file.
std::vector<jpeg_scan_info> singleCoefficientScans(unsigned count);

//! jpeg with comment segments after its start marker, holding bytes bytes in
//! all (whole segments of up to 65 533).
Bytes withComments(const Bytes& jpeg, std::size_t bytes);

//! Where a scan of jpeg starts its entropy-coded data, and what it holds.
struct Scan {
    std::size_t data = 0; //!< offset of its first data byte
    int components = 0;
    int spectralStart = 0; //!< Ss
    int refinedBit = 0;    //!< Ah: 0 for a first scan
};

//! The scans of jpeg, in order.
std::vector<Scan> scansOf(const Bytes& jpeg);

} // namespace testjpegs
