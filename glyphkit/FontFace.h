#pragma once

// The FreeType state of one font: its (shared) face, size and load flags,
// emboldening, vertical layout and the vertical forms.

#include "glyphkit/FontLibrary.h"
#include "glyphkit/GsubTable.h"

#include <irrTypes.h>
#include <vector2d.h>

#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace glyphkit {

using irr::s32;
using irr::u32;

class FontFace {
public:
    //! Opens (or shares) the face and sets it up; false when the file cannot
    //! be opened as a font or the size cannot be set. A face that failed is
    //! not used again.
    bool init(s32 pixelSize, const std::string& path, s32 faceIndex, bool vertical, bool useEmbeddedBitmaps,
              boost::optional<float> emboldenStrength);

    //! The face's glyph index of the character, the default glyph when the
    //! face lacks it (or for 0). Kept after the first look-up for characters
    //! of the Basic Multilingual Plane: text is drawn every frame.
    u32 glyphIndex(wchar_t character) const;

    //! Loads and renders the character's glyph into the face's glyph slot.
    //! index receives the unsubstituted glyph index. False when FreeType
    //! cannot load or render it.
    bool loadGlyph(wchar_t character, u32& index);

    //! Of the glyph last loaded by loadGlyph, until the next load on the
    //! same face (fonts may share it).
    const FT_Bitmap& bitmap() const;
    irr::core::vector2d<s32> advance() const;
    irr::core::vector2d<s32> offset() const;

    //! Pen movement before a character that follows another: the face's pair
    //! kerning (when it has any) plus the extra kerning.
    irr::core::vector2d<s32> kerning(wchar_t previous, wchar_t current,
                                     const irr::core::vector2d<s32>& extra) const;

    //! Reads the font's 'vrt2'/'vert' substitutions. False when the font has
    //! no usable GSUB table (the font then draws unsubstituted glyphs).
    bool loadVerticalForms();

    //! The vertical substitute of a glyph, or the glyph itself.
    u32 verticalForm(u32 glyph) const;

    FT_Face face() const { return faceRecord_->face(); }
    const boost::shared_ptr<FaceRecord>& faceRecord() const { return faceRecord_; }
    s32 xPpem() const { return xPpem_; }
    s32 yPpem() const { return yPpem_; }
    s32 maxAdvance() const { return maxAdvance_; }
    s32 lineHeight() const { return lineHeight_; }
    u32 defaultGlyph() const { return defaultGlyph_; }
    s32 loadFlags() const { return loadFlags_; }
    bool hasKerning() const { return hasKerning_; }
    bool scalable() const { return scalable_; }
    bool embolden() const { return embolden_; }
    bool vertical() const { return vertical_; }
    bool rotated() const { return rotated_; }
    const GsubTable& verticalForms() const { return verticalForms_; }

private:
    void setPixelSize() const;

    boost::shared_ptr<FaceRecord> faceRecord_;
    std::string path_;
    FT_Size_Metrics sizeMetrics_{};
    u32 defaultGlyph_ = 0;
    s32 loadFlags_ = 0;
    s32 xPpem_ = 0;
    s32 yPpem_ = 0;
    s32 maxAdvance_ = 0;
    s32 lineHeight_ = 0;
    bool hasKerning_ = false;
    bool scalable_ = false;
    bool embolden_ = false;
    bool vertical_ = false;
    FT_Pos emboldenStrength_ = 0; // 26.6
    GsubTable verticalForms_;
    bool rotated_ = false;
    //! glyphIndex by character below 0x10000; unknownGlyph where not looked up.
    mutable std::vector<u32> glyphIndices_;
    static constexpr u32 unknownGlyph = 0xFFFFFFFFu;
};

} // namespace glyphkit
