// JPEG through libjpeg-turbo, read from memory by jpeg_mem_src (it never
// reads past the buffer: a read past its end gets an end marker and the
// warning JWRN_JPEG_EOF). Errors return through setjmp instead of exiting;
// data damage that libjpeg only warns about (a file cut short, a bad Huffman
// code) refuses the image too. Arithmetic-coded data cut short before an end
// marker decodes from zeros without a word, as valid data whose coder left
// its trailing zero bytes out does: no decoder can tell the two apart, so it
// loads. Decoded as the engine decodes: RGB with plain upsampling. CMYK and
// YCCK (which libjpeg turns into CMYK) are folded to RGB without a colour
// profile, R = (1 - C)(1 - K) and so on: samples are taken as inverted
// (0 = full ink) when the file has Adobe's APP14 marker, as Photoshop and
// libjpeg write them, else as plain ink amounts.
#include "project/ImageDecoder.h"

#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace images {
namespace {

// More scans than any encoder writes; a crafted progressive file with
// thousands of them would take minutes.
constexpr int kMaxScans = 500;

// libjpeg's memory for any frame inside limits. A file of more than one scan
// keeps all its coefficients, 2 bytes a sample: at most 4 full-size
// components (CMYK) for each pixel the bound allows, on a frame padded to
// whole MCUs (up to 31 pixels past each side). Its working memory measures
// 32 rows of 4 samples across the frame and 20 KiB: twice the rows and 1 MiB
// are allowed.
long memoryBound(const Limits& limits)
{
    constexpr std::uint64_t kComponents = 4;
    const std::uint64_t side = limits.maxSide;
    const std::uint64_t padded = limits.maxPixelBytes / bytesPerPixel(Layout::Rgb) + 62 * side + 31 * 31;
    const std::uint64_t working = (1u << 20) + 64 * kComponents * side;
    return long(padded * kComponents * sizeof(JCOEF) + working);
}

struct JpegJob {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const Limits* limits;
    Image* image;
    std::string* why;
    std::vector<std::uint8_t> cmykRow;
    bool tooManyScans = false;
};

JpegJob& jobOf(j_common_ptr info) { return *reinterpret_cast<JpegJob*>(info->err); }

[[noreturn]] void onError(j_common_ptr info)
{
    JpegJob& job = jobOf(info);
    info->err->format_message(info, job.message);
    std::longjmp(job.jump, 1);
}

// Warnings (level -1) about damaged data end the decoding like errors.
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        onError(info);
    default:
        break;
    }
}

// a * b / 255, rounded.
std::uint8_t scaled(unsigned a, unsigned b) { return std::uint8_t((a * b + 127) / 255); }

// One row of C, M, Y, K samples into R, G, B.
void foldCmyk(const std::uint8_t* cmyk, std::size_t width, bool inverted, std::uint8_t* rgb)
{
    // The share of light a sample lets through, out of 255.
    const auto light = [inverted](std::uint8_t sample) { return inverted ? unsigned(sample) : 255u - sample; };
    for (std::size_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = light(cmyk[3]);
        for (int c = 0; c < 3; ++c)
            rgb[c] = scaled(light(cmyk[c]), k);
    }
}

void onProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        JpegJob& job = jobOf(info);
        job.tooManyScans = true;
        std::longjmp(job.jump, 1);
    }
}

// Where the entropy-coded data from at ends: at the next marker that is not a
// stuffed zero, a fill byte or a restart marker (or the end of the data).
std::size_t codedDataEnd(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        if (!found)
            return size;
        at = std::size_t(static_cast<const std::uint8_t*>(found) - data);
        if (at + 1 >= size)
            return size;
        const std::uint8_t next = data[at + 1];
        if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7))
            return at;
        ++at;
    }
    return size;
}

// The first coefficients of a block, in zigzag order, that libjpeg-turbo
// looks at to decide whether a progressive file's blocks are smoothed
// (jdcoefct.c).
constexpr int kSmoothedCoefficients = 10;

// The scans met so far: the work they ask for, and the bit each component's
// first coefficients were last decoded to (libjpeg's coef_bits; -1: not yet).
struct ScanTally {
    ScanTally() { std::memset(bits, 0xFF, sizeof bits); } // -1 each
    std::uint64_t work = 0;
    int scans = 0;
    int bits[MAX_COMPONENTS][kSmoothedCoefficients];
};

std::uint64_t blocksOf(const jpeg_component_info& component)
{
    return std::uint64_t(component.width_in_blocks) * component.height_in_blocks;
}

// The frame's component of id, or -1.
int componentOf(const jpeg_decompress_struct& info, int id)
{
    for (int c = 0; c < info.num_components; ++c)
        if (info.comp_info[c].component_id == id)
            return c;
    return -1;
}

// Counts a scan by its header (the bytes after its length field): each block
// of the components it names is walked, each coefficient from Ss to Se of
// them decoded to bit Al.
void tallyScan(const jpeg_decompress_struct& info, const std::uint8_t* header, std::size_t length,
               ScanTally& tally)
{
    const std::size_t named = length > 0 ? header[0] : 0;
    const bool progression = length >= 4 + 2 * named;
    const int first = progression ? header[1 + 2 * named] : 0;
    const int last = progression ? header[2 + 2 * named] : -1;
    const int bit = progression ? header[3 + 2 * named] & 0x0F : 0;
    const std::uint64_t blockWork = DCTSIZE2 + (info.arith_code ? jpegArithmeticBlockWork : 0);
    ++tally.scans;
    for (std::size_t i = 0; i < named && 1 + 2 * i < length; ++i) {
        const int c = componentOf(info, header[1 + 2 * i]);
        if (c < 0)
            continue;
        tally.work += blockWork * blocksOf(info.comp_info[c]);
        for (int k = first; k <= last && k < kSmoothedCoefficients; ++k)
            tally.bits[c][k] = bit;
    }
}

// Whether libjpeg-turbo smooths the blocks once the scans are read: in a
// progressive file whose DC coefficients came for every component, when some
// component's first coefficients lack bits (never came, or not refined to the
// last bit).
bool smoothed(const jpeg_decompress_struct& info, const ScanTally& tally)
{
    if (!info.progressive_mode)
        return false;
    bool lacking = false;
    for (int c = 0; c < info.num_components; ++c) {
        if (tally.bits[c][0] < 0)
            return false;
        for (int k = 1; k < kSmoothedCoefficients; ++k)
            lacking = lacking || tally.bits[c][k] != 0;
    }
    return lacking;
}

// The work a JPEG's data asks for beyond its pixels (see DecodeStart), read
// from its markers after libjpeg has read the frame and the first scan
// header, decoding nothing: the scans libjpeg will read, their coded data,
// the blocks it keeps and the smoothing after them.
std::uint64_t scanWork(const jpeg_decompress_struct& info, const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint8_t kSos = 0xDA, kEoi = 0xD9;
    const std::uint64_t byteWork = info.arith_code ? jpegArithmeticByteWork : jpegHuffmanByteWork;
    ScanTally tally;
    std::size_t at = 2;
    while (at + 1 < size && tally.scans < kMaxScans) {
        // Bytes that are no marker, and fill bytes before one.
        if (data[at] != 0xFF || data[at + 1] == 0xFF) {
            ++at;
            continue;
        }
        const std::uint8_t marker = data[at + 1];
        at += 2;
        if (marker == kEoi)
            break;
        // Markers without a segment (TEM, restarts, a start of image) and a
        // stuffed zero.
        if (marker <= 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        if (at + 2 > size)
            break;
        const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
        if (length < 2 || length > size - at)
            break;
        at += length;
        if (marker != kSos)
            continue;
        tallyScan(info, data + at - length + 2, length - 2, tally);
        const std::size_t end = codedDataEnd(data, size, at);
        tally.work += byteWork * (end - at);
        at = end;
    }
    // A frame of more than one scan (progressive, or a first scan that
    // leaves a component out) keeps every block of every component, whether
    // a scan names it or not, as libjpeg decides once it has read the first
    // scan header: it zeroes, keeps and transforms each one.
    const bool kept = info.progressive_mode || info.comps_in_scan < info.num_components;
    const std::uint64_t frameBlockWork =
        (kept ? jpegKeptBlockWork : 0) + (smoothed(info, tally) ? jpegSmoothedBlockWork : 0);
    for (int c = 0; c < info.num_components; ++c)
        tally.work += frameBlockWork * blocksOf(info.comp_info[c]);
    return tally.work;
}

// Whether libjpeg stopped at a kind of JPEG it does not decode, told by the
// file's own frame: 12-bit samples, a lossless or hierarchical first frame
// (DHP and EXP markers, met before it, come only in hierarchical files), a
// height left to a DNL marker (given as 0). Such a marker after the frame is
// damage. libjpeg sets the components once it has read a frame header.
bool unreadKind(const jpeg_decompress_struct& info, const jpeg_error_mgr& errors)
{
    constexpr int kDhp = 0xDE, kExp = 0xDF, kReservedSof = 0xC8;
    const int parameter = errors.msg_parm.i[0];
    const bool beforeFrame = info.num_components == 0;
    switch (errors.msg_code) {
    case JERR_BAD_PRECISION:
        return parameter == 12;
    case JERR_SOF_UNSUPPORTED:
        return beforeFrame && parameter != kReservedSof;
    case JERR_UNKNOWN_MARKER:
        return beforeFrame && (parameter == kDhp || parameter == kExp);
    case JERR_EMPTY_IMAGE:
        return info.image_height == 0 && info.image_width > 0 && info.num_components > 0;
    default:
        return false;
    }
}

// Why libjpeg stopped: memory running out, many scans and kinds it does not
// decode are no damage.
std::string refusal(const JpegJob& job, const jpeg_decompress_struct& info)
{
    if (job.tooManyScans)
        return "it has more than " + std::to_string(kMaxScans) + " scans, more than Velmo reads";
    const int code = job.errors.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        return std::string("there is not enough memory to decode it (") + job.message + ")";
    if (unreadKind(info, job.errors))
        return std::string("it is a kind of JPEG Velmo does not read (") + job.message + ")";
    return std::string("its JPEG data is damaged (") + job.message + ")";
}

bool run(JpegJob& job, jpeg_decompress_struct& info, const std::uint8_t* data, std::size_t size)
{
    if (setjmp(job.jump)) {
        *job.why = refusal(job, info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = memoryBound(*job.limits);
    info.progress = &job.progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    if (!startImage(*job.image, info.image_width, info.image_height, Layout::Rgb, *job.limits, *job.why,
                    scanWork(info, data, size)))
        return false;
    jpeg_start_decompress(&info);
    if (info.output_width != job.image->width || info.output_height != job.image->height ||
        info.output_components != (cmyk ? 4 : 3)) {
        *job.why = "its JPEG pixel layout is not supported";
        return false;
    }
    if (cmyk)
        job.cmykRow.resize(std::size_t(info.output_width) * 4);
    // The pixels grow only as scanlines arrive.
    while (info.output_scanline < info.output_height) {
        std::uint8_t* row = growToRow(*job.image, info.output_scanline, *job.why);
        if (!row)
            return false;
        JSAMPROW target = cmyk ? job.cmykRow.data() : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1) {
            *job.why = "its JPEG data ends early";
            return false;
        }
        if (cmyk)
            foldCmyk(job.cmykRow.data(), info.output_width, inverted, row);
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool decodeJpeg(const std::uint8_t* data, std::size_t size, Image& image, std::string& why, const Limits& limits)
{
    JpegJob job{};
    job.limits = &limits;
    job.image = &image;
    job.why = &why;
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = onError;
    job.errors.emit_message = onMessage;
    job.progress.progress_monitor = onProgress;
    const bool decoded = run(job, info, data, size);
    jpeg_destroy_decompress(&info);
    return decoded;
}

} // namespace images
