#include "glyphkit/FreeTypeFont.h"

#include "tests/glyphkit/GlyphkitTestSupport.h"

#include <cmath>
#include <limits>
#include <string>

using glyphkit::FreeTypeFont;
using glyphkit::makeFreeTypeFont;
using irr::core::dimension2d;

namespace {

//! Drops the font at the end of the scope.
struct FontRef {
    FreeTypeFont* font;
    ~FontRef()
    {
        if (font)
            font->drop();
    }
    FreeTypeFont* operator->() const { return font; }
    explicit operator bool() const { return font != nullptr; }
};

class FreeTypeFonts : public glyphkit_test::NullDriverTest {
protected:
    FontRef make(const std::string& path, irr::s32 size = 14, bool vertical = false, float strength = 0,
                 irr::s32 faceIndex = 0)
    {
        return FontRef{makeFreeTypeFont(path, faceIndex, vertical, size, false, strength, driver())};
    }
};

} // namespace

TEST_F(FreeTypeFonts, CreationRefusesUnusableFonts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string path;
        irr::s32 size;
        float strength;
        irr::s32 faceIndex;
    };
    const Case cases[] = {
        {"missing file", glyphkit_test::guiFont + ".missing", 14, 0, 0},
        {"face beyond the file", glyphkit_test::guiFont, 14, 0, 1},
        {"size 0", glyphkit_test::guiFont, 0, 0, 0},
        {"cell larger than any page", glyphkit_test::guiFont, 5000, 0, 0},
        {"strength not a number", glyphkit_test::guiFont, 14, nan, 0},
        {"strength beyond any page", glyphkit_test::guiFont, 14, 1e30f, 0},
        {"strength that leaves no cell", glyphkit_test::guiFont, 14, -100, 0},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(make(c.path, c.size, false, c.strength, c.faceIndex)) << c.name;
    EXPECT_EQ(makeFreeTypeFont(glyphkit_test::guiFont, 0, false, 14, false, 0, nullptr), nullptr) << "no driver";
}

TEST_F(FreeTypeFonts, CellsPerPageAndTheGlyphThatStartsPageOne)
{
    const FontRef font = make(glyphkit_test::guiFont);
    ASSERT_TRUE(font);
    // Cell: largest advance 14 and line height 15, plus the margins.
    EXPECT_EQ(font->pageSet().cellSize(), (dimension2d<irr::u32>(16, 17)));
    const irr::u32 perPage = font->pageSet().cellsPerPage();
    EXPECT_EQ(perPage, (512u / 16) * (512u / 17));

    std::wstring text;
    for (wchar_t c = 0x4E00; text.size() <= perPage; ++c) {
        if (FT_Get_Char_Index(font->face().face(), c))
            text += c;
    }
    font->getDimension(text.c_str());
    ASSERT_EQ(font->pageSet().pageCount(), 2u);
    EXPECT_EQ(font->slotOf(text[perPage - 1]), irr::s32(perPage - 1));
    EXPECT_EQ(font->slotOf(text[perPage]), irr::s32(perPage));
    EXPECT_EQ(font->pageSet().cell(perPage).source.UpperLeftCorner, irr::core::vector2d<irr::s32>(0, 0));
    for (irr::u32 page = 0; page < 2; ++page) {
        EXPECT_FALSE(font->pageSet().page(page).dirty()) << "measuring uploads what it cached";
        EXPECT_NE(font->pageSet().page(page).texture(), nullptr);
    }
}

TEST_F(FreeTypeFonts, LargeSizeGrowsThePage)
{
    const FontRef font = make(glyphkit_test::guiFont, 600);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pageSet().pageSize(), (dimension2d<irr::u32>(1024, 1024)));
    EXPECT_GE(font->pageSet().cellsPerPage(), 1u);
    EXPECT_GT(font->getDimension(L"\u65E5\u672C").Width, 1000u);
}

TEST_F(FreeTypeFonts, EmptyAndNullTexts)
{
    const FontRef font = make(glyphkit_test::guiFont);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getDimension(L""), (dimension2d<irr::u32>(14, 14)));
    EXPECT_EQ(font->getDimension(nullptr), (dimension2d<irr::u32>(0, 0)));
    EXPECT_EQ(font->getCharacterFromPos(L"", 0), -1);
    EXPECT_EQ(font->getCharacterFromPos(nullptr, 0), -1);
    // Drawing an empty text caches no glyph; a real one caches its own.
    const auto cachedCells = [&font] {
        irr::u32 cells = 0;
        for (irr::u32 i = 0; i < font->pageSet().pageCount(); ++i)
            cells += font->pageSet().page(i).cellCount();
        return cells;
    };
    const irr::u32 before = cachedCells();
    for (bool centred : {false, true})
        font->draw(L"", irr::core::rect<irr::s32>(0, 0, 100, 20), irr::video::SColor(255, 0, 0, 0), centred, centred);
    EXPECT_EQ(cachedCells(), before);
    font->draw(L"ab", irr::core::rect<irr::s32>(0, 0, 100, 20), irr::video::SColor(255, 0, 0, 0));
    EXPECT_EQ(cachedCells(), before + 2);
}

TEST_F(FreeTypeFonts, MissingCharactersDrawTheReplacementGlyph)
{
    const FontRef font = make(glyphkit_test::kerningFont);
    ASSERT_TRUE(font);
    const dimension2d<irr::u32> missing = font->getDimension(L"x\uE000");
    EXPECT_EQ(missing, font->getDimension(L"x\uFFFD"));
    EXPECT_GE(font->slotOf(0xE000), 0);
    EXPECT_EQ(font->slotOf(0xE000), font->slotOf(0xFFFD)) << "one cell for both";
    EXPECT_GT(missing.Width, font->getDimension(L"x").Width);
}

TEST_F(FreeTypeFonts, KerningPairsAndExtraKerning)
{
    const FontRef font = make(glyphkit_test::kerningFont, 40);
    ASSERT_TRUE(font);
    EXPECT_LT(font->getDimension(L"AV").Width, font->getDimension(L"AA").Width);
    const irr::s32 pair = font->getKerningWidth(L"V", L"A");
    EXPECT_LT(pair, 0);

    font->setKerningWidth(2);
    EXPECT_EQ(font->getKerningWidth(L"V", L"A"), pair + 2);
    EXPECT_EQ(font->getKerningWidth(L"V"), 2);
    EXPECT_EQ(font->getKerningWidth(L"V", L""), 2);

    // The extra kerning moves every character, the first included.
    const FontRef plain = make(glyphkit_test::guiFont);
    const irr::u32 width = plain->getDimension(L"AA").Width;
    plain->setKerningWidth(3);
    EXPECT_EQ(plain->getDimension(L"AA").Width, width + 6);
}

TEST_F(FreeTypeFonts, FontsShareAFaceButKeepTheirSizes)
{
    const FontRef small = make(glyphkit_test::guiFont, 14);
    const FontRef large = make(glyphkit_test::guiFont, 40);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(small->face().faceRecord(), large->face().faceRecord());

    const dimension2d<irr::u32> before = small->getDimension(L"A");
    large->getDimension(L"AB");
    EXPECT_EQ(small->getDimension(L"A"), before);
    EXPECT_EQ(small->getDimension(L"B").Height, before.Height) << "loaded after the large font set its size";
    EXPECT_GT(large->getDimension(L"B").Height, 2 * before.Height);
}

TEST_F(FreeTypeFonts, CharacterFromPosition)
{
    const FontRef font = make(glyphkit_test::guiFont);
    ASSERT_TRUE(font);
    struct Case {
        const wchar_t* text;
        irr::s32 pixel;
        irr::s32 index;
    };
    // Half-width letters advance 7 pixels at 14, full-width ones 14.
    const Case cases[] = {
        {L"AB", 0, 0},  {L"AB", 6, 0},  {L"AB", 7, 1},  {L"AB", 13, 1},
        {L"AB", 14, -1}, {L"A\u65E5", 20, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->getCharacterFromPos(c.text, c.pixel), c.index) << c.pixel;

    const FontRef vertical = make(glyphkit_test::guiFont, 14, true);
    EXPECT_EQ(vertical->getCharacterFromPos(L"\u65E5\u672C\u8A9E", 20), 1) << "vertical text counts downwards";
}

TEST_F(FreeTypeFonts, VerticalTextRunsDownwards)
{
    const FontRef horizontal = make(glyphkit_test::guiFont);
    const FontRef vertical = make(glyphkit_test::guiFont, 14, true);
    ASSERT_TRUE(horizontal && vertical);
    for (const wchar_t* text : {L"AAAAAA", L"\u65E5\u672C\u8A9E\u65E5\u672C"}) {
        const dimension2d<irr::u32> across = horizontal->getDimension(text);
        const dimension2d<irr::u32> down = vertical->getDimension(text);
        EXPECT_GT(across.Width, 2 * across.Height);
        EXPECT_GT(down.Height, 2 * down.Width);
    }
}

TEST_F(FreeTypeFonts, EmboldeningWidensCellsAndGlyphs)
{
    const FontRef plain = make(glyphkit_test::guiFont);
    const FontRef bold = make(glyphkit_test::guiFont, 14, false, 2);
    ASSERT_TRUE(plain && bold);
    EXPECT_EQ(bold->pageSet().cellSize(), plain->pageSet().cellSize() + dimension2d<irr::u32>(2, 2));
    plain->getDimension(L"l");
    bold->getDimension(L"l");
    EXPECT_GT(bold->pageSet().cell(bold->slotOf(L'l')).source.getWidth(),
              plain->pageSet().cell(plain->slotOf(L'l')).source.getWidth());
}

TEST_F(FreeTypeFonts, DrawCachesAndReusesItsGlyphs)
{
    const FontRef font = make(glyphkit_test::guiFont);
    ASSERT_TRUE(font);
    const irr::core::rect<irr::s32> box(10, 10, 200, 40);
    const irr::core::rect<irr::s32> clip(0, 0, 50, 50);
    font->draw(L"\u65E5\u672C\u8A9E A", box, irr::video::SColor(255, 255, 255, 255));
    const irr::s32 slot = font->slotOf(L'\u8A9E');
    EXPECT_GE(slot, 0);
    font->draw(L"\u8A9E\u65E5", box, irr::video::SColor(255, 255, 255, 255), true, true, &clip);
    EXPECT_EQ(font->slotOf(L'\u8A9E'), slot);
    EXPECT_EQ(font->pageSet().page(0).cellCount(), 5u);
}

TEST_F(FreeTypeFonts, TextsAreLaidOutOnceAndTheKeptOnesAreBounded)
{
    const FontRef font = make(glyphkit_test::guiFont);
    ASSERT_TRUE(font);
    const irr::core::rect<irr::s32> box(10, 10, 200, 40);
    const irr::core::dimension2du size = font->getDimension(L"12. p, 3.5");
    for (int frame = 0; frame < 3; ++frame) {
        font->draw(L"12. p, 3.5", box, irr::video::SColor(255, 255, 255, 255));
        font->draw(L"12. p, 3.5", box, irr::video::SColor(255, 255, 255, 255), true, true);
    }
    EXPECT_EQ(font->laidOutCount(), 1u) << "one text drawn six times";
    EXPECT_EQ(font->getDimension(L"12. p, 3.5"), size);

    // Every frame a new text (a coordinate being dragged): the kept ones stay bounded.
    for (int i = 0; i < 20000; ++i)
        font->getDimension(std::to_wstring(i).c_str());
    EXPECT_LE(font->laidOutCount(), 8192u);
    EXPECT_EQ(font->getDimension(L"12. p, 3.5"), size);
}
