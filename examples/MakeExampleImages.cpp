// Draws the example registration task: a small town map (the reference) and a
// "scan" of it, bent by a known smooth distortion, turned a little, with paper
// tint and noise. Also writes the landmarks: street crossings and places. Their
// names go into <out>/landmarks.txt, a symbol list Velmo reads (one name a
// line); their positions in the scan and in the reference (image pixels, y
// counted down from the top row) go into a build file for MakeExampleProject.
//
// Usage: MakeExampleImages <font.ttf> <out folder> <positions file>
// Writes <out>/reference.png, <out>/scan.png, <out>/landmarks.txt and the
// positions file ("symbol;scan x y;reference x y" a line).

#include <ft2build.h>
#include FT_FREETYPE_H

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int width = 800;
constexpr int height = 600;
constexpr double pi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Raster {
    std::vector<Colour> pixels = std::vector<Colour>(width * height);
    Colour& at(int x, int y) { return pixels[y * width + x]; }
    Colour at(int x, int y) const { return pixels[y * width + x]; }
};

// The town plan: streets at these positions (pixels of the reference).
const std::vector<double> streetsX = {70, 165, 270, 360, 470, 560, 655, 740};
const std::vector<double> streetsY = {60, 150, 245, 330, 505, 570};
const double avenueY = 245; // the main road runs along one of the streets

double riverCentre(double x) { return 418 + 34 * std::sin(x / 115.0) + 12 * std::sin(x / 41.0); }

struct Place {
    const char* name;
    double x, y;
};

const std::vector<Place> places = {
    {"Old Mill", 118, 105}, {"Station", 415, 198}, {"Market", 610, 290},
    {"Harbour", 215, 462},  {"Museum", 700, 535},
};

// Distance-based ink: 1 inside a band of half-width w around d = 0, soft edge.
double band(double d, double w) { return std::clamp(w + 0.5 - std::abs(d), 0.0, 1.0); }

Colour drawPlanPixel(double x, double y)
{
    const Colour paper{240, 236, 222};
    const Colour park{188, 214, 160};
    const Colour water{148, 188, 226};
    const Colour bank{96, 138, 186};
    const Colour street{255, 255, 255};
    const Colour kerb{150, 146, 136};
    const Colour avenue{246, 196, 92};
    const Colour avenueEdge{176, 120, 40};

    Colour c = paper;
    // Parks fill two blocks.
    if ((x > 165 && x < 270 && y > 60 && y < 150) || (x > 560 && x < 655 && y > 330 && y < 400))
        c = park;
    // The river, with darker banks.
    const double dr = y - riverCentre(x);
    c = mix(c, bank, band(dr, 17));
    c = mix(c, water, band(dr, 14));
    // Streets (bridges cross the river): kerb, then the road.
    double nearest = 1e9;
    for (double sx : streetsX)
        nearest = std::min(nearest, std::abs(x - sx));
    for (double sy : streetsY)
        nearest = std::min(nearest, std::abs(y - sy));
    c = mix(c, kerb, band(nearest, 4.5));
    c = mix(c, street, band(nearest, 3.2));
    // The main road and a diagonal avenue.
    const double diagonal = (y - (560 - 0.62 * x)) / std::sqrt(1 + 0.62 * 0.62);
    const double main = std::min(std::abs(y - avenueY), std::abs(diagonal));
    c = mix(c, avenueEdge, band(main, 6.5));
    c = mix(c, avenue, band(main, 5));
    // Places: red dots with a white ring.
    for (const Place& place : places) {
        const double d = std::hypot(x - place.x, y - place.y);
        c = mix(c, Colour{255, 255, 255}, band(d, 7.5));
        c = mix(c, Colour{200, 40, 40}, band(d, 5.5));
    }
    return c;
}

void drawLabels(Raster& plan, const char* fontFile)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontFile, 0, &face)) {
        std::fprintf(stderr, "cannot read font %s\n", fontFile);
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 15);
    const Colour ink{40, 36, 60};
    for (const Place& place : places) {
        int penX = static_cast<int>(place.x) + 11;
        const int baseline = static_cast<int>(place.y) + 5;
        for (const char* p = place.name; *p; ++p) {
            if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_RENDER))
                continue;
            const FT_GlyphSlot glyph = face->glyph;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
                for (unsigned col = 0; col < glyph->bitmap.width; ++col) {
                    const int x = penX + glyph->bitmap_left + static_cast<int>(col);
                    const int y = baseline - glyph->bitmap_top + static_cast<int>(row);
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    const double a = glyph->bitmap.buffer[row * glyph->bitmap.pitch + col] / 255.0;
                    plan.at(x, y) = mix(plan.at(x, y), ink, a);
                }
            }
            penX += static_cast<int>(glyph->advance.x >> 6);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

Raster drawPlan(const char* fontFile)
{
    Raster plan;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // 2 x 2 supersampling keeps the lines smooth.
            Colour sum{0, 0, 0};
            for (double oy : {0.25, 0.75})
                for (double ox : {0.25, 0.75}) {
                    const Colour s = drawPlanPixel(x + ox, y + oy);
                    sum = {sum.r + s.r / 4, sum.g + s.g / 4, sum.b + s.b / 4};
                }
            plan.at(x, y) = sum;
        }
    drawLabels(plan, fontFile);
    return plan;
}

// The scan's distortion: reference point -> scan point. A turn of 2.5 degrees
// and a shrink about the centre, plus a smooth wave (a sheet that was not flat).
struct Point {
    double x, y;
};

Point referenceToScan(Point p)
{
    const double angle = 2.5 * pi / 180;
    const double scale = 0.94;
    const double cx = width / 2.0, cy = height / 2.0;
    const double wx = 9 * std::sin(2 * pi * p.y / 520 + 0.4) + 5 * std::sin(2 * pi * p.x / 700);
    const double wy = 8 * std::sin(2 * pi * p.x / 610 + 1.1) + 4 * std::cos(2 * pi * p.y / 480);
    const double dx = p.x - cx + wx, dy = p.y - cy + wy;
    return {cx + 12 + scale * (std::cos(angle) * dx - std::sin(angle) * dy),
            cy - 7 + scale * (std::sin(angle) * dx + std::cos(angle) * dy)};
}

// The inverse by Newton steps with a numeric Jacobian (the map is smooth and
// close to a similarity, so a few steps converge far below a pixel).
Point scanToReference(Point s)
{
    Point p = s;
    for (int i = 0; i < 12; ++i) {
        const Point f = referenceToScan(p);
        const double h = 0.01;
        const Point fx = referenceToScan({p.x + h, p.y});
        const Point fy = referenceToScan({p.x, p.y + h});
        const double a = (fx.x - f.x) / h, b = (fy.x - f.x) / h;
        const double c = (fx.y - f.y) / h, d = (fy.y - f.y) / h;
        const double det = a * d - b * c;
        const double ex = s.x - f.x, ey = s.y - f.y;
        p = {p.x + (d * ex - b * ey) / det, p.y + (-c * ex + a * ey) / det};
    }
    return p;
}

Colour sample(const Raster& plan, Point p, Colour outside)
{
    const double fx = p.x - 0.5, fy = p.y - 0.5;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= width || y0 + 1 >= height)
        return outside;
    const double tx = fx - x0, ty = fy - y0;
    const Colour top = mix(plan.at(x0, y0), plan.at(x0 + 1, y0), tx);
    const Colour bottom = mix(plan.at(x0, y0 + 1), plan.at(x0 + 1, y0 + 1), tx);
    return mix(top, bottom, ty);
}

Raster drawScan(const Raster& plan)
{
    Raster scan;
    std::uint32_t seed = 20111203u;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return ((seed >> 8) & 0xffff) / 65535.0 - 0.5;
    };
    const Colour scannerBed{58, 56, 52};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Colour c = sample(plan, scanToReference({x + 0.5, y + 0.5}), scannerBed);
            // Yellowed paper, a darker corner, grain.
            const double shade = 1.0 - 0.10 * std::hypot(x - 120.0, y - 80.0) / 900.0;
            const double grain = 14 * noise();
            c = {c.r * 0.98 * shade + grain, c.g * 0.94 * shade + grain, c.b * 0.80 * shade + grain};
            scan.at(x, y) = c;
        }
    return scan;
}

bool writeRaster(irr::video::IVideoDriver* driver, const Raster& raster, const std::string& path)
{
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
    auto channel = [](double v) { return static_cast<irr::u32>(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = raster.at(x, y);
            image->setPixel(x, y, irr::video::SColor(255, channel(c.r), channel(c.g), channel(c.b)));
        }
    const bool written = driver->writeImageToFile(image, path.c_str());
    image->drop();
    return written;
}

// Landmarks: street crossings spread over the sheet and the places.
bool writeLandmarks(const std::string& symbolsPath, const std::string& positionsPath)
{
    struct Landmark {
        std::string symbol;
        Point reference;
    };
    std::vector<Landmark> landmarks = {
        {"North-West", {70, 60}},   {"North-East", {740, 60}},  {"West Gate", {70, 330}},
        {"East Gate", {740, 330}},  {"South-West", {70, 570}},  {"South-East", {740, 570}},
        {"Centre", {360, 245}},     {"Bridge", {470, 505}},     {"Mill Corner", {165, 150}},
        {"Market Corner", {655, 245}},
    };
    std::ofstream symbols(symbolsPath);
    std::ofstream positions(positionsPath);
    for (const Landmark& landmark : landmarks) {
        const Point s = referenceToScan(landmark.reference);
        symbols << landmark.symbol << "\n";
        positions << landmark.symbol << ";" << s.x << " " << s.y << ";" << landmark.reference.x << " "
                  << landmark.reference.y << "\n";
    }
    return static_cast<bool>(symbols) && static_cast<bool>(positions);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <font.ttf> <out folder> <positions file>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    const Raster plan = drawPlan(argv[1]);
    const Raster scan = drawScan(plan);
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    const bool written = writeRaster(driver, plan, folder + "/reference.png") &&
                         writeRaster(driver, scan, folder + "/scan.png") &&
                         writeLandmarks(folder + "/landmarks.txt", argv[3]);
    device->drop();
    if (!written) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
