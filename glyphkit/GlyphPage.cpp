/*
 * Builds glyph texture atlases. A GlyphPageSet hands out pages of equal cells and opens a new
 * GlyphPage whenever the last one is full. Each glyph is numbered by page index times cells per
 * page plus its cell index. bitmapToImage turns a FreeType bitmap into a white image whose alpha
 * is the coverage. putGlyph copies that image into the next cell of the page's own image and marks
 * the page dirty. uploadDirty later rebuilds the texture of each dirty page, so many glyphs added
 * between uploads cost one texture creation per page.
 */
#include "glyphkit/GlyphPage.h"

#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace glyphkit {

using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;
using irr::video::IImage;
using irr::video::SColor;

namespace {

// All backgrounds are transparent: glyphs are drawn with the texture's alpha.
const SColor pageBackground(0, 255, 255, 255);
// Zero alpha like the backgrounds, so the separators drawn on each cell's last row and column do
// not show when drawn with alpha.
const SColor separatorColour(0, 255, 0, 255);
const SColor glyphBackground(0, 255, 255, 255);

// Returns the smallest power of two not below value: 300 gives 512, 512 stays 512, and 0 gives 1.
u32 nextPowerOfTwo(u32 value)
{
    u32 result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

//! The 8-bit coverage of bitmap pixel (x, y); the caller keeps (x, y) inside
//! the bitmap and has checked that every row holds its bytes.
struct CoverageReader {
    const FT_Bitmap& bitmap;

    const unsigned char* row(u32 y) const
    {
        const std::size_t pitch = static_cast<std::size_t>(std::abs(bitmap.pitch));
        // A negative pitch means the rows are stored bottom-up, so row y is counted from the end:
        // with 10 rows, y = 0 reads stored row 9.
        const u32 flowRow = bitmap.pitch >= 0 ? y : bitmap.rows - 1 - y;
        return bitmap.buffer + flowRow * pitch;
    }

    u32 operator()(u32 x, u32 y) const
    {
        const unsigned char* bytes = row(y);
        switch (bitmap.pixel_mode) {
        // Packed modes keep the leftmost pixel in the high bits. For GRAY2 at x = 5 the byte is 1
        // and the shift is 4, and a level of 2 scales to 170.
        case FT_PIXEL_MODE_MONO:
            return (bytes[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        case FT_PIXEL_MODE_GRAY2:
            return ((bytes[x / 4] >> (6 - 2 * (x % 4))) & 3) * 255 / 3;
        case FT_PIXEL_MODE_GRAY4:
            return ((bytes[x / 2] >> (4 - 4 * (x % 2))) & 15) * 255 / 15;
        case FT_PIXEL_MODE_BGRA:
            return bytes[x * 4 + 3];
        case FT_PIXEL_MODE_GRAY: {
            // num_grays tells how many levels a GRAY byte uses. With 16 levels a byte of 15 maps
            // to 255, and min keeps larger bytes from going past 255.
            const u32 levels = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
            return std::min<u32>(255, bytes[x] * 255 / (levels - 1));
        }
        default: // LCD and LCD_V: one byte per subpixel, taken as grey
            return bytes[x];
        }
    }
};

//! Bytes one row of the bitmap needs, or 0 for a mode we cannot read.
std::size_t rowBytes(const FT_Bitmap& bitmap)
{
    const std::size_t w = bitmap.width;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (w + 7) / 8;
    case FT_PIXEL_MODE_GRAY2:
        return (w + 3) / 4;
    case FT_PIXEL_MODE_GRAY4:
        return (w + 1) / 2;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        return w;
    case FT_PIXEL_MODE_BGRA:
        return w * 4;
    default:
        return 0;
    }
}

} // namespace

dimension2d<u32> textureSizeFor(irr::video::IVideoDriver* driver, u32 width, u32 height)
{
    // Zero sizes become 1 so that a blank glyph still gets an image. Example: 300 x 40 becomes 512
    // x 64 without NPOT support, then 512 x 512 without non-square support.
    dimension2d<u32> size(std::max<u32>(width, 1), std::max<u32>(height, 1));
    if (!driver->queryFeature(irr::video::EVDF_TEXTURE_NPOT))
        size.set(nextPowerOfTwo(size.Width), nextPowerOfTwo(size.Height));
    if (!driver->queryFeature(irr::video::EVDF_TEXTURE_NSQUARE))
        size.Width = size.Height = std::max(size.Width, size.Height);
    return size;
}

IImage* bitmapToImage(const GlyphPageSet& pageSet, const FT_Bitmap& bitmap)
{
    const u32 w = bitmap.width;
    const u32 h = bitmap.rows;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    const std::size_t needed = rowBytes(bitmap);
    // An unreadable mode is refused only when there are pixels to read; a zero-width bitmap passes
    // as an empty image.
    if (needed == 0 && w > 0)
        return nullptr;
    // Checking the pitch against the row length here lets CoverageReader read every row without
    // further bounds checks.
    if (w > 0 && h > 0 && (!bitmap.buffer || static_cast<std::size_t>(std::abs(bitmap.pitch)) < needed))
        return nullptr;

    // The image may be larger than the bitmap; the extra pixels keep the transparent background
    // from the fill.
    const dimension2d<u32> size = textureSizeFor(pageSet.driver(), w, h);
    IImage* image = pageSet.driver()->createImage(mono ? irr::video::ECF_A1R5G5B5 : irr::video::ECF_A8R8G8B8,
                                                  size);
    if (!image)
        return nullptr;
    image->fill(glyphBackground);
    if (w == 0 || h == 0)
        return image;

    const CoverageReader coverage{bitmap};
    auto* pixels = static_cast<unsigned char*>(image->lock());
    const u32 pitch = image->getPitch();
    for (u32 y = 0; y < h; ++y) {
        if (mono) {
            // Mono pixels go into A1R5G5B5 as all bits set (opaque white) or 0 (transparent).
            auto* out = reinterpret_cast<std::uint16_t*>(pixels + y * pitch);
            for (u32 x = 0; x < w; ++x)
                out[x] = coverage(x, y) ? 0xFFFF : 0;
        } else {
            // Coverage becomes the alpha byte of an A8R8G8B8 pixel; the low 24 bits keep the white
            // from the fill.
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + y * pitch);
            for (u32 x = 0; x < w; ++x)
                out[x] = (coverage(x, y) << 24) | (out[x] & 0x00FFFFFFu);
        }
    }
    image->unlock();
    return image;
}

GlyphPage::GlyphPage(irr::video::IVideoDriver* driver, const irr::io::path& textureName,
                     const dimension2d<u32>& pageSize, const dimension2d<u32>& cellSize)
    : driver_(driver),
      textureName_(textureName),
      pageWidth_(pageSize.Width),
      pageHeight_(pageSize.Height),
      cellWidth_(cellSize.Width),
      cellHeight_(cellSize.Height),
      cellsPerRow_(pageSize.Width / cellSize.Width),
      cellsPerColumn_(pageSize.Height / cellSize.Height)
{
    // Integer division drops partial cells: a 512 x 512 page of 40 x 50 cells holds 12 x 10 = 120.
    cellsPerPage_ = cellsPerRow_ * cellsPerColumn_;
    image_ = driver_->createImage(irr::video::ECF_A8R8G8B8, textureSizeFor(driver_, pageWidth_, pageHeight_));
    if (!image_)
        return; // out of memory: the page keeps its cells empty and draws nothing
    image_->fill(pageBackground);
    // Separators sit on the last row and column of each cell, for example rows 63, 127 and so on
    // with 64-pixel cells. putGlyph keeps glyphs off them.
    for (u32 y = cellHeight_ - 1; y < pageHeight_; y += cellHeight_)
        for (u32 x = 0; x < pageWidth_; ++x)
            image_->setPixel(x, y, separatorColour);
    for (u32 x = cellWidth_ - 1; x < pageWidth_; x += cellWidth_)
        for (u32 y = 0; y < pageHeight_; ++y)
            image_->setPixel(x, y, separatorColour);
}

GlyphPage::~GlyphPage()
{
    if (texture_)
        driver_->removeTexture(texture_);
    if (image_)
        image_->drop();
}

u32 GlyphPage::putGlyph(const rect<s32>& glyphRect, IImage* glyphImage, const vector2d<s32>& advance)
{
    // Cells fill row by row in order of addition: with 8 cells per row and 64 x 64 cells, k = 10
    // starts at (128, 64).
    const u32 k = static_cast<u32>(cells_.size());
    const vector2d<s32> origin(static_cast<s32>(k % cellsPerRow_ * cellWidth_),
                               static_cast<s32>(k / cellsPerRow_ * cellHeight_));
    // The cell's last row and column hold the separator; a larger bitmap is cut.
    const dimension2d<u32> imageSize = glyphImage->getDimension();
    // Each side is the smallest of three: the glyph's rectangle, the cell less its separator, and
    // the image. A zero or negative size leaves the cell empty.
    const s32 width = std::min({glyphRect.getWidth(), static_cast<s32>(cellWidth_) - 1,
                                static_cast<s32>(imageSize.Width)});
    const s32 height = std::min({glyphRect.getHeight(), static_cast<s32>(cellHeight_) - 1,
                                 static_cast<s32>(imageSize.Height)});
    GlyphCell cell;
    // An empty source rectangle at the origin stands for a glyph with no pixels, such as a space;
    // offset and advance are still kept.
    cell.source = rect<s32>(origin, origin);
    if (width > 0 && height > 0 && image_) {
        glyphImage->copyTo(image_, origin, rect<s32>(0, 0, width, height));
        cell.source.LowerRightCorner += vector2d<s32>(width, height);
    }
    cell.offset = glyphRect.UpperLeftCorner;
    cell.advance = advance;
    cells_.push_back(cell);
    dirty_ = true;
    return k;
}

void GlyphPage::upload()
{
    // Cleared before the early return so that a page without an image is not retried on every
    // uploadDirty.
    dirty_ = false;
    if (!image_)
        return;
    using irr::video::ETCF_ALWAYS_16_BIT;
    using irr::video::ETCF_ALWAYS_32_BIT;
    using irr::video::ETCF_CREATE_MIP_MAPS;
    // The driver's creation flags are global. They are saved here and restored after addTexture so
    // other textures keep the caller's settings.
    const bool always16 = driver_->getTextureCreationFlag(ETCF_ALWAYS_16_BIT);
    const bool always32 = driver_->getTextureCreationFlag(ETCF_ALWAYS_32_BIT);
    const bool mipMaps = driver_->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    const bool format16 = image_->getColorFormat() == irr::video::ECF_A1R5G5B5;
    // No mip maps, and the 16- or 32-bit flag follows the image's format so the texture keeps that
    // format.
    driver_->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    driver_->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, format16);
    driver_->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, !format16);

    if (texture_) {
        // Setting a default material first keeps the driver's current material from referring to
        // the texture about to be removed.
        driver_->setMaterial(irr::video::SMaterial());
        driver_->removeTexture(texture_);
        texture_ = nullptr;
    }
    texture_ = driver_->addTexture(textureName_, image_);

    driver_->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, always16);
    driver_->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, always32);
    driver_->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
}

u32 GlyphPageSet::pageSideFor(u32 cellSide)
{
    // Doubles from 512 until one cell fits. 600 gives 1024; 5000 stops at 4096, which is still too
    // small, so the result is 0.
    u32 side = defaultPageSide;
    while (side < cellSide && side < maxPageSide)
        side <<= 1;
    return side >= cellSide ? side : 0;
}

GlyphPageSet::GlyphPageSet(irr::video::IVideoDriver* driver, const dimension2d<u32>& cellSize)
    : cellSize_(std::min(std::max<u32>(cellSize.Width, 1), maxPageSide),
                std::min(std::max<u32>(cellSize.Height, 1), maxPageSide)),
      driver_(driver)
{
    // Cell sides were clamped to 1..maxPageSide above, so pageSideFor cannot return 0 here and the
    // divisions below never divide by zero.
    pageSize_.set(pageSideFor(cellSize_.Width), pageSideFor(cellSize_.Height));
    cellsPerPage_ = (pageSize_.Width / cellSize_.Width) * (pageSize_.Height / cellSize_.Height);
}

u32 GlyphPageSet::addGlyph(IImage* glyphImage, const rect<s32>& glyphRect, const vector2d<s32>& advance)
{
    // A new page opens only when the last one is full. So every page but the last holds exactly
    // cellsPerPage_ cells, which cell() relies on.
    if (pages_.empty() || pages_.back()->full()) {
        std::ostringstream name;
        // The set's address and the page index keep texture names distinct among the set's pages
        // and among sets alive at the same time.
        name << "glyphkit-pages-" << static_cast<const void*>(this) << "-page-" << pages_.size();
        pages_.push_back(boost::shared_ptr<GlyphPage>(
            new GlyphPage(driver_, name.str().c_str(), pageSize_, cellSize_)));
    }
    const u32 cell = pages_.back()->putGlyph(glyphRect, glyphImage, advance);
    // Global number example: with 120 cells per page, cell 5 of the third page (index 2) is 5 + 2
    // x 120 = 245.
    return cell + static_cast<u32>(pages_.size() - 1) * cellsPerPage_;
}

void GlyphPageSet::uploadDirty()
{
    for (const auto& page : pages_) {
        if (page->dirty())
            page->upload();
    }
}

const GlyphCell& GlyphPageSet::cell(u32 number) const
{
    // The inverse of addGlyph: number 245 with 120 cells per page gives page 2, cell 5.
    return pages_[number / cellsPerPage_]->cell(number % cellsPerPage_);
}

} // namespace glyphkit
