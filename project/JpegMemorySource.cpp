#include "project/JpegMemorySource.h"

#include <jerror.h>

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace images {
namespace {

constexpr std::uint8_t kMarker = 0xFF;

bool isRestart(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

// Markers without a length after them.
bool standsAlone(std::uint8_t code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD9); }

// The offset of the marker that ends the entropy-coded data from at (the
// first of its 0xFF bytes), restart markers and stuffed zeros being part of
// the data; size when there is none.
std::size_t entropyEnd(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    while (at < size) {
        at = std::size_t(std::find(data + at, data + size, kMarker) - data);
        if (at == size)
            return size;
        std::size_t code = at + 1;
        while (code < size && data[code] == kMarker)
            ++code;
        if (code == size)
            return size;
        if (data[code] != 0 && !isRestart(data[code]))
            return at;
        at = code + 1;
    }
    return size;
}

// The offsets at which the scans' data ends, walking the markers as libjpeg
// reads them: bytes between markers are skipped, segments by their length.
std::vector<std::size_t> findScanEnds(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::size_t> ends;
    std::size_t at = 2; // past the start of image
    while (at + 1 < size) {
        if (data[at] != kMarker || data[at + 1] == kMarker || data[at + 1] == 0) {
            ++at;
            continue;
        }
        const std::uint8_t code = data[at + 1];
        at += 2;
        if (code == 0xD9) // end of image: libjpeg reads no further
            break;
        if (standsAlone(code))
            continue;
        if (at + 2 > size)
            break;
        const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
        at += length < 2 ? 2 : length;
        if (code == 0xDA && at < size) {
            at = entropyEnd(data, size, at);
            ends.push_back(at);
        }
    }
    return ends;
}

// What a read past the end gets, as from jpeg_mem_src.
const JOCTET kFakeEnd[2] = {kMarker, JPEG_EOI};
const JOCTET kZeros[JpegMemorySource::spareZeros] = {};

} // namespace

JpegMemorySource::JpegMemorySource(const std::uint8_t* data, std::size_t size)
    : manager_{}, data_(data), size_(size), scanEnds_(findScanEnds(data, size))
{
    static_assert(std::is_standard_layout<JpegMemorySource>::value, "of() needs manager_ at the start");
    manager_.init_source = initSource;
    manager_.fill_input_buffer = fillInputBuffer;
    manager_.skip_input_data = skipInputData;
    manager_.resync_to_restart = jpeg_resync_to_restart;
    manager_.term_source = termSource;
}

void JpegMemorySource::attach(jpeg_decompress_struct& info) { info.src = &manager_; }

JpegMemorySource& JpegMemorySource::of(j_decompress_ptr info)
{
    return *reinterpret_cast<JpegMemorySource*>(info->src);
}

void JpegMemorySource::initSource(j_decompress_ptr info) { of(info).serve(info, 0); }

void JpegMemorySource::serve(j_decompress_ptr info, std::size_t at)
{
    const auto next = std::upper_bound(scanEnds_.begin(), scanEnds_.end(), at);
    const std::size_t end = next == scanEnds_.end() ? size_ : *next;
    info->src->next_input_byte = data_ + at;
    info->src->bytes_in_buffer = end - at;
    served_ = end;
}

boolean JpegMemorySource::fillInputBuffer(j_decompress_ptr info)
{
    // What was served ends at a scan end or at the end of the buffer.
    JpegMemorySource& source = of(info);
    const bool scanDecoding = info->input_scan_number > 0 && info->input_iMCU_row < info->total_iMCU_rows;
    if (info->arith_code && scanDecoding && source.zerosGivenAt_ != source.served_) {
        source.zerosGivenAt_ = source.served_;
        source.ranOut_ = {info->input_scan_number, info->input_iMCU_row};
        info->src->next_input_byte = kZeros;
        info->src->bytes_in_buffer = sizeof kZeros;
        return TRUE;
    }
    if (source.served_ < source.size_) {
        source.serve(info, source.served_);
        return TRUE;
    }
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kFakeEnd;
    info->src->bytes_in_buffer = sizeof kFakeEnd;
    return TRUE;
}

void JpegMemorySource::skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    std::size_t left = static_cast<std::size_t>(count);
    while (left > info->src->bytes_in_buffer) {
        left -= info->src->bytes_in_buffer;
        fillInputBuffer(info);
    }
    info->src->next_input_byte += left;
    info->src->bytes_in_buffer -= left;
}

void JpegMemorySource::termSource(j_decompress_ptr) {}

} // namespace images
