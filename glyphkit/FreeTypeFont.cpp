/*
 * Implements the engine font over a FontFace and a GlyphPageSet. Glyphs are rendered lazily:
 * cacheString loads each uncached character, copies its bitmap into a page cell, records the cell
 * in glyphSlots_, then uploads dirty pages once. laidOut turns a text into glyph placements
 * relative to its origin and keeps them by text, so draw only offsets them and issues one batched
 * draw per page. Measuring and hit-testing walk the same layOut, so their spacing matches drawing.
 */
#include "glyphkit/FreeTypeFont.h"

#include <IImage.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace glyphkit {

using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;

FreeTypeFont::FreeTypeFont(irr::video::IVideoDriver* driver, bool vertical)
    : driver_(driver), extraKerning_(0, 0), vertical_(vertical)
{
}

FreeTypeFont::~FreeTypeFont() = default;

bool FreeTypeFont::init(const std::string& path, s32 faceIndex, s32 pixelSize, bool useEmbeddedBitmaps,
                        float emboldenStrength)
{
    // Beyond this a cell cannot fit any page.
    if (!std::isfinite(emboldenStrength) || std::fabs(emboldenStrength) > float(GlyphPageSet::maxPageSide))
        return false;
    face_.reset(new FontFace);
    boost::optional<float> strength;
    if (emboldenStrength != 0)
        strength = emboldenStrength;
    if (!face_->init(pixelSize, path, faceIndex, vertical_, useEmbeddedBitmaps, strength))
        return false;

    // Holds one slot per glyph index, -1 until the glyph is cached. A negative num_glyphs gives an
    // empty table, so every character then reads as uncached.
    glyphSlots_.assign(static_cast<std::size_t>(std::max<FT_Long>(face_->face()->num_glyphs, 0)), -1);

    const long strengthPixels = std::lround(emboldenStrength);
    // A cell holds the widest advance and the line height, each grown by emboldening plus the
    // margins. At 14 pixels with max advance 14 and line height 17, no emboldening gives a 16 by
    // 19 cell.
    const long cellWidth = strengthPixels + face_->maxAdvance() + cellMarginX;
    const long cellHeight = strengthPixels + face_->lineHeight() + cellMarginY;
    if (cellWidth < 1 || cellHeight < 1 || GlyphPageSet::pageSideFor(static_cast<u32>(cellWidth)) == 0 ||
        GlyphPageSet::pageSideFor(static_cast<u32>(cellHeight)) == 0)
        return false;
    pageSet_.reset(new GlyphPageSet(driver_, dimension2d<u32>(static_cast<u32>(cellWidth),
                                                              static_cast<u32>(cellHeight))));
    return true;
}

s32 FreeTypeFont::slotOf(wchar_t character) const
{
    const u32 index = face_->glyphIndex(character);
    return index < glyphSlots_.size() ? glyphSlots_[index] : -1;
}

void FreeTypeFont::cacheGlyph(wchar_t character) const
{
    const u32 index = face_->glyphIndex(character);
    // Glyph indices past the table and glyphs already cached are left alone. A glyph that fails to
    // load or convert keeps -1 and is tried again on the next call.
    if (index >= glyphSlots_.size() || glyphSlots_[index] >= 0)
        return;
    u32 loaded = 0;
    if (!face_->loadGlyph(character, loaded))
        return;
    irr::video::IImage* image = bitmapToImage(*pageSet_, face_->bitmap());
    if (!image)
        return;
    const FT_Bitmap& bitmap = face_->bitmap();
    const vector2d<s32> offset = face_->offset();
    // The source rectangle starts at the glyph's offset from the pen and has the bitmap's width
    // and rows.
    const rect<s32> glyphRect(offset, offset + vector2d<s32>(static_cast<s32>(bitmap.width),
                                                            static_cast<s32>(bitmap.rows)));
    glyphSlots_[index] = static_cast<s32>(pageSet_->addGlyph(image, glyphRect, face_->advance()));
    image->drop();
}

void FreeTypeFont::cacheString(const wchar_t* text) const
{
    bool attempted = false;
    for (const wchar_t* c = text; *c; ++c) {
        if (slotOf(*c) < 0) {
            cacheGlyph(*c);
            attempted = true;
        }
    }
    // Dirty pages are uploaded once per string, and not at all when every glyph was already
    // cached.
    if (attempted)
        pageSet_->uploadDirty();
}

template <class Place>
void FreeTypeFont::layOut(const wchar_t* text, std::size_t length, Place place) const
{
    bool hasPrevious = false;
    wchar_t previous = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t character = text[i];
        const s32 slot = slotOf(character);
        if (slot < 0)
            continue;
        // The first placed glyph gets only the extra kerning; later ones add face kerning against
        // the previous placed character. Uncached characters are therefore skipped for pairing as
        // well.
        const vector2d<s32> step =
            hasPrevious && character != 0 ? face_->kerning(previous, character, extraKerning_) : extraKerning_;
        place(i, static_cast<u32>(slot), step);
        previous = character;
        hasPrevious = true;
    }
}

const FreeTypeFont::LaidOutText& FreeTypeFont::laidOut(const wchar_t* text) const
{
    lookupKey_.assign(text); // reused: no allocation per look-up
    const auto kept = laidOut_.find(lookupKey_);
    if (kept != laidOut_.end())
        return kept->second;
    // The whole cache is emptied at the limit, which invalidates every reference returned before.
    if (laidOut_.size() >= maxLaidOut)
        laidOut_.clear();
    cacheString(text);
    LaidOutText result;
    // The box starts at one em, so an empty text still measures xPpem by yPpem, for example 14 by
    // 14.
    rect<s32> box(0, 0, face_->xPpem(), face_->yPpem());
    vector2d<s32> pen(0, 0);
    const u32 cellsPerPage = pageSet_->cellsPerPage();
    layOut(text, std::wcslen(text), [&](std::size_t, u32 slot, const vector2d<s32>& step) {
        pen += step;
        const GlyphCell& cell = pageSet_->cell(slot);
        const vector2d<s32> corner = pen + cell.offset;
        box.addInternalPoint(corner);
        box.addInternalPoint(corner + (cell.source.LowerRightCorner - cell.source.UpperLeftCorner));
        // Glyphs with an empty source rectangle move the pen and grow the box but are not stored
        // for drawing.
        if (cell.source.getArea() > 0)
            result.glyphs.push_back({slot / cellsPerPage, position2d<s32>(corner.X, corner.Y), cell.source});
        pen += cell.advance;
    });
    result.size = dimension2d<u32>(static_cast<u32>(box.getWidth()), static_cast<u32>(box.getHeight()));
    return laidOut_.emplace(lookupKey_, std::move(result)).first->second;
}

void FreeTypeFont::draw(const irr::core::stringw& text, const rect<s32>& position, irr::video::SColor colour,
                        bool hcenter, bool vcenter, const rect<s32>* clip)
{
    const LaidOutText& laid = laidOut(text.c_str());
    vector2d<s32> pen = position.UpperLeftCorner;
    if (hcenter || vcenter) {
        const dimension2d<u32> size = laid.size;
        // Centring moves the pen so the text's centre meets the rectangle's. A 40-pixel-wide text
        // in a rectangle from x 0 to 100 starts at 0 + 50 - 20 = 30.
        const vector2d<s32> centre((static_cast<s32>(size.Width) + 2 * pen.X) / 2,
                                   (static_cast<s32>(size.Height) + 2 * pen.Y) / 2);
        if (hcenter)
            pen.X += (position.UpperLeftCorner.X + position.LowerRightCorner.X) / 2 - centre.X;
        if (vcenter)
            pen.Y += (position.UpperLeftCorner.Y + position.LowerRightCorner.Y) / 2 - centre.Y;
    }

    // Batches only ever grow with the page count. Their arrays are emptied with set_used(0), which
    // keeps their storage from frame to frame.
    while (drawBatches_.size() < pageSet_->pageCount())
        drawBatches_.push_back(boost::shared_ptr<DrawBatch>(new DrawBatch));
    for (const auto& batch : drawBatches_) {
        batch->positions.set_used(0);
        batch->sourceRects.set_used(0);
    }
    for (const PlacedGlyph& glyph : laid.glyphs) {
        DrawBatch& batch = *drawBatches_[glyph.page];
        batch.positions.push_back(position2d<s32>(pen.X + glyph.at.X, pen.Y + glyph.at.Y));
        batch.sourceRects.push_back(glyph.source);
    }

    for (u32 page = 0; page < drawBatches_.size(); ++page) {
        const DrawBatch& batch = *drawBatches_[page];
        irr::video::ITexture* texture = pageSet_->page(page).texture();
        // Pages with no glyphs in this draw, or not yet uploaded, are skipped.
        if (batch.positions.empty() || !texture)
            continue;
        driver_->draw2DImageBatch(texture, batch.positions, batch.sourceRects, clip, colour, true);
    }
}

dimension2d<u32> FreeTypeFont::getDimension(const wchar_t* text) const
{
    if (!text)
        return dimension2d<u32>(0, 0);
    return laidOut(text).size;
}

s32 FreeTypeFont::getCharacterFromPos(const wchar_t* text, s32 pixel) const
{
    if (!text)
        return -1;
    cacheString(text);
    s32 sum = 0;
    s32 found = -1;
    layOut(text, std::wcslen(text), [&](std::size_t index, u32 slot, const vector2d<s32>& step) {
        if (found >= 0)
            return;
        const GlyphCell& cell = pageSet_->cell(slot);
        // Advances are summed along the text's axis. The index of the first character whose end
        // passes pixel is returned, or -1 past the end: with 8-pixel advances and pixel 10, the
        // sums are 8 then 16, giving index 1.
        sum += vertical_ ? step.Y + cell.advance.Y : step.X + cell.advance.X;
        if (sum > pixel)
            found = static_cast<s32>(index);
    });
    return found;
}

s32 FreeTypeFont::getKerningWidth(const wchar_t* thisLetter, const wchar_t* previousLetter) const
{
    if (thisLetter && previousLetter && *thisLetter && *previousLetter)
        return face_->kerning(*previousLetter, *thisLetter, extraKerning_).X;
    return extraKerning_.X;
}

FreeTypeFont* makeFreeTypeFont(const std::string& path, s32 faceIndex, bool vertical, s32 pixelSize,
                               bool useEmbeddedBitmaps, float emboldenStrength, irr::video::IVideoDriver* driver)
{
    if (!driver)
        return nullptr;
    FreeTypeFont* font = new (std::nothrow) FreeTypeFont(driver, vertical);
    if (!font)
        return nullptr;
    // On failure, drop() releases the font's only reference.
    if (!font->init(path, faceIndex, pixelSize, useEmbeddedBitmaps, emboldenStrength)) {
        font->drop();
        return nullptr;
    }
    return font;
}

} // namespace glyphkit
