/*
 * Entry points that build a FreeType font from a filled FontCreationParam and expose its glyph
 * page textures. The video driver comes from the scene manager, so a record without one yields
 * null before any file is opened.
 */
#include "glyphkit/FontCreation.h"

#include "glyphkit/FreeTypeFont.h"

#include <ISceneManager.h>

FontCreationParam::FontCreationParam()
    : emboldenStrength(0), pixelSize(14), faceIndex(0), vertical(false), useEmbeddedBitmaps(false), engine(nullptr)
{
}

FontCreationParam::~FontCreationParam() = default;
FontCreationParam::FontCreationParam(const FontCreationParam& other) = default;
FontCreationParam& FontCreationParam::operator=(const FontCreationParam& other) = default;

irr::gui::IGUIFont* CreateFreeTypeFont(const FontCreationParam& param)
{
    if (!param.engine)
        return nullptr;
    return glyphkit::makeFreeTypeFont(param.path, param.faceIndex, param.vertical, param.pixelSize,
                                      param.useEmbeddedBitmaps, param.emboldenStrength,
                                      param.engine->getVideoDriver());
}

irr::video::ITexture* GetFreeTypeFontTexture(irr::gui::IGUIFont* font, irr::u32 page)
{
    // Fonts not made by glyphkit fail the cast and give null, as do page numbers at or past the
    // page count.
    const auto* freeType = dynamic_cast<glyphkit::FreeTypeFont*>(font);
    if (!freeType || page >= freeType->pageSet().pageCount())
        return nullptr;
    return freeType->pageSet().page(page).texture();
}
