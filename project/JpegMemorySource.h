#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio> // before jpeglib.h
#include <vector>

#include <jpeglib.h>

namespace images {

//! A libjpeg data source over a buffer, as jpeg_mem_src is (it never reads
//! past the buffer; a read past its end gets an end marker and the warning
//! JWRN_JPEG_EOF), that also shows where arithmetic-coded data runs out.
//!
//! Arithmetic-coded data may leave out the zero bytes at its end: the decoder
//! supplies zeros once it meets the marker that follows, and warns of nothing,
//! so data cut short decodes as if whole. Here the marker that closes each
//! scan of an arithmetic-coded file comes after spareZeros zero bytes, given
//! only while the scan still has rows to decode: a scan that asks for them
//! has run out of data (ranOut()), and one that meets the marker all the same
//! (the decoder's unread_marker set during the scan) needed more zeros than
//! any encoder leaves out. Restart markers are left as they are: a scan cut
//! before one no longer finds it, which libjpeg does report.
class JpegMemorySource {
public:
    //! The zero bytes before each closing marker. libjpeg's encoder leaves
    //! out 2 or 3 after a detailed picture, 15 to 30 after a plain area of one
    //! to 56 million pixels, under 48 after one of 159 million (nearly half
    //! of the largest image); decoding zeros in place of detailed data takes
    //! far more.
    static constexpr std::size_t spareZeros = 64;

    //! Where a scan first asked for data past its end.
    struct RunOut {
        int scan = 0;               //!< the scan's number (cinfo->input_scan_number); 0: none yet
        std::uint32_t iMcuRow = 0;  //!< the iMCU row being decoded (cinfo->input_iMCU_row)
    };

    //! A source over size bytes at data (borrowed; outlives the source).
    JpegMemorySource(const std::uint8_t* data, std::size_t size);
    JpegMemorySource(const JpegMemorySource&) = delete;
    JpegMemorySource& operator=(const JpegMemorySource&) = delete;

    //! Makes this info's source (info borrows it: it must outlive the decoding).
    void attach(jpeg_decompress_struct& info);
    //! The last time a scan ran out of data.
    const RunOut& ranOut() const { return ranOut_; }

private:
    static JpegMemorySource& of(j_decompress_ptr info);
    static void initSource(j_decompress_ptr info);
    static boolean fillInputBuffer(j_decompress_ptr info);
    static void skipInputData(j_decompress_ptr info, long count);
    static void termSource(j_decompress_ptr info);

    //! Serves data from at up to the next scan end (or the buffer's end).
    void serve(j_decompress_ptr info, std::size_t at);

    jpeg_source_mgr manager_; // first: libjpeg's pointer to it is one to the source
    const std::uint8_t* data_;
    std::size_t size_;
    //! Offsets of the markers that close scans, ascending.
    std::vector<std::size_t> scanEnds_;
    std::size_t served_ = 0;         // end of the data served last
    std::size_t zerosGivenAt_ = ~std::size_t{0}; // the scan end whose zeros were given
    RunOut ranOut_;
};

} // namespace images
