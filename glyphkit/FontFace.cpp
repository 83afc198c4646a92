/*
 * Holds one font's use of a FreeType face that the library cache may share with other fonts. init
 * opens the face, sets and copies the size metrics, and picks the load flags, reading vertical
 * forms in vertical mode. Another font can resize the shared face, so setPixelSize restores this
 * font's size before each load or kerning query. loadGlyph fills the face's glyph slot, which
 * bitmap, advance and offset then read, so those calls belong right after it.
 */
#include "glyphkit/FontFace.h"

#include FT_OPENTYPE_VALIDATE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdint>
#include <cmath>
#include <iostream>

namespace glyphkit {

using irr::core::vector2d;

namespace {

// Vertical text turns ASCII glyphs a quarter turn clockwise: a horizontal
// advance (a, 0) becomes (0, -a), so the pen moves down the screen.
const FT_Matrix quarterTurnClockwise = {0, 0x10000, -0x10000, 0};

// Rounds a 26.6 value up to whole pixels: 100 (1.5625 px) becomes 163 & -64 = 128, that is 2.
s32 ceil64(FT_Pos value)
{
    return static_cast<s32>(((value + 63) & -64) / 64);
}

} // namespace

bool FontFace::init(s32 pixelSize, const std::string& path, s32 faceIndex, bool vertical, bool useEmbeddedBitmaps,
                    boost::optional<float> emboldenStrength)
{
    faceRecord_.reset();
    // x_ppem and y_ppem are 16-bit in FreeType's size metrics, so sizes above 0xFFFF are refused,
    // as are zero and negatives.
    if (pixelSize <= 0 || pixelSize > 0xFFFF)
        return false;
    boost::shared_ptr<FaceRecord> record = FontLibrary::instance().openFace(faceIndex, path);
    if (!record)
        return false;
    const FT_Face face = record->face();
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(pixelSize), static_cast<FT_UInt>(pixelSize)) != 0)
        return false;
    faceRecord_ = record;
    path_ = path;
    // Metrics are copied because other fonts can resize the shared face. The 26.6 values truncate
    // to pixels, so ascender 832 and descender -256 give a line height of 17.
    sizeMetrics_ = face->size->metrics;
    xPpem_ = sizeMetrics_.x_ppem;
    yPpem_ = sizeMetrics_.y_ppem;
    maxAdvance_ = static_cast<s32>(sizeMetrics_.max_advance / 64);
    lineHeight_ = static_cast<s32>((sizeMetrics_.ascender - sizeMetrics_.descender) / 64);
    hasKerning_ = FT_HAS_KERNING(face);
    scalable_ = FT_IS_SCALABLE(face);
    defaultGlyph_ = FT_Get_Char_Index(face, 0xFFFD);
    glyphIndices_.clear();

    // Emboldening works on outlines, so it is enabled only for scalable faces given a strength.
    // The strength goes to 26.6, so 1.5 pixels become 96.
    embolden_ = scalable_ && emboldenStrength;
    emboldenStrength_ = emboldenStrength ? static_cast<FT_Pos>(std::lround(*emboldenStrength * 64.0f)) : 0;

    loadFlags_ = useEmbeddedBitmaps ? 0 : FT_LOAD_NO_BITMAP;
    if (vertical) {
        loadFlags_ |= FT_LOAD_VERTICAL_LAYOUT;
        loadVerticalForms();
        vertical_ = true;
    }
    loadFlags_ |= FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
    return true;
}

void FontFace::setPixelSize() const
{
    FT_Set_Pixel_Sizes(face(), static_cast<FT_UInt>(xPpem_), static_cast<FT_UInt>(yPpem_));
}

u32 FontFace::glyphIndex(wchar_t character) const
{
    const auto code = static_cast<std::uint32_t>(character);
    const bool kept = code < 0x10000u;
    if (kept) {
        if (glyphIndices_.empty())
            glyphIndices_.assign(0x10000u, unknownGlyph);
        if (glyphIndices_[code] != unknownGlyph)
            return glyphIndices_[code];
    }
    const u32 found = FT_Get_Char_Index(face(), static_cast<FT_ULong>(character));
    const u32 index = found ? found : defaultGlyph_;
    if (kept)
        glyphIndices_[code] = index;
    return index;
}

u32 FontFace::verticalForm(u32 glyph) const
{
    std::uint32_t form = glyph;
    // A substitute is used only in vertical mode, and only if it names a glyph the face actually
    // has.
    if (vertical_ && verticalForms_.substitute(glyph, form) && form < static_cast<u32>(face()->num_glyphs))
        return form;
    return glyph;
}

bool FontFace::loadGlyph(wchar_t character, u32& index)
{
    const FT_Face face = this->face();
    setPixelSize();
    index = glyphIndex(character);
    const u32 loaded = verticalForm(index);

    // Emboldening must reach the outline before rendering, so the glyph is loaded, outline glyphs
    // are thickened, and only then is it rendered.
    if (embolden_) {
        // The face may be shared with a font that rotates: no stale transform.
        FT_Set_Transform(face, nullptr, nullptr);
        rotated_ = false;
        if (FT_Load_Glyph(face, loaded, loadFlags_) != 0)
            return false;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
            FT_Outline_Embolden(&face->glyph->outline, emboldenStrength_) != 0)
            return false;
        return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    }
    // In vertical mode, ASCII glyphs are drawn rotated with horizontal metrics instead of vertical
    // layout. rotated_ tells advance and offset to read the slot that way.
    if (vertical_ && static_cast<u32>(character) < 128) {
        FT_Matrix rotation = quarterTurnClockwise;
        FT_Set_Transform(face, &rotation, nullptr);
        rotated_ = true;
        return FT_Load_Glyph(face, loaded, (loadFlags_ & ~FT_LOAD_VERTICAL_LAYOUT) | FT_LOAD_RENDER) == 0;
    }
    rotated_ = false;
    FT_Set_Transform(face, nullptr, nullptr);
    return FT_Load_Glyph(face, loaded, loadFlags_ | FT_LOAD_RENDER) == 0;
}

const FT_Bitmap& FontFace::bitmap() const
{
    return face()->glyph->bitmap;
}

vector2d<s32> FontFace::advance() const
{
    const FT_Vector& advance = face()->glyph->advance;
    // Under the rotation FreeType reports the advance as (0, -a). Negating it makes a 10-pixel
    // glyph move the pen 10 pixels down.
    return vector2d<s32>(static_cast<s32>(advance.x / 64),
                         static_cast<s32>(rotated_ ? advance.y / -64 : advance.y / 64));
}

vector2d<s32> FontFace::offset() const
{
    const FT_GlyphSlot slot = face()->glyph;
    const s32 bearingX = static_cast<s32>(slot->metrics.horiBearingX / 64);
    if (rotated_)
        return vector2d<s32>(ceil64(sizeMetrics_.height - sizeMetrics_.ascender) + slot->bitmap_left, bearingX);
    return vector2d<s32>(bearingX, ceil64(sizeMetrics_.ascender) + (vertical_ ? 0 : 1) - slot->bitmap_top);
}

vector2d<s32> FontFace::kerning(wchar_t previous, wchar_t current, const vector2d<s32>& extra) const
{
    if (!hasKerning_)
        return extra;
    setPixelSize();
    FT_Vector pair{0, 0};
    if (FT_Get_Kerning(face(), glyphIndex(previous), glyphIndex(current), FT_KERNING_DEFAULT, &pair) != 0)
        return extra;
    // Kerning truncates toward zero to whole pixels, so -100 in 26.6 becomes -1.
    return vector2d<s32>(static_cast<s32>(pair.x / 64) + extra.X, static_cast<s32>(pair.y / 64) + extra.Y);
}

bool FontFace::loadVerticalForms()
{
    const FT_Face face = this->face();
    std::cout << "glyphkit: reading vertical forms of " << path_ << std::endl;
    FT_Bytes base = nullptr, gdef = nullptr, gpos = nullptr, gsub = nullptr, jstf = nullptr;
    bool loaded = false;
    // Only GSUB is requested, but FreeType hands back validated copies, and every one that is
    // non-null is freed below.
    if (FT_OpenType_Validate(face, FT_VALIDATE_GSUB, &base, &gdef, &gpos, &gsub, &jstf) == 0 && gsub) {
        // The validated copy is exactly the table; its length comes from the font.
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) == 0)
            loaded = verticalForms_.load(gsub, length);
    }
    for (FT_Bytes table : {base, gdef, gpos, gsub, jstf}) {
        if (table)
            FT_OpenType_Free(face, table);
    }
    if (loaded)
        std::cout << "glyphkit: vertical forms read (" << verticalForms_.features().size() << " features, "
                  << verticalForms_.lookups().size() << " lookups)" << std::endl;
    else
        std::cout << "glyphkit: no vertical forms in " << path_ << std::endl;
    return loaded;
}

} // namespace glyphkit
