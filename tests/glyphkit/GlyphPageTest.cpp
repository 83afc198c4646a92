#include "glyphkit/GlyphPage.h"

#include "tests/glyphkit/GlyphkitTestSupport.h"

#include <IImage.h>
#include <ITexture.h>

#include <set>
#include <vector>

using glyphkit::GlyphPageSet;
using glyphkit::bitmapToImage;
using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;
using irr::video::IImage;
using irr::video::SColor;

namespace {

//! An FT_Bitmap over bytes the test keeps.
FT_Bitmap makeBitmap(unsigned char mode, unsigned width, unsigned rows, int pitch, std::vector<unsigned char>& bytes,
                     unsigned short grays = 256)
{
    FT_Bitmap bitmap{};
    bitmap.pixel_mode = mode;
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = pitch;
    bitmap.num_grays = grays;
    bitmap.buffer = bytes.data();
    return bitmap;
}

//! A glyph image of w x h opaque white pixels.
IImage* solidGlyph(irr::video::IVideoDriver* driver, unsigned w, unsigned h)
{
    IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, dimension2d<irr::u32>(w, h));
    image->fill(SColor(255, 255, 255, 255));
    return image;
}

class GlyphPages : public glyphkit_test::NullDriverTest {
protected:
    irr::u32 addSolid(GlyphPageSet& set, unsigned w, unsigned h)
    {
        IImage* glyph = solidGlyph(driver(), w, h);
        const irr::u32 cell = set.addGlyph(glyph, rect<irr::s32>(1, 2, 1 + int(w), 2 + int(h)), vector2d<irr::s32>(w, 0));
        glyph->drop();
        return cell;
    }
};

} // namespace

TEST_F(GlyphPages, CellNumbersRunOnIntoTheNextPage)
{
    GlyphPageSet set(driver(), dimension2d<irr::u32>(20, 30));
    ASSERT_EQ(set.cellsPerPage(), 25u * 17u);
    for (irr::u32 i = 0; i < 425; ++i)
        ASSERT_EQ(addSolid(set, 5, 5), i);
    EXPECT_EQ(set.pageCount(), 1u);

    EXPECT_EQ(addSolid(set, 5, 5), 425u) << "the 426th glyph starts page 1";
    ASSERT_EQ(set.pageCount(), 2u);
    EXPECT_EQ(set.cell(425).source, rect<irr::s32>(0, 0, 5, 5));
    EXPECT_EQ(set.cell(424).source, rect<irr::s32>(24 * 20, 16 * 30, 24 * 20 + 5, 16 * 30 + 5));
    EXPECT_EQ(set.cell(425).offset, vector2d<irr::s32>(1, 2));
    EXPECT_NE(set.page(0).textureName(), set.page(1).textureName());

    // Pages stay dirty until uploaded; then each has its own texture.
    EXPECT_TRUE(set.page(0).dirty() && set.page(1).dirty());
    set.uploadDirty();
    EXPECT_FALSE(set.page(0).dirty() || set.page(1).dirty());
    ASSERT_TRUE(set.page(0).texture() && set.page(1).texture());
    EXPECT_NE(set.page(0).texture(), set.page(1).texture());
    EXPECT_EQ(driver()->getTexture(set.page(1).textureName()), set.page(1).texture());
}

TEST_F(GlyphPages, TwoSetsNeverShareTextures)
{
    GlyphPageSet first(driver(), dimension2d<irr::u32>(20, 30));
    GlyphPageSet second(driver(), dimension2d<irr::u32>(20, 30));
    addSolid(first, 5, 5);
    addSolid(second, 5, 5);
    first.uploadDirty();
    second.uploadDirty();
    EXPECT_NE(first.page(0).texture(), second.page(0).texture());
}

TEST_F(GlyphPages, PageHasSeparatorsOnTransparentGround)
{
    GlyphPageSet set(driver(), dimension2d<irr::u32>(20, 30));
    addSolid(set, 5, 5);
    const IImage* image = set.page(0).image();
    EXPECT_EQ(image->getDimension(), (dimension2d<irr::u32>(512, 512)));
    EXPECT_EQ(image->getPixel(0, 0).getAlpha(), 255u) << "the glyph";
    EXPECT_EQ(image->getPixel(10, 10).getAlpha(), 0u) << "cell ground";
    EXPECT_EQ(image->getPixel(19, 10), image->getPixel(10, 29)) << "separators share a colour";
    EXPECT_NE(image->getPixel(19, 10), image->getPixel(10, 10)) << "separator differs from ground";
    EXPECT_EQ(image->getPixel(19, 10).getAlpha(), 0u) << "separators are never drawn";
}

TEST_F(GlyphPages, LargeGlyphIsCutToItsCell)
{
    GlyphPageSet set(driver(), dimension2d<irr::u32>(20, 30));
    addSolid(set, 40, 50);
    addSolid(set, 3, 3);
    const IImage* image = set.page(0).image();
    EXPECT_EQ(set.cell(0).source, rect<irr::s32>(0, 0, 19, 29));
    EXPECT_EQ(image->getPixel(18, 28).getAlpha(), 255u);
    for (const auto& p : {vector2d<irr::u32>(19, 0), vector2d<irr::u32>(23, 5), vector2d<irr::u32>(39, 10),
                          vector2d<irr::u32>(0, 29), vector2d<irr::u32>(5, 35)})
        EXPECT_EQ(image->getPixel(p.X, p.Y).getAlpha(), 0u) << "spilled to " << p.X << "," << p.Y;
    EXPECT_EQ(set.cell(1).source, rect<irr::s32>(20, 0, 23, 3));
}

TEST_F(GlyphPages, CellLargerThanAPageGrowsThePage)
{
    EXPECT_EQ(GlyphPageSet::pageSideFor(30), 512u);
    EXPECT_EQ(GlyphPageSet::pageSideFor(512), 512u);
    EXPECT_EQ(GlyphPageSet::pageSideFor(513), 1024u);
    EXPECT_EQ(GlyphPageSet::pageSideFor(4096), 4096u);
    EXPECT_EQ(GlyphPageSet::pageSideFor(4097), 0u);

    GlyphPageSet set(driver(), dimension2d<irr::u32>(600, 20));
    EXPECT_EQ(set.pageSize(), (dimension2d<irr::u32>(1024, 512)));
    EXPECT_EQ(set.cellsPerPage(), 25u);
    EXPECT_EQ(addSolid(set, 600, 10), 0u);
    EXPECT_EQ(addSolid(set, 600, 10), 1u);
}

TEST_F(GlyphPages, MonoBitmapsBecomeOpaqueWhite)
{
    // 10 x 2, pitch 2: row 0 = 1000 0000 01.., row 1 = 0111 1111 11..
    std::vector<unsigned char> bytes = {0x80, 0x40, 0x7F, 0xC0};
    GlyphPageSet set(driver(), dimension2d<irr::u32>(20, 30));
    for (const int pitch : {2, -2}) {
        const FT_Bitmap bitmap = makeBitmap(FT_PIXEL_MODE_MONO, 10, 2, pitch, bytes);
        IImage* image = bitmapToImage(set, bitmap);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getColorFormat(), irr::video::ECF_A1R5G5B5);
        EXPECT_EQ(image->getDimension(), (dimension2d<irr::u32>(16, 16)));
        // Rows in memory: 1000000001, 0111111111; upward flow puts the first at the bottom.
        const irr::u32 top = pitch > 0 ? 0 : 1;
        const irr::u32 bottom = 1 - top;
        EXPECT_EQ(image->getPixel(0, top), SColor(255, 255, 255, 255)) << "pitch " << pitch;
        EXPECT_EQ(image->getPixel(1, top).getAlpha(), 0u) << "pitch " << pitch;
        EXPECT_EQ(image->getPixel(9, top).getAlpha(), 255u) << "pitch " << pitch;
        EXPECT_EQ(image->getPixel(0, bottom).getAlpha(), 0u) << "pitch " << pitch;
        EXPECT_EQ(image->getPixel(1, bottom).getAlpha(), 255u) << "pitch " << pitch;
        EXPECT_EQ(image->getPixel(12, 0).getAlpha(), 0u) << "outside the bitmap";

        // The 16-bit glyph lands in the 32-bit page as it is.
        const irr::u32 cell = set.addGlyph(image, rect<irr::s32>(0, 0, 10, 2), vector2d<irr::s32>(10, 0));
        const vector2d<irr::s32> origin = set.cell(cell).source.UpperLeftCorner;
        EXPECT_EQ(set.page(0).image()->getPixel(origin.X, origin.Y + top), SColor(255, 255, 255, 255));
        EXPECT_EQ(set.page(0).image()->getPixel(origin.X + 1, origin.Y + top).getAlpha(), 0u);
        image->drop();
    }
}

TEST_F(GlyphPages, GreyPackedAndColourBitmapsGiveCoverageAsAlpha)
{
    struct Case {
        const char* name;
        unsigned char mode;
        unsigned width;
        std::vector<unsigned char> row;
        unsigned short grays;
        std::vector<irr::u32> alphas;
    };
    const Case cases[] = {
        {"grey, 256 levels", FT_PIXEL_MODE_GRAY, 3, {0, 128, 255}, 256, {0, 128, 255}},
        {"grey, 16 levels", FT_PIXEL_MODE_GRAY, 3, {0, 5, 15}, 16, {0, 85, 255}},
        {"grey levels past the count are clamped", FT_PIXEL_MODE_GRAY, 2, {40, 200}, 16, {255, 255}},
        {"packed 2-bit grey", FT_PIXEL_MODE_GRAY2, 5, {0xE4, 0xC0}, 4, {255, 170, 85, 0, 255}},
        {"packed 4-bit grey", FT_PIXEL_MODE_GRAY4, 3, {0xF5, 0x00}, 16, {255, 85, 0}},
        {"colour takes its alpha", FT_PIXEL_MODE_BGRA, 2, {10, 20, 30, 200, 0, 0, 0, 0}, 256, {200, 0}},
    };
    GlyphPageSet set(driver(), dimension2d<irr::u32>(20, 30));
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = c.row;
        const FT_Bitmap bitmap = makeBitmap(c.mode, c.width, 1, int(bytes.size()), bytes, c.grays);
        IImage* image = bitmapToImage(set, bitmap);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->getColorFormat(), irr::video::ECF_A8R8G8B8) << c.name;
        for (irr::u32 x = 0; x < c.alphas.size(); ++x) {
            const SColor pixel = image->getPixel(x, 0);
            EXPECT_EQ(pixel.getAlpha(), c.alphas[x]) << c.name << ", x " << x;
            EXPECT_EQ(pixel.color & 0xFFFFFFu, 0xFFFFFFu) << c.name << ", x " << x;
        }
        EXPECT_EQ(image->getPixel(c.width, 0).getAlpha(), 0u) << c.name << ": outside the bitmap";
        image->drop();
    }
}

TEST_F(GlyphPages, InconsistentBitmapsAreRefused)
{
    std::vector<unsigned char> bytes(64, 0xFF);
    GlyphPageSet set(driver(), dimension2d<irr::u32>(20, 30));
    struct Case {
        const char* name;
        FT_Bitmap bitmap;
    };
    FT_Bitmap noBuffer = makeBitmap(FT_PIXEL_MODE_GRAY, 4, 4, 4, bytes);
    noBuffer.buffer = nullptr;
    const Case cases[] = {
        {"grey pitch shorter than a row", makeBitmap(FT_PIXEL_MODE_GRAY, 8, 2, 4, bytes)},
        {"mono pitch shorter than a row", makeBitmap(FT_PIXEL_MODE_MONO, 17, 2, 2, bytes)},
        {"colour pitch shorter than a row", makeBitmap(FT_PIXEL_MODE_BGRA, 4, 2, 8, bytes)},
        {"no pixel mode", makeBitmap(FT_PIXEL_MODE_NONE, 4, 2, 4, bytes)},
        {"no buffer", noBuffer},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitmapToImage(set, c.bitmap), nullptr) << c.name;

    // An empty glyph (a space) still gets an image, with nothing in it.
    IImage* empty = bitmapToImage(set, makeBitmap(FT_PIXEL_MODE_GRAY, 0, 0, 0, bytes));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPixel(0, 0).getAlpha(), 0u);
    empty->drop();
}
