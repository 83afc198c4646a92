#pragma once

// The engine GUI font that glyphkit makes: glyphs rendered by FreeType on
// first use, kept in texture pages and drawn with one batch per page.

#include "glyphkit/FontFace.h"
#include "glyphkit/GlyphPage.h"

#include <IGUIFont.h>
#include <irrArray.h>
#include <position2d.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace irr { namespace video { class IVideoDriver; } }

namespace glyphkit {

//! Destinations and sources of one page's glyphs in one draw.
struct DrawBatch {
    irr::core::array<irr::core::position2d<s32>> positions;
    irr::core::array<irr::core::rect<s32>> sourceRects;
};

class FreeTypeFont : public irr::gui::IGUIFont {
public:
    //! Added to the largest advance and the line height to size a cell.
    static constexpr s32 cellMarginX = 2;
    static constexpr s32 cellMarginY = 2;

    //! The driver is borrowed and must outlive the font.
    explicit FreeTypeFont(irr::video::IVideoDriver* driver, bool vertical);
    ~FreeTypeFont() override;

    //! Opens the face and sets up the pages; false when the face cannot be
    //! opened or its cells would not fit a page.
    bool init(const std::string& path, s32 faceIndex, s32 pixelSize, bool useEmbeddedBitmaps,
              float emboldenStrength);

    void draw(const irr::core::stringw& text, const irr::core::rect<s32>& position, irr::video::SColor colour,
              bool hcenter = false, bool vcenter = false, const irr::core::rect<s32>* clip = nullptr) override;
    irr::core::dimension2d<u32> getDimension(const wchar_t* text) const override;
    s32 getCharacterFromPos(const wchar_t* text, s32 pixel) const override;
    irr::gui::EGUI_FONT_TYPE getType() const override { return irr::gui::EGFT_CUSTOM; }
    void setKerningWidth(s32 kerning) override
    {
        extraKerning_.X = kerning;
        laidOut_.clear();
    }
    void setKerningHeight(s32 kerning) override
    {
        extraKerning_.Y = kerning;
        laidOut_.clear();
    }
    s32 getKerningWidth(const wchar_t* thisLetter = nullptr, const wchar_t* previousLetter = nullptr) const override;
    s32 getKerningHeight() const override { return extraKerning_.Y; }
    void setInvisibleCharacters(const wchar_t*) override {}

    //! The cell number of the character's glyph, -1 while it is not cached.
    s32 slotOf(wchar_t character) const;
    //! Borrowed; live as long as the font.
    const GlyphPageSet& pageSet() const { return *pageSet_; }
    const FontFace& face() const { return *face_; }

    //! Texts laid out and kept (a text drawn every frame is laid out once).
    std::size_t laidOutCount() const { return laidOut_.size(); }

private:
    //! One drawn glyph of a laid-out text: its page, its place from the
    //! text's origin, its rectangle in the page.
    struct PlacedGlyph {
        u32 page;
        irr::core::position2d<s32> at;
        irr::core::rect<s32> source;
    };
    struct LaidOutText {
        irr::core::dimension2d<u32> size;
        std::vector<PlacedGlyph> glyphs;
    };
    //! The text laid out: kept from an earlier call, or made now (caching its
    //! glyphs). Valid until the next call.
    const LaidOutText& laidOut(const wchar_t* text) const;

    void cacheGlyph(wchar_t character) const;
    void cacheString(const wchar_t* text) const;
    //! Calls place(index in text, cell number, pen step before it) for every
    //! cached character of text[0, length), as draw lays them out.
    template <class Place>
    void layOut(const wchar_t* text, std::size_t length, Place place) const;

    std::vector<boost::shared_ptr<DrawBatch>> drawBatches_;
    irr::video::IVideoDriver* driver_;
    irr::core::vector2d<s32> extraKerning_;
    boost::shared_ptr<GlyphPageSet> pageSet_;
    boost::shared_ptr<FontFace> face_;
    mutable std::vector<s32> glyphSlots_;
    //! Bounded: emptied when it reaches maxLaidOut texts.
    mutable std::unordered_map<std::wstring, LaidOutText> laidOut_;
    static constexpr std::size_t maxLaidOut = 8192;
    mutable std::wstring lookupKey_;
    bool vertical_;
};

//! A new font with one reference, or null (allocation failed, the face
//! cannot be opened, the size or strength is unusable).
FreeTypeFont* makeFreeTypeFont(const std::string& path, s32 faceIndex, bool vertical, s32 pixelSize,
                               bool useEmbeddedBitmaps, float emboldenStrength, irr::video::IVideoDriver* driver);

} // namespace glyphkit
