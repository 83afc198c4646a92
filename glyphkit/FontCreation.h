#pragma once

// glyphkit's interface: an engine GUI font drawn from a font file by FreeType.

#include "glyphkit/visibility.h"

#include <irrTypes.h>

#include <string>

namespace irr {
namespace gui { class IGUIFont; }
namespace scene { class ISceneManager; }
namespace video { class ITexture; }
} // namespace irr

//! What CreateFreeTypeFont makes. The caller fills it; the library only reads it.
struct GLYPHKIT_API FontCreationParam {
    FontCreationParam();
    ~FontCreationParam();
    FontCreationParam(const FontCreationParam& other);
    FontCreationParam& operator=(const FontCreationParam& other);

    //! Extra stroke width in pixels; 0 = no emboldening.
    irr::f32 emboldenStrength;
    //! Requested pixel height and width.
    irr::s32 pixelSize;
    //! Face inside the font file.
    irr::s32 faceIndex;
    //! Lay text out top to bottom (vertical glyph forms, ASCII turned).
    bool vertical;
    //! Allow the font's embedded bitmap strikes.
    bool useEmbeddedBitmaps;
    //! Yields the video driver the font draws with. Borrowed; its driver must
    //! outlive the font.
    irr::scene::ISceneManager* engine;
    //! Font file path (UTF-8).
    std::string path;
};

//! A new font, or null when the record has no engine, the file cannot be
//! opened as a font or the size is unusable. The caller owns the one
//! reference and releases it with drop().
GLYPHKIT_API irr::gui::IGUIFont* CreateFreeTypeFont(const FontCreationParam& param);

//! The texture of one glyph page of a font made by CreateFreeTypeFont; null
//! for other fonts, for a page that does not exist or has not been uploaded.
//! Borrowed: valid while the font lives and draws nothing new.
GLYPHKIT_API irr::video::ITexture* GetFreeTypeFontTexture(irr::gui::IGUIFont* font, irr::u32 page);
