// The library as Velmo sees it: only its exported interface.
#include "glyphkit/FontCreation.h"

#include "tests/glyphkit/GlyphkitTestSupport.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <ISceneManager.h>
#include <ITexture.h>

namespace {

class FontCreation : public glyphkit_test::NullDriverTest {
protected:
    FontCreationParam guiFontParam() const
    {
        FontCreationParam param;
        param.engine = device()->getSceneManager();
        param.path = glyphkit_test::guiFont;
        return param;
    }
};

} // namespace

TEST_F(FontCreation, RecordDefaultsAndCopies)
{
    const FontCreationParam defaults;
    EXPECT_EQ(defaults.emboldenStrength, 0.0f);
    EXPECT_EQ(defaults.pixelSize, 14);
    EXPECT_EQ(defaults.faceIndex, 0);
    EXPECT_FALSE(defaults.vertical);
    EXPECT_FALSE(defaults.useEmbeddedBitmaps);
    EXPECT_EQ(defaults.engine, nullptr);
    EXPECT_TRUE(defaults.path.empty());

    FontCreationParam param = guiFontParam();
    param.emboldenStrength = 1.5f;
    param.pixelSize = 20;
    param.faceIndex = 2;
    param.vertical = true;
    param.useEmbeddedBitmaps = true;
    const auto same = [](const FontCreationParam& a, const FontCreationParam& b) {
        return a.emboldenStrength == b.emboldenStrength && a.pixelSize == b.pixelSize &&
               a.faceIndex == b.faceIndex && a.vertical == b.vertical &&
               a.useEmbeddedBitmaps == b.useEmbeddedBitmaps && a.engine == b.engine && a.path == b.path;
    };
    const FontCreationParam copy(param);
    EXPECT_TRUE(same(copy, param));
    FontCreationParam assigned;
    assigned = param;
    EXPECT_TRUE(same(assigned, param));
    param.path[0] = 'x';
    EXPECT_NE(copy.path, param.path) << "the path is copied by value";
}

TEST_F(FontCreation, FontsThatCannotBeMadeAreNull)
{
    FontCreationParam noEngine = guiFontParam();
    noEngine.engine = nullptr;
    FontCreationParam missing = guiFontParam();
    missing.path += ".missing";
    FontCreationParam notAFont = guiFontParam();
    notAFont.path = __FILE__;
    FontCreationParam noSize = guiFontParam();
    noSize.pixelSize = 0;
    for (const FontCreationParam* param : {&noEngine, &missing, &notAFont, &noSize})
        EXPECT_EQ(CreateFreeTypeFont(*param), nullptr) << param->path;
}

TEST_F(FontCreation, FontMeasuresJapaneseAndHandsOutItsPages)
{
    irr::gui::IGUIFont* font = CreateFreeTypeFont(guiFontParam());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getReferenceCount(), 1);
    EXPECT_EQ(font->getType(), irr::gui::EGFT_CUSTOM);
    EXPECT_EQ(GetFreeTypeFontTexture(font, 0), nullptr) << "nothing cached yet";

    const irr::core::dimension2d<irr::u32> size = font->getDimension(L"\u65E5\u672C\u8A9E\u3001\u30C6\u30AD\u30B9\u30C8");
    EXPECT_GE(size.Width, 7u * 13);
    EXPECT_GE(size.Height, 13u);
    EXPECT_NE(GetFreeTypeFontTexture(font, 0), nullptr);
    EXPECT_EQ(GetFreeTypeFontTexture(font, 1), nullptr) << "no second page";
    EXPECT_EQ(GetFreeTypeFontTexture(device()->getGUIEnvironment()->getBuiltInFont(), 0), nullptr);
    EXPECT_EQ(GetFreeTypeFontTexture(nullptr, 0), nullptr);
    font->drop();
}
