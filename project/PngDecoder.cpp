// PNG through libpng's progressive reader, fed from memory a chunk at a time,
// with libpng's own limits set. The transforms give the engine's layouts: RGB,
// or BGRA when the file has alpha (an alpha channel or a tRNS chunk); 16-bit
// samples keep their high byte; a gamma the file states is corrected for a
// 2.2 screen.
//
// Only what becomes pixels is read: the feeding stops at the last row of the
// last pass (libpng's sequential reader would inflate the rest of the image
// data, and the chunks after it), and compressed chunks Velmo does not use
// (zTXt, iTXt, and an iCCP that cannot change the gamma) are passed over.
#include "project/ImageDecoder.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace images {
namespace {

struct PngJob {
    const std::uint8_t* data;
    std::size_t size;
    const Limits* limits;
    Image* image;
    std::string* why;
    png_infop info;
    char message[200];
    std::size_t refusedBytes;  //!< an allocation or chunk refused as more than the file holds
    std::uint64_t profileWork; //!< the inflate of a colour profile given to libpng
    int lastPass;              //!< of the rows as delivered, once the data begins
    bool refused;              //!< why is already said
    bool inData;               //!< rows have begun: warnings tell of damaged data
    bool ended;                //!< libpng reached the end chunk
    bool done;                 //!< the last row of the last pass has arrived
};

// libpng sizes a chunk's buffer by the length the chunk declares. No buffer
// it needs here outgrows the file by more than a few rows, so a larger one
// comes from a length the file cannot back.
constexpr std::size_t allocationSlack = 4u << 20;

// The largest chunk libpng keeps, and so the largest profile it inflates.
constexpr png_alloc_size_t chunkMax = 64u << 20;

// Image data goes in pieces of this size (the one libpng's sequential reader
// reads in): past the last row, the rest of one piece is read, and at most as
// much again to check the chunk (see feed).
constexpr std::size_t dataPiece = PNG_IDAT_READ_SIZE;

png_voidp boundedMalloc(png_structp png, png_alloc_size_t bytes)
{
    auto* job = static_cast<PngJob*>(png_get_mem_ptr(png));
    if (bytes > job->size + allocationSlack) {
        job->refusedBytes = bytes;
        return nullptr;
    }
    return std::malloc(bytes);
}

void freeMemory(png_structp, png_voidp memory) { std::free(memory); }

void onError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", message);
    png_longjmp(png, 1);
}

// The first warning once rows have begun says what damaged the image data
// (libpng takes a broken stream for a warning and stops giving rows).
void onWarning(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    if (job->inData && !job->message[0])
        std::snprintf(job->message, sizeof job->message, "%s", message);
}

// Says why in the job and stops libpng (from inside its callbacks).
[[noreturn]] void refuse(png_structp png, PngJob& job)
{
    job.refused = true;
    png_error(png, "refused");
}

// The header is read: the transforms are set and the image begun.
void onInfo(png_structp png, png_infop info)
{
    auto& job = *static_cast<PngJob*>(png_get_progressive_ptr(png));
    const png_byte colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) < 8 && colorType == PNG_COLOR_TYPE_GRAY)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    // Shown on a 2.2 screen: only a file that states another gamma changes.
    int intent = 0;
    double gamma = 0.45455;
    if (!png_get_sRGB(png, info, &intent))
        png_get_gAMA(png, info, &gamma);
    png_set_gamma(png, 2.2, gamma);
    if (alpha)
        png_set_bgr(png);
    job.lastPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);

    const Layout layout = alpha ? Layout::Bgra : Layout::Rgb;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!startImage(*job.image, width, height, layout, *job.limits, *job.why,
                    pixelBytes(width, height, layout) * pngByteWork + job.profileWork))
        refuse(png, job);
    if (png_get_rowbytes(png, info) != std::size_t(width) * bytesPerPixel(layout)) {
        *job.why = "its PNG pixel layout is not supported";
        refuse(png, job);
    }
    job.inData = true;
}

// Row by row, so the pixels grow only as the data delivers rows; an
// interlaced image's later passes fill in the rows its first ones reached
// (libpng calls for every row of every pass, with no pixels for a row the
// pass leaves alone).
void onRow(png_structp png, png_bytep pixels, png_uint_32 y, int pass)
{
    auto& job = *static_cast<PngJob*>(png_get_progressive_ptr(png));
    if (pixels) {
        png_bytep row = growToRow(*job.image, y, *job.why);
        if (!row)
            refuse(png, job);
        png_progressive_combine_row(png, row, pixels);
    }
    if (pass == job.lastPass && y == job.image->height - 1)
        job.done = true;
}

void onEnd(png_structp png, png_infop)
{
    static_cast<PngJob*>(png_get_progressive_ptr(png))->ended = true;
}

std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

constexpr std::uint32_t tag(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
           std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint8_t(name[3]);
}

//! A chunk's type and length, and its end (past its checksum) as declared.
struct Chunk {
    std::uint32_t type;
    std::uint32_t length;
    std::uint64_t end;
};

//! The chunk at `at`, false when the file ends in its length or type.
bool chunkAt(const PngJob& job, std::size_t at, Chunk& chunk)
{
    if (job.size - at < 8)
        return false;
    chunk.length = be32(job.data + at);
    chunk.type = be32(job.data + at + 4);
    chunk.end = at + std::uint64_t(12) + chunk.length;
    return true;
}

// Whether a gAMA chunk comes before the image data. Only then can an iCCP
// chunk change the pixels: libpng drops the gamma for an sRGB profile, and a
// gamma stated after a broken one.
bool statesGamma(const PngJob& job)
{
    Chunk chunk{};
    for (std::uint64_t at = 8; at < job.size && chunkAt(job, std::size_t(at), chunk); at = chunk.end) {
        if (chunk.type == tag("gAMA"))
            return true;
        if (chunk.type == tag("IDAT"))
            break;
    }
    return false;
}

void give(png_structp png, PngJob& job, std::size_t from, std::size_t to)
{
    // libpng reads the bytes it is given, never writes them.
    png_process_data(png, job.info, const_cast<png_bytep>(job.data + from), to - from);
}

// The file to libpng a chunk at a time (the image data in pieces) until the
// last row arrives or the file ends; longjmps on an error. zTXt and iTXt
// chunks are passed over unread, and so is an iCCP one unless a gAMA chunk
// needs it (the first only: a file has one).
void feed(png_structp png, PngJob& job)
{
    const bool keepProfile = statesGamma(job);
    bool profileGiven = false;
    give(png, job, 0, std::min<std::size_t>(job.size, 8));
    Chunk chunk{};
    std::size_t end = 8;
    for (std::size_t at = 8; at < job.size && !job.done; at = end) {
        if (!chunkAt(job, at, chunk)) {
            give(png, job, at, job.size);
            return;
        }
        end = std::size_t(std::min<std::uint64_t>(chunk.end, job.size));
        const bool data = chunk.type == tag("IDAT");
        // A longer one is libpng's to refuse.
        if (!data && chunk.length <= PNG_UINT_31_MAX && chunk.length > job.size + allocationSlack) {
            job.refusedBytes = chunk.length;
            png_error(png, "chunk longer than the file");
        }
        // libpng judges the first chunk, whatever it is.
        const bool profile = chunk.type == tag("iCCP") && at > 8;
        if (at > 8 && (chunk.type == tag("zTXt") || chunk.type == tag("iTXt") ||
                       (profile && (!keepProfile || profileGiven))))
            continue;
        // libpng inflates the profile whole, to as much as it can allocate.
        if (profile) {
            profileGiven = true;
            job.profileWork = std::min<std::uint64_t>(chunkMax, job.size + allocationSlack) * pngByteWork;
        }
        if (!data) {
            give(png, job, at, end);
            continue;
        }
        std::size_t from = at;
        for (; from < end && !job.done; from += std::min(dataPiece, end - from))
            give(png, job, from, from + std::min(dataPiece, end - from));
        // The chunk that holds the last row must fit in the file, and is
        // checked (its checksum) when its rest is as short as in a file whose
        // data ends there.
        if (job.done && chunk.end > job.size)
            png_error(png, "the file ends early");
        if (job.done && end - from <= dataPiece)
            give(png, job, from, end);
    }
}

// Only plain locals that stay unchanged after setjmp: everything else lives in
// the job.
bool run(PngJob& job, png_structp png)
{
    if (setjmp(png_jmpbuf(png))) {
        if (!job.refused)
            *job.why = job.refusedBytes ? "its PNG data declares a block of " + std::to_string(job.refusedBytes) +
                                              " bytes, more than the file holds"
                                        : std::string("its PNG data is damaged (") + job.message + ")";
        return false;
    }
    png_set_user_limits(png, job.limits->maxSide, job.limits->maxSide);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, chunkMax);
    png_set_progressive_read_fn(png, &job, onInfo, onRow, onEnd);
    feed(png, job);
    if (job.done)
        return true;
    *job.why = std::string("its PNG data is damaged (") +
               (job.message[0] ? job.message : job.ended ? "Not enough image data" : "the file ends early") + ")";
    return false;
}

} // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, Image& image, std::string& why, const Limits& limits)
{
    // The size from the header first, before libpng allocates anything.
    if (size >= 24) {
        why = checkSize(be32(data + 16), be32(data + 20), Layout::Rgb, limits);
        if (!why.empty())
            return false;
    }
    PngJob job{data, size, &limits, &image, &why, nullptr, {}, 0, 0, 0, false, false, false, false};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, onError, onWarning, &job, boundedMalloc,
                                               freeMemory);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "the PNG reader cannot start";
        return false;
    }
    job.info = info;
    const bool decoded = run(job, png);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

} // namespace images
