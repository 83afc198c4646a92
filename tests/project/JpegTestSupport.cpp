/*
 * Builds JPEG test files in memory with libjpeg and edits them at the byte level for tests. Every
 * encoder goes through written, which owns the compressor and its memory destination and passes it
 * to a callback. compress fills the image row by row from a row callback, and writeJpeg feeds it
 * pictures from pictureRow, optionally re-encoding the coefficients through transcode. cutWithEnd,
 * withFrameSize, withComments and scansOf search finished files for marker bytes, and sparseJpeg
 * combines them to build files with missing components or a false frame size.
 */
#include "tests/project/JpegTestSupport.h"

#include <cstdlib>

namespace testjpegs {
namespace {

// Mixes the bits of v with xor-shifts and odd multipliers, so nearby inputs give unrelated
// outputs; used below as deterministic noise.
std::uint32_t hash(std::uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ v >> 16;
}

// One row of the picture, R, G, B.
void pictureRow(const Picture& picture, unsigned y, JSAMPLE* samples)
{
    // Divisor for the gradient; a one-row picture falls back to 1 so the division never divides by
    // zero.
    const unsigned lastRow = picture.height > 1 ? picture.height - 1 : 1;
    for (unsigned x = 0; x < picture.width; ++x) {
        JSAMPLE* pixel = samples + x * 3;
        // Rows from detailedRows on are flat grey.
        if (y >= picture.detailedRows) {
            pixel[0] = pixel[1] = pixel[2] = picture.plainLevel;
            continue;
        }
        if (picture.gradient) {
            // Red falls from 255 at the top to 0 at the last row while blue rises, and adding
            // lastRow / 2 rounds to nearest; for height 3, y 1 gives (255 + 1) / 2 = 128 for both.
            pixel[0] = JSAMPLE((255 * (lastRow - y) + lastRow / 2) / lastRow);
            pixel[1] = 0;
            pixel[2] = JSAMPLE((255 * y + lastRow / 2) / lastRow);
            continue;
        }
        // Light lines every 37 columns (5 wide), every 29 rows (4 high) and along a diagonal
        // separate blocks of one colour each.
        const bool street = x % 37 < 5 || y % 29 < 4 || (x + 2 * y) % 97 < 3;
        const std::uint32_t block = hash(x / 37 * 131 + y / 29);
        // Noise of 0..23 is taken from every channel, so street pixels land in 212..235 and block
        // pixels in 97..219, never outside 0..255.
        const std::uint32_t grain = hash(y * 65536 + x) % 24;
        for (int c = 0; c < 3; ++c) {
            // Each channel takes a different byte of the block hash.
            const unsigned base = street ? 235 : 120 + (block >> (8 * c)) % 100;
            pixel[c] = JSAMPLE(base - grain);
        }
    }
}

// The coding's entropy coding, restarts and progression.
void applyCoding(jpeg_compress_struct& info, const Coding& coding)
{
    info.arith_code = coding.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = int(coding.restartRows);
    // Explicit scans take precedence over the progressive flag; libjpeg keeps a pointer into
    // coding.scans, so coding must outlive the compression.
    if (!coding.scans.empty()) {
        info.scan_info = coding.scans.data();
        info.num_scans = int(coding.scans.size());
    } else if (coding.progressive) {
        jpeg_simple_progression(&info);
    }
}

// What write (which starts the compressor and writes its data) makes libjpeg
// write into memory.
Bytes written(const std::function<void(jpeg_compress_struct&)>& write)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size; the result is copied out and the buffer released
    // with free.
    jpeg_mem_dest(&info, &buffer, &size);
    // The callback has to start the compressor and write all scanlines before it is finished here.
    write(info);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const Bytes jpeg(buffer, buffer + size);
    std::free(buffer);
    return jpeg;
}

} // namespace

Bytes compress(unsigned width, unsigned height, J_COLOR_SPACE input, int components,
               const std::function<void(jpeg_compress_struct&)>& setUp,
               const std::function<void(unsigned y, JSAMPLE* samples)>& row)
{
    return written([&](jpeg_compress_struct& info) {
        info.image_width = width;
        info.image_height = height;
        info.input_components = components;
        info.in_color_space = input;
        // setUp runs after jpeg_set_defaults so the defaults cannot overwrite its settings.
        jpeg_set_defaults(&info);
        setUp(info);
        jpeg_start_compress(&info, TRUE);
        std::vector<JSAMPLE> samples(std::size_t(width) * unsigned(components));
        while (info.next_scanline < info.image_height) {
            row(info.next_scanline, samples.data());
            JSAMPROW rows = samples.data();
            jpeg_write_scanlines(&info, &rows, 1);
        }
    });
}

Bytes writeJpeg(const Picture& picture, const Coding& coding)
{
    const auto setUp = [&coding](jpeg_compress_struct& info) {
        // Greyscale is chosen first because jpeg_set_colorspace rebuilds the component list that
        // the sampling loop edits.
        if (coding.grey)
            jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        jpeg_set_quality(&info, coding.quality, TRUE);
        // fullChroma turns off chroma subsampling by giving every component 1x1 sampling.
        for (int c = 0; coding.fullChroma && c < info.num_components; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        // A transcoded coding is first written plainly and applied only when transcode rewrites
        // the coefficients.
        if (!coding.transcoded)
            applyCoding(info, coding);
    };
    const Bytes jpeg = compress(picture.width, picture.height, JCS_RGB, 3, setUp,
                                [&picture](unsigned y, JSAMPLE* samples) { pictureRow(picture, y, samples); });
    return coding.transcoded ? transcode(jpeg, coding) : jpeg;
}

Bytes transcode(const Bytes& jpeg, const Coding& coding)
{
    jpeg_decompress_struct in{};
    jpeg_error_mgr errors{};
    in.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, jpeg.data(), jpeg.size());
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    const Bytes transcoded = written([&](jpeg_compress_struct& out) {
        // The coefficient arrays belong to in, so it is finished and destroyed only after writing.
        jpeg_copy_critical_parameters(&in, &out);
        applyCoding(out, coding);
        jpeg_write_coefficients(&out, coefficients);
    });
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    return transcoded;
}

Bytes cutWithEnd(const Bytes& jpeg, std::size_t size)
{
    // Keeps at most size bytes, or the whole file when size exceeds it, then appends an
    // end-of-image marker.
    Bytes cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(size < jpeg.size() ? size : jpeg.size()));
    cut.insert(cut.end(), {0xFF, 0xD9});
    return cut;
}

Bytes withFrameSize(Bytes jpeg, std::uint16_t width, std::uint16_t height)
{
    // Starts past the start-of-image marker; i + 9 < size keeps bytes through i + 8 in range. Only
    // the first matching frame header changes.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // Baseline, progressive, and their arithmetic-coded forms.
        const std::uint8_t code = jpeg[i + 1];
        if (jpeg[i] == 0xFF && (code == 0xC0 || code == 0xC2 || code == 0xC9 || code == 0xCA)) {
            // A frame header is FF Cx, a two-byte length, a precision byte, then height and width
            // big-endian, hence offsets 5 to 8.
            jpeg[i + 5] = std::uint8_t(height >> 8);
            jpeg[i + 6] = std::uint8_t(height);
            jpeg[i + 7] = std::uint8_t(width >> 8);
            jpeg[i + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

Bytes sparseJpeg(std::uint16_t width, std::uint16_t height, int components, int named, bool progressive)
{
    // libjpeg's encoder sends every component, so the others follow in a
    // second scan, cut off below.
    std::vector<jpeg_scan_info> scans(named < components ? 2 : 1);
    for (int c = 0; c < components; ++c) {
        // With named 2 of 3 components, components 0 and 1 share scan 0 and component 2 goes alone
        // into scan 1.
        jpeg_scan_info& scan = scans[c < named ? 0 : 1];
        scan.component_index[scan.comps_in_scan++] = c;
        // Progressive scans carry only the DC coefficient; sequential ones carry all 64.
        scan.Se = progressive ? 0 : DCTSIZE2 - 1;
    }
    // Plain mid-grey; a sequential scan of some components grey a level
    // lighter: from the data of blocks of zeros alone, libjpeg decodes the
    // rest of such a scan to a bad code.
    const JSAMPLE level = !progressive && named < components ? 129 : 128;
    const Bytes jpeg = compress(
        16, 16, components == 4 ? JCS_CMYK : JCS_RGB, components,
        [&](jpeg_compress_struct& info) {
            for (int c = 0; c < info.num_components; ++c)
                info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
            info.arith_code = TRUE;
            info.scan_info = scans.data();
            info.num_scans = int(scans.size());
        },
        [components, level](unsigned, JSAMPLE* samples) {
            for (int i = 0; i < 16 * components; ++i)
                samples[i] = level;
        });
    // With one scan nothing is cut; the 16x16 data then no longer matches the size the header
    // claims.
    if (scans.size() == 1)
        return withFrameSize(jpeg, width, height);
    // The first scan's data ends at the next marker: the second scan's tables.
    std::size_t end = scansOf(jpeg).at(0).data;
    // Skips stuffed FF 00 pairs and stops at the first real marker.
    while (jpeg.at(end) != 0xFF || jpeg.at(end + 1) == 0x00)
        ++end;
    return withFrameSize(cutWithEnd(jpeg, end), width, height);
}

std::vector<jpeg_scan_info> singleCoefficientScans(unsigned count)
{
    constexpr int kTopLevel = 10;
    std::vector<jpeg_scan_info> scans(1);
    scans[0].comps_in_scan = 3;
    for (int c = 0; c < 3; ++c)
        scans[0].component_index[c] = c;
    // After the DC scan of all three components, each AC coefficient of each component gets its
    // own scan, first at bit level 10 and then refined one bit at a time down to 0, at most 1 + 11
    // × 3 × 63 = 2080 scans; a count of 3 gives the DC scan plus coefficients 1 and 2 of component
    // 0.
    for (int level = kTopLevel; level >= 0; --level)
        for (int c = 0; c < 3; ++c)
            for (int k = 1; k < DCTSIZE2; ++k) {
                if (scans.size() >= count)
                    return scans;
                jpeg_scan_info scan{};
                scan.comps_in_scan = 1;
                scan.component_index[0] = c;
                scan.Ss = scan.Se = k;
                // A refinement's Ah equals the previous pass's Al, level + 1.
                scan.Ah = level == kTopLevel ? 0 : level + 1;
                scan.Al = level;
                scans.push_back(scan);
            }
    return scans;
}

Bytes withComments(const Bytes& jpeg, std::size_t bytes)
{
    // The length field counts its own two bytes, so 65535 leaves 65533 bytes of text.
    constexpr std::size_t kMostInASegment = 65533;
    // Comments go right after the start-of-image marker; bytes 70000 gives segments of 65533 and
    // 4467, bytes 0 a plain copy.
    Bytes padded(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t held = left < kMostInASegment ? left : kMostInASegment;
        const std::size_t length = held + 2;
        padded.insert(padded.end(), {0xFF, 0xFE, std::uint8_t(length >> 8), std::uint8_t(length)});
        padded.insert(padded.end(), held, 'c');
        left -= held;
    }
    padded.insert(padded.end(), jpeg.begin() + 2, jpeg.end());
    return padded;
}

std::vector<Scan> scansOf(const Bytes& jpeg)
{
    // libjpeg writes no 0xFF 0xDA anywhere but at a scan header.
    std::vector<Scan> scans;
    for (std::size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] != 0xDA)
            continue;
        // The length counts itself and the rest of the header, so i + 2 + length is where
        // entropy-coded data begins.
        const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        const int components = jpeg[i + 4];
        // Skips the count byte and two bytes per component to reach the spectral start; two bytes
        // on, the high nibble is Ah.
        const std::size_t at = i + 5 + 2 * std::size_t(components);
        // A header cut off by the end of the file ends the search.
        if (at + 2 >= jpeg.size())
            break;
        scans.push_back({i + 2 + length, components, jpeg[at], jpeg[at + 2] >> 4});
    }
    return scans;
}

} // namespace testjpegs
