#include "glyphkit/FontFace.h"
#include "glyphkit/FontLibrary.h"

#include "tests/glyphkit/GlyphkitTestSupport.h"

#include <boost/filesystem.hpp>

#include <algorithm>

using glyphkit::FontFace;
using glyphkit::FontLibrary;

namespace {

//! A font collection of two faces, both the given TrueType font: a 20-byte
//! collection header in front of the font, its table offsets moved by 20.
std::string makeCollection(const std::string& font)
{
    std::vector<unsigned char> bytes = glyphkit_test::readFile(font);
    const std::size_t shift = 20;
    const std::size_t tables = std::size_t(bytes[4] << 8 | bytes[5]);
    for (std::size_t i = 0; i < tables; ++i) {
        unsigned char* offset = &bytes[12 + 16 * i + 8];
        std::uint32_t value = std::uint32_t(offset[0]) << 24 | offset[1] << 16 | offset[2] << 8 | offset[3];
        value += shift;
        for (int b = 0; b < 4; ++b)
            offset[b] = static_cast<unsigned char>(value >> (24 - 8 * b));
    }
    const std::vector<unsigned char> header = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2,
                                               0, 0, 0, shift, 0, 0, 0, shift};
    bytes.insert(bytes.begin(), header.begin(), header.end());
    const boost::filesystem::path path =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("glyphkit-%%%%%%%%.ttc");
    glyphkit_test::writeFile(path.string(), bytes);
    return path.string();
}

FT_UInt charIndex(const FontFace& face, FT_ULong character)
{
    return FT_Get_Char_Index(face.face(), character);
}

} // namespace

TEST(FontLibrary, CachesOneFacePerFileAndIndex)
{
    const std::string collection = makeCollection(glyphkit_test::kerningFont);
    FontLibrary& library = FontLibrary::instance();
    const std::size_t before = library.cachedFaceCount();

    const auto first = library.openFace(0, collection);
    const auto again = library.openFace(0, collection);
    const auto second = library.openFace(1, collection);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->face()->face_index, 1);
    EXPECT_EQ(library.cachedFaceCount(), before + 2);

    // Faces that cannot be opened are not cached.
    EXPECT_FALSE(library.openFace(2, collection));
    EXPECT_FALSE(library.openFace(0, collection + ".missing"));
    EXPECT_FALSE(library.openFace(-1, collection));
    EXPECT_EQ(library.cachedFaceCount(), before + 2);
    boost::filesystem::remove(collection);
}

TEST(FontLibrary, FacesOutliveTheLibraryObject)
{
    // A font may die after the library singleton (both end at exit): its
    // face keeps FreeType alive until the face is done.
    boost::shared_ptr<glyphkit::FaceRecord> face;
    {
        FontLibrary library;
        face = library.openFace(0, glyphkit_test::guiFont);
        ASSERT_TRUE(face);
    }
    EXPECT_NE(FT_Get_Char_Index(face->face(), 'A'), 0u);
    EXPECT_EQ(FT_Load_Char(face->face(), 'A', FT_LOAD_RENDER), 0);
    face.reset();
}

TEST(FontFace, InitialisationRefusesWhatItCannotUse)
{
    struct Case {
        const char* name;
        irr::s32 size;
        std::string path;
        irr::s32 faceIndex;
    };
    const Case cases[] = {
        {"missing file", 14, glyphkit_test::guiFont + ".missing", 0},
        {"not a font", 14, __FILE__, 0},
        {"face beyond the file", 14, glyphkit_test::guiFont, 3},
        {"size 0", 0, glyphkit_test::guiFont, 0},
        {"negative size", -14, glyphkit_test::guiFont, 0},
    };
    for (const Case& c : cases) {
        FontFace face;
        EXPECT_FALSE(face.init(c.size, c.path, c.faceIndex, false, false, boost::none)) << c.name;
        EXPECT_FALSE(face.faceRecord()) << c.name;
    }
}

TEST(FontFace, MissingCharactersFallBackToTheReplacementGlyph)
{
    FontFace dejaVu;
    ASSERT_TRUE(dejaVu.init(14, glyphkit_test::kerningFont, 0, false, false, boost::none));
    ASSERT_NE(charIndex(dejaVu, 0xFFFD), 0u);
    EXPECT_EQ(dejaVu.glyphIndex(0xE000), charIndex(dejaVu, 0xFFFD));
    EXPECT_EQ(dejaVu.glyphIndex(0), charIndex(dejaVu, 0xFFFD));
    EXPECT_EQ(dejaVu.glyphIndex(L'A'), charIndex(dejaVu, 'A'));

    FontFace ipa; // no U+FFFD: glyph 0
    ASSERT_TRUE(ipa.init(14, glyphkit_test::guiFont, 0, false, false, boost::none));
    EXPECT_EQ(ipa.glyphIndex(0xE000), 0u);
    irr::u32 index = 99;
    EXPECT_TRUE(ipa.loadGlyph(0xE000, index)) << "glyph 0 is a glyph like any other";
    EXPECT_EQ(index, 0u);
}

TEST(FontFace, PairKerningPlusExtra)
{
    // Pair kerning shows at larger sizes (FreeType damps it below 25 pixels).
    FontFace face;
    ASSERT_TRUE(face.init(40, glyphkit_test::kerningFont, 0, false, false, boost::none));
    ASSERT_TRUE(face.hasKerning());
    const irr::core::vector2d<irr::s32> none(0, 0), extra(3, 1);
    const irr::s32 av = face.kerning(L'A', L'V', none).X;
    EXPECT_LT(av, 0);
    EXPECT_LT(av, face.kerning(L'A', L'A', none).X);
    EXPECT_EQ(face.kerning(L'A', L'V', extra), irr::core::vector2d<irr::s32>(av + 3, 1));

    FontFace plain; // no kerning table: the extra alone
    ASSERT_TRUE(plain.init(14, glyphkit_test::guiFont, 0, false, false, boost::none));
    EXPECT_FALSE(plain.hasKerning());
    EXPECT_EQ(plain.kerning(L'A', L'V', extra), extra);
}

TEST(FontFace, EmboldensOnlyScalableFacesWithAStrength)
{
    FontFace plain, bold;
    ASSERT_TRUE(plain.init(14, glyphkit_test::guiFont, 0, false, false, boost::none));
    ASSERT_TRUE(bold.init(14, glyphkit_test::guiFont, 0, false, false, 1.5f));
    EXPECT_FALSE(plain.embolden());
    EXPECT_TRUE(bold.embolden());
    irr::u32 index = 0;
    ASSERT_TRUE(plain.loadGlyph(L'l', index));
    const unsigned plainWidth = plain.bitmap().width;
    ASSERT_TRUE(bold.loadGlyph(L'l', index));
    EXPECT_GT(bold.bitmap().width, plainWidth);
}

TEST(FontFace, VerticalFormsOfTheGuiFont)
{
    FontFace vertical, horizontal;
    ASSERT_TRUE(vertical.init(14, glyphkit_test::guiFont, 0, true, false, boost::none));
    ASSERT_TRUE(horizontal.init(14, glyphkit_test::guiFont, 0, false, false, boost::none));
    const auto& features = vertical.verticalForms().features();
    EXPECT_TRUE(std::any_of(features.begin(), features.end(), [](const glyphkit::GsubFeatureRecord& f) {
        return f.tag == glyphkit::gsubTag('v', 'e', 'r', 't');
    }));
    EXPECT_TRUE(horizontal.verticalForms().empty()) << "read only for vertical fonts";

    for (const wchar_t c : {L'\u3001', L'\u3002', L'\u300C', L'\u30FC'}) {
        const irr::u32 glyph = vertical.glyphIndex(c);
        ASSERT_NE(glyph, 0u);
        EXPECT_NE(vertical.verticalForm(glyph), glyph) << "U+" << std::hex << int(c);
        EXPECT_EQ(horizontal.verticalForm(glyph), glyph);
    }
    const irr::u32 kanji = vertical.glyphIndex(L'\u65E5');
    EXPECT_EQ(vertical.verticalForm(kanji), kanji) << "no vertical form: unchanged";
}

TEST(FontFace, VerticalLayoutTurnsAsciiAndAdvancesDown)
{
    FontFace face;
    ASSERT_TRUE(face.init(14, glyphkit_test::guiFont, 0, true, false, boost::none));
    irr::u32 index = 0;
    ASSERT_TRUE(face.loadGlyph(L'A', index));
    EXPECT_TRUE(face.rotated());
    EXPECT_EQ(face.advance().X, 0);
    EXPECT_EQ(face.advance().Y, 7) << "the half-width advance, now downwards";
    EXPECT_GT(face.bitmap().width, face.bitmap().rows) << "a turned 'A' is wider than high";

    ASSERT_TRUE(face.loadGlyph(L'\u65E5', index));
    EXPECT_FALSE(face.rotated());
    EXPECT_EQ(face.advance().X, 0);
    EXPECT_GT(face.advance().Y, 0);
}
