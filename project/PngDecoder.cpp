// PNG through libpng, read from memory, with libpng's own limits set. The
// transforms give the engine's layouts: RGB, or BGRA when the file has alpha
// (an alpha channel or a tRNS chunk); 16-bit samples keep their high byte;
// a gamma the file states is corrected for a 2.2 screen.
#include "project/ImageDecoder.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace images {
namespace {

struct PngJob {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    const Limits* limits;
    Image* image;
    std::string* why;
    char message[200];
    std::size_t refusedBytes; //!< an allocation refused by boundedMalloc
};

// libpng sizes a chunk's buffer by the length the chunk declares. No buffer
// it needs here outgrows the file by more than a few rows, so a larger one
// comes from a length the file cannot back.
constexpr std::size_t allocationSlack = 4u << 20;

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

void onWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (length > job->size - job->offset)
        png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->offset, length);
    job->offset += length;
}

// Only plain locals that stay unchanged after setjmp: everything else lives in
// the job.
bool run(PngJob& job, png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png))) {
        *job.why = job.refusedBytes ? "its PNG data declares a block of " + std::to_string(job.refusedBytes) +
                                          " bytes, more than the file holds"
                                    : std::string("its PNG data is damaged (") + job.message + ")";
        return false;
    }
    png_set_user_limits(png, job.limits->maxSide, job.limits->maxSide);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_set_read_fn(png, &job, readFromMemory);
    png_read_info(png, info);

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
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const Layout layout = alpha ? Layout::Bgra : Layout::Rgb;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!startImage(*job.image, width, height, layout, *job.limits, *job.why,
                    pixelBytes(width, height, layout) * pngByteWork))
        return false;
    if (png_get_rowbytes(png, info) != std::size_t(width) * bytesPerPixel(layout)) {
        *job.why = "its PNG pixel layout is not supported";
        return false;
    }
    // Row by row, so the pixels grow only as the data delivers rows; an
    // interlaced image's later passes fill in the rows its first one reached.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = growToRow(*job.image, y, *job.why);
            if (!row)
                return false;
            png_read_row(png, row, nullptr);
        }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, Image& image, std::string& why, const Limits& limits)
{
    // The size from the header first, before libpng allocates anything.
    if (size >= 24) {
        const auto be32 = [data](std::size_t at) {
            return std::int64_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        };
        why = checkSize(be32(16), be32(20), Layout::Rgb, limits);
        if (!why.empty())
            return false;
    }
    PngJob job{data, size, 0, &limits, &image, &why, {}, 0};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, onError, onWarning, &job, boundedMalloc,
                                               freeMemory);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "the PNG reader cannot start";
        return false;
    }
    const bool decoded = run(job, png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

} // namespace images
