// JPEG through libjpeg-turbo, read from memory (our source never reads past
// the buffer). Errors return through setjmp instead of exiting; data damage
// that libjpeg only warns about (a file cut short, a bad Huffman code)
// refuses the image too, and so does arithmetic-coded data that runs out
// early, of which libjpeg says nothing. Decoded as the engine decodes: RGB with plain
// upsampling. CMYK and YCCK (which libjpeg turns into CMYK) are folded to RGB
// without a colour profile, R = (1 - C)(1 - K) and so on: samples are taken as
// inverted (0 = full ink) when the file has Adobe's APP14 marker, as Photoshop
// and libjpeg write them, else as plain ink amounts.
#include "project/ImageDecoder.h"
#include "project/JpegMemorySource.h"

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace images {
namespace {

// More scans than any encoder writes; a crafted progressive file with
// thousands of them would take minutes.
constexpr int kMaxScans = 500;

// Arithmetic-coded data that runs out with more than half of an image, and
// more pixels than this (8192 x 8192), still to come is refused: the rest
// would be decoded from zeros alone, a plain area, at the cost of the whole.
constexpr std::uint64_t kMaxPixelsAfterData = std::uint64_t{1} << 26;

struct JpegJob {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    const Limits* limits;
    JpegMemorySource* source;
    Image* image;
    std::string* why;
    std::vector<std::uint8_t> cmykRow;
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

// The first image row of iMCU row row.
std::uint32_t imageRow(const jpeg_decompress_struct& info, std::uint32_t row)
{
    const std::uint64_t pixelRow = std::uint64_t(row) * unsigned(info.max_v_samp_factor) * DCTSIZE;
    return std::uint32_t(std::min<std::uint64_t>(pixelRow, info.image_height));
}

[[noreturn]] void refuseEarlyEnd(j_decompress_ptr info, std::uint32_t row)
{
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    std::snprintf(job.message, sizeof job.message, "arithmetic-coded data ends early, at row %u of %u",
                  unsigned(imageRow(*info, row)), unsigned(info->image_height));
    std::longjmp(job.jump, 1);
}

// Whether every coefficient of every component got its last bit: all of a
// progressive file's scans came.
bool progressionComplete(const jpeg_decompress_struct& info)
{
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return false;
    return true;
}

// An arithmetic-coded progressive file must bring every coefficient's last
// bit. The standard lets a progression stop early, but libjpeg never does, and
// data cut where zeros decode cheaply (in a DC refinement scan, see below)
// shows only there. Once all scans are in (after jpeg_start_decompress).
void checkArithmeticProgression(j_decompress_ptr info)
{
    if (!info->arith_code || !info->progressive_mode || progressionComplete(*info))
        return;
    JpegJob& job = jobOf(reinterpret_cast<j_common_ptr>(info));
    std::snprintf(job.message, sizeof job.message, "arithmetic-coded data ends early, before its last scan");
    std::longjmp(job.jump, 1);
}

// Whether the scan starts every block of the image (its DC at least, in every
// component), so that data running out means a plain image from there on.
bool startsEveryBlock(const jpeg_decompress_struct& info)
{
    return info.Ss == 0 && info.Ah == 0 && info.comps_in_scan == info.num_components;
}

// Refuses arithmetic-coded data that ran out early (see JpegMemorySource): a
// scan that met its closing marker all the same, or one that starts every
// block and ran out with more than half of a large image to come. A DC
// refinement scan is let meet its marker: its one bit a block, zero all over
// a plain area, may leave any number of zero bytes out.
void checkArithmeticData(j_decompress_ptr info)
{
    if (!info->arith_code)
        return;
    const JpegMemorySource::RunOut& out = jobOf(reinterpret_cast<j_common_ptr>(info)).source->ranOut();
    const bool ranOut = out.scan == info->input_scan_number;
    const std::uint32_t lastRow = ranOut ? out.iMcuRow : info->input_iMCU_row;
    const int marker = info->unread_marker;
    const bool restart = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
    const bool dcRefinement = info->progressive_mode && info->Ss == 0 && info->Ah != 0;
    if (marker != 0 && !restart && !dcRefinement)
        refuseEarlyEnd(info, lastRow);
    if (!ranOut || !startsEveryBlock(*info))
        return;
    const std::uint64_t rowsLeft = info->image_height - imageRow(*info, out.iMcuRow);
    const std::uint64_t pixelsLeft = rowsLeft * info->image_width;
    if (2 * rowsLeft > info->image_height && pixelsLeft > kMaxPixelsAfterData)
        refuseEarlyEnd(info, out.iMcuRow);
}

void onProgress(j_common_ptr info)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        JpegJob& job = jobOf(info);
        std::snprintf(job.message, sizeof job.message, "more than %d scans", kMaxScans);
        std::longjmp(job.jump, 1);
    }
    checkArithmeticData(decompress);
}

bool run(JpegJob& job, jpeg_decompress_struct& info)
{
    if (setjmp(job.jump)) {
        *job.why = std::string("its JPEG data is damaged (") + job.message + ")";
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = long(job.limits->maxPixelBytes);
    info.progress = &job.progress;
    job.source->attach(info);
    jpeg_read_header(&info, TRUE);

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    if (!startImage(*job.image, info.image_width, info.image_height, Layout::Rgb, *job.limits, *job.why))
        return false;
    jpeg_start_decompress(&info);
    checkArithmeticProgression(&info);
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
    checkArithmeticData(&info);
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool decodeJpeg(const std::uint8_t* data, std::size_t size, Image& image, std::string& why, const Limits& limits)
{
    JpegMemorySource source(data, size);
    JpegJob job{};
    job.limits = &limits;
    job.source = &source;
    job.image = &image;
    job.why = &why;
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = onError;
    job.errors.emit_message = onMessage;
    job.progress.progress_monitor = onProgress;
    const bool decoded = run(job, info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

} // namespace images
