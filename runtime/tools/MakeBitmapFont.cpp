// Renders the printable ASCII characters of a TrueType font into an image in
// the engine's bitmap-font format: each glyph boxed by a top-left marker pixel
// (the colour of pixel (0,0)) and a lower-right marker pixel (the colour of
// pixel (1,0)), on a background of the colour of pixel (2,0).
//
// Usage: MakeBitmapFont <font.ttf> <pixel height> <out.png>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <irrlicht.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Pixel colours in ARGB order: yellow, red and black opaque.
const irr::video::SColor topLeftMarker(255, 255, 255, 0);
const irr::video::SColor lowerRightMarker(255, 255, 0, 0);
const irr::video::SColor background(255, 0, 0, 0);

// One rendered glyph: bitmap size, offsets from the pen position and baseline, advance in whole
// pixels, and coverage row by row without pitch padding.
struct Glyph {
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<unsigned char> coverage;
};

bool renderGlyphs(const char* fontFile, int pixelHeight, std::vector<Glyph>& glyphs, int& ascender, int& lineHeight)
{
    FT_Library library;
    FT_Face face;
    // A font that cannot be opened aborts the whole run through main's error path.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontFile, 0, &face))
        return false;
    FT_Set_Pixel_Sizes(face, 0, pixelHeight);
    // FreeType size metrics are 26.6 fixed point; shifting by 6 drops the fraction, giving whole
    // pixels.
    ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    for (unsigned ch = 32; ch < 127; ++ch) {
        Glyph glyph;
        // A character that fails to load still gets an empty Glyph, so glyphs[i] is always
        // character 32 + i.
        if (!FT_Load_Char(face, ch, FT_LOAD_RENDER)) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.left = face->glyph->bitmap_left;
            glyph.top = face->glyph->bitmap_top;
            glyph.advance = static_cast<int>(face->glyph->advance.x >> 6);
            // Rows are read through pitch and packed to width, so coverage[y * width + x] indexes
            // them in drawGlyph.
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.coverage.push_back(bitmap.buffer[y * bitmap.pitch + x]);
        }
        glyphs.push_back(glyph);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

void drawGlyph(irr::video::IImage* image, const Glyph& glyph, int x0, int y0, int cellWidth, int cellHeight,
               int ascender)
{
    // The box is cleared first because neighbouring cells can be wider than this glyph's box.
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
            image->setPixel(x0 + x, y0 + y, background);
    image->setPixel(x0, y0, topLeftMarker);
    image->setPixel(x0 + cellWidth - 1, y0 + cellHeight - 1, lowerRightMarker);
    for (int y = 0; y < glyph.rows; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            const int px = x0 + 1 + glyph.left + x;
            // glyph.top is how far the bitmap rises above the baseline, which sits ascender rows
            // below the inner top. Example: ascender 12 and top 9 start the bitmap at y0 + 1 + 3.
            const int py = y0 + 1 + ascender - glyph.top + y;
            const unsigned char c = glyph.coverage[y * glyph.width + x];
            // Only covered pixels strictly inside the one-pixel border are drawn, so no glyph
            // overwrites a marker or its neighbour; coverage becomes alpha over white.
            if (c && px > x0 && px < x0 + cellWidth - 1 && py > y0 && py < y0 + cellHeight - 1)
                image->setPixel(px, py, irr::video::SColor(c, 255, 255, 255));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font.ttf> <pixel height> <out.png>\n", argv[0]);
        return 2;
    }
    std::vector<Glyph> glyphs;
    int ascender = 0;
    int lineHeight = 0;
    if (!renderGlyphs(argv[1], std::atoi(argv[2]), glyphs, ascender, lineHeight)) {
        std::fprintf(stderr, "cannot read font %s\n", argv[1]);
        return 1;
    }
    const int columns = 16;
    // Two extra rows and, below, two extra columns leave room for the marker pixels around the
    // glyph.
    const int cellHeight = lineHeight + 2;
    int cellWidth = 0;
    // Example: advance 10, left 1 and width 9 give max(10, 10) + 2 = 12 pixels.
    for (const Glyph& glyph : glyphs)
        cellWidth = std::max(cellWidth, std::max(glyph.advance, glyph.left + glyph.width) + 2);
    // Rounds up: 95 glyphs in 16 columns need (95 + 15) / 16 = 6 rows.
    const int rowsOfCells = (static_cast<int>(glyphs.size()) + columns - 1) / columns;

    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::video::IImage* image = driver->createImage(
        irr::video::ECF_A8R8G8B8,
        irr::core::dimension2d<irr::u32>(columns * cellWidth, rowsOfCells * cellHeight));
    image->fill(background);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int x0 = static_cast<int>(i % columns) * cellWidth;
        const int y0 = static_cast<int>(i / columns) * cellHeight;
        // Each glyph's box is its advance plus the two marker columns, capped at the cell width,
        // so the lower-right marker ends the glyph's own box; the rest of the cell stays
        // background from fill.
        const int width = std::min(cellWidth, glyphs[i].advance + 2);
        drawGlyph(image, glyphs[i], x0, y0, width, cellHeight, ascender);
    }
    // Pixels (1,0) and (2,0) name the lower-right and background colours.
    image->setPixel(1, 0, lowerRightMarker);
    // These pixels fall in the first cell, the space glyph, whose top row is background beside its
    // marker at (0,0).
    image->setPixel(2, 0, background);
    const bool written = driver->writeImageToFile(image, argv[3]);
    image->drop();
    device->drop();
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
