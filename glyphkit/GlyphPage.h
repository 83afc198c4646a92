#pragma once

// Glyph texture pages: each page is an image divided into equal cells, one
// glyph per cell, uploaded to the video driver as a texture when glyphs were
// added. A glyph's place is one cell number across all pages of a font.

#include <SColor.h>
#include <irrString.h>
#include <irrTypes.h>
#include <path.h>
#include <rect.h>
#include <vector2d.h>

#include <boost/shared_ptr.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace irr {
namespace video {
class IImage;
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace glyphkit {

using irr::s32;
using irr::u32;

struct GlyphCell {
    irr::core::rect<s32> source;     // in the page
    irr::core::vector2d<s32> offset; // of the bitmap from the pen
    irr::core::vector2d<s32> advance;
};

//! One page. Owns its image and its texture (removed from the driver when
//! the page dies); the driver is borrowed and must outlive the page.
class GlyphPage {
public:
    GlyphPage(irr::video::IVideoDriver* driver, const irr::io::path& textureName,
              const irr::core::dimension2d<u32>& pageSize, const irr::core::dimension2d<u32>& cellSize);
    ~GlyphPage();
    GlyphPage(const GlyphPage&) = delete;
    GlyphPage& operator=(const GlyphPage&) = delete;

    //! Copies the glyph image's top-left (rectangle size) pixels into the
    //! next free cell, cut to the cell so nothing reaches a neighbour.
    //! Returns the cell index within the page. The page must not be full.
    u32 putGlyph(const irr::core::rect<s32>& glyphRect, irr::video::IImage* glyphImage,
                 const irr::core::vector2d<s32>& advance);
    //! Replaces the page's texture with one made from its image.
    void upload();

    bool full() const { return cells_.size() >= cellsPerPage_; }
    bool dirty() const { return dirty_; }
    u32 cellCount() const { return static_cast<u32>(cells_.size()); }
    const GlyphCell& cell(u32 index) const { return cells_[index]; }
    //! Null before the first upload. Owned by the page.
    irr::video::ITexture* texture() const { return texture_; }
    //! The page's pixels (null when it could not be allocated). Owned by the page.
    irr::video::IImage* image() const { return image_; }
    const irr::io::path& textureName() const { return textureName_; }

private:
    irr::video::IImage* image_ = nullptr;
    irr::video::ITexture* texture_ = nullptr;
    irr::video::IVideoDriver* driver_;
    irr::io::path textureName_;
    u32 pageWidth_, pageHeight_;
    u32 cellWidth_, cellHeight_;
    u32 cellsPerPage_, cellsPerRow_, cellsPerColumn_;
    std::vector<GlyphCell> cells_;
    bool dirty_ = false;
};

//! The pages of one font. The driver is borrowed and must outlive the set.
class GlyphPageSet {
public:
    //! Pages are 512 x 512 unless a cell is larger: then the page grows to
    //! the next power of two that holds one cell.
    static constexpr u32 defaultPageSide = 512;
    //! No page grows beyond this; fonts with larger cells are refused.
    static constexpr u32 maxPageSide = 4096;

    //! The page side (from 512 up) that holds at least one cell of that side,
    //! or 0 when none up to maxPageSide does.
    static u32 pageSideFor(u32 cellSide);

    //! Cell sides must be positive and fit in maxPageSide (see pageSideFor).
    GlyphPageSet(irr::video::IVideoDriver* driver, const irr::core::dimension2d<u32>& cellSize);

    //! Stores a glyph; glyphRect is (offset, offset + bitmap size). Returns its cell number.
    u32 addGlyph(irr::video::IImage* glyphImage, const irr::core::rect<s32>& glyphRect,
                 const irr::core::vector2d<s32>& advance);
    void uploadDirty();

    //! The cell of a cell number returned by addGlyph.
    const GlyphCell& cell(u32 number) const;

    irr::video::IVideoDriver* driver() const { return driver_; }
    u32 cellsPerPage() const { return cellsPerPage_; }
    u32 pageCount() const { return static_cast<u32>(pages_.size()); }
    const irr::core::dimension2d<u32>& pageSize() const { return pageSize_; }
    const irr::core::dimension2d<u32>& cellSize() const { return cellSize_; }
    //! Borrowed; valid while the set lives. index < pageCount().
    GlyphPage& page(u32 index) const { return *pages_[index]; }

private:
    std::vector<boost::shared_ptr<GlyphPage>> pages_;
    irr::core::dimension2d<u32> pageSize_;
    irr::core::dimension2d<u32> cellSize_;
    u32 cellsPerPage_;
    irr::video::IVideoDriver* driver_;
};

//! The size of an image for w x h pixels on this driver: powers of two
//! unless it takes any size, square unless it takes non-square textures.
irr::core::dimension2d<u32> textureSizeFor(irr::video::IVideoDriver* driver, u32 width, u32 height);

//! A new image holding the rendered bitmap (the caller drops it): mono
//! bitmaps as 16-bit opaque white, every other mode as white with the
//! coverage in the alpha byte. Packed (2- and 4-bit) grey, colour (BGRA,
//! alpha taken) and LCD bitmaps are converted. Null for a bitmap that is
//! inconsistent (pitch shorter than a row, no buffer) or of an unknown mode.
irr::video::IImage* bitmapToImage(const GlyphPageSet& pageSet, const FT_Bitmap& bitmap);

} // namespace glyphkit
