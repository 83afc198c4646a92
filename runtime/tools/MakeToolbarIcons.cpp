// Draws the toolbar icons: 32 x 32 RGBA PNG files, each in a normal and a
// highlighted (pressed) form. Shapes are given in icon pixels and rendered
// with 4 x 4 supersampling.
//
// Usage: velmo_make_toolbar_icons <output folder>

#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A straight colour, not premultiplied, with each channel in 0..1; writeIcon premultiplies only
// while it sums samples.
struct Colour {
    float r, g, b, a;
};

// Splits 0xRRGGBB into its three bytes and divides each by 255, so 0xff becomes 1 and 0x00 becomes
// 0; alpha is passed separately and defaults to opaque.
constexpr Colour rgb(unsigned hex, float alpha = 1.f)
{
    return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, alpha};
}

// A position in icon pixels: 0..32 spans the whole image on both axes, and y grows downwards as
// image rows do.
struct Point {
    float x, y;
};

// A filled shape: inside(x, y) for a sample point, and its colour.
struct Shape {
    // Called with sample positions in icon pixels; true means the shape's colour is laid over
    // whatever lies below at that sample.
    std::function<bool(float, float)> inside;
    Colour colour;
};

using Picture = std::vector<Shape>;

// Projects the point onto the line through a and b and clamps the parameter t to 0..1, so the
// nearest point stays on the segment; a zero-length segment gives t = 0, the distance to a. For a
// = (0,0), b = (10,0) and the point (13,4), t = 1.3 clamps to 1 and the result is the distance to
// (10,0), which is 5.
float distanceToSegment(float px, float py, Point a, Point b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0.f ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    const float ex = px - (a.x + t * dx), ey = py - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// A closed disc: samples at exactly distance r count as inside.
Shape disc(float cx, float cy, float r, Colour c)
{
    return {[=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, c};
}

// An annulus with both edges included; it compares squared distances, so no square root is taken
// per sample.
Shape ring(float cx, float cy, float inner, float outer, Colour c)
{
    return {[=](float x, float y) {
                const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return d2 <= outer * outer && d2 >= inner * inner;
            },
            c};
}

//! A stroke of the given width along a segment, with round ends.
Shape stroke(Point a, Point b, float width, Colour c)
{
    // Half the width lies on each side, and distance is measured to the nearest point of the
    // segment, so the ends come out as half discs.
    return {[=](float x, float y) { return distanceToSegment(x, y, a, b) <= width / 2.f; }, c};
}

// Inclusive edges, given by two corners with x0 <= x1 and y0 <= y1; reversed corners leave nothing
// inside.
Shape box(float x0, float y0, float x1, float y1, Colour c)
{
    return {[=](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }, c};
}

// qx and qy measure how far the sample lies beyond the box inset by r, and are zero inside it, so
// only samples in the four corner squares are tested against a circle of radius r. For roundBox(8,
// 14, 24, 18, 1.5), the sample (8.2, 14.2) has qx = qy = 1.3, and 3.38 > 2.25, so it is cut away.
Shape roundBox(float x0, float y0, float x1, float y1, float r, Colour c)
{
    return {[=](float x, float y) {
                const float qx = std::max({x0 + r - x, x - (x1 - r), 0.f});
                const float qy = std::max({y0 + r - y, y - (y1 - r), 0.f});
                return x >= x0 && x <= x1 && y >= y0 && y <= y1 && qx * qx + qy * qy <= r * r;
            },
            c};
}

Shape polygon(std::vector<Point> points, Colour c)
{
    // An even-odd test: a ray from the sample towards +x flips in at each edge it crosses. The
    // straddle check counts an edge only when its ends lie on opposite sides of the sample's row,
    // which also keeps b.y - a.y from being zero in the division. Because j trails i, the first
    // edge joins the last point to the first.
    return {[points = std::move(points)](float x, float y) {
                bool in = false;
                for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const Point& a = points[i];
                    const Point& b = points[j];
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                        in = !in;
                }
                return in;
            },
            c};
}

//! Strokes every edge of a closed polygon.
void outline(Picture& picture, const std::vector<Point>& points, float width, Colour c)
{
    // Uses the same j-before-i walk as polygon, so the closing edge from the last point back to
    // the first is stroked too; round-ended strokes join the corners without gaps.
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        picture.push_back(stroke(points[j], points[i], width, c));
}

// Keeps the order, so the shapes of from paint over those already in to.
void append(Picture& to, const Picture& from) { to.insert(to.end(), from.begin(), from.end()); }

// Colours.
const Colour ink = rgb(0x2b2f36);
const Colour white = rgb(0xffffff);
const Colour red = rgb(0xd63a32);
const Colour blue = rgb(0x2f6fd0);
const Colour lightBlue = rgb(0x9cc3f5);
const Colour green = rgb(0x2e9e4f);
const Colour orange = rgb(0xe8771e);
const Colour grey = rgb(0x8a9099);
const Colour paper = rgb(0xf7f7f2);

//! Bullseye: red and white rings with a red centre.
Picture target(float cx, float cy, float r)
{
    // Discs go from largest to smallest, each painting over the one before, so the colours
    // alternate outwards; the ring drawn last is a 1.2 pixel rim at the outer radius.
    return {disc(cx, cy, r, red), disc(cx, cy, r * 0.72f, white), disc(cx, cy, r * 0.46f, red),
            disc(cx, cy, r * 0.2f, white), ring(cx, cy, r - 1.2f, r, rgb(0x9e1f19))};
}

//! Push pin: a round head up right and a needle down left to (tipX, tipY).
Picture pin(float headX, float headY, float r, float tipX, float tipY)
{
    // The neck lies 0.55 r left of and below the head centre, inside the head, so the needle
    // starts under it; for pinIcon it is at (14.6, 16.4). Each part is drawn over the last: the
    // needle, a short cross stroke at the neck, the head with its rim, then a small lighter disc
    // up and to the left.
    const Point neck{headX - r * 0.55f, headY + r * 0.55f};
    return {stroke(neck, {tipX, tipY}, 2.2f, grey),
            stroke({neck.x - 2.5f, neck.y - 2.5f}, {neck.x + 2.5f, neck.y + 2.5f}, 3.f, rgb(0x1d4f9c)),
            disc(headX, headY, r, blue), ring(headX, headY, r - 1.2f, r, rgb(0x1d4f9c)),
            disc(headX - r * 0.3f, headY - r * 0.3f, r * 0.3f, lightBlue)};
}

Picture targetIcon() { return target(16.f, 16.f, 13.5f); }

Picture pinIcon() { return pin(19.f, 12.f, 8.f, 5.f, 28.f); }

Picture targetPinIcon()
{
    // The pin is appended after the target, so it is drawn over it; its tip (11, 21) lands next to
    // the target centre (12, 20).
    Picture p = target(12.f, 20.f, 10.f);
    append(p, pin(22.f, 10.f, 6.5f, 11.f, 21.f));
    return p;
}

Picture mapPinIcon()
{
    // Each dark shape is drawn first and a little larger than the green one over it (radius 9.5
    // against 8.2, and a triangle 1.3 pixels wider on each side), which leaves a dark rim; the
    // white disc makes the hole.
    const Colour dark = rgb(0x1d6b34);
    Picture p;
    p.push_back(disc(16.f, 12.f, 9.5f, dark));
    p.push_back(polygon({{8.f, 16.f}, {24.f, 16.f}, {16.f, 30.f}}, dark));
    p.push_back(disc(16.f, 12.f, 8.2f, green));
    p.push_back(polygon({{9.3f, 16.f}, {22.7f, 16.f}, {16.f, 28.f}}, green));
    p.push_back(disc(16.f, 12.f, 3.6f, white));
    return p;
}

Picture chartLineIcon()
{
    Picture p;
    // Two thin boxes form the horizontal and vertical axes, which meet at the lower left.
    p.push_back(box(4.f, 26.f, 29.f, 27.5f, ink));
    p.push_back(box(4.f, 3.f, 5.5f, 27.5f, ink));
    const Point at[] = {{8.f, 22.f}, {14.f, 13.f}, {20.f, 18.f}, {27.f, 6.f}};
    // Three segments join the four points; the dots are drawn afterwards, so each one covers the
    // joints of the strokes.
    for (int i = 0; i < 3; ++i)
        p.push_back(stroke(at[i], at[i + 1], 2.6f, orange));
    for (const Point& q : at)
        p.push_back(disc(q.x, q.y, 2.4f, rgb(0xb3520c)));
    return p;
}

Picture gridIcon()
{
    const Colour line = rgb(0x1f5e8c);
    Picture p{box(4.f, 4.f, 28.f, 28.f, rgb(0xdcecf9))};
    // Four lines each way at 8 pixel steps frame 3 by 3 cells; the 2 pixel strokes at 4 and 28
    // reach one pixel beyond the filled box.
    for (float at : {4.f, 12.f, 20.f, 28.f}) {
        p.push_back(stroke({at, 4.f}, {at, 28.f}, 2.f, line));
        p.push_back(stroke({4.f, at}, {28.f, at}, 2.f, line));
    }
    return p;
}

Picture pageLayoutIcon()
{
    // The top right corner is cut from (20, 3) to (26, 9). The fill comes first, then its outline,
    // then the fold triangle and the blocks, each drawn over what came before.
    const std::vector<Point> page{{6.f, 3.f}, {20.f, 3.f}, {26.f, 9.f}, {26.f, 29.f}, {6.f, 29.f}};
    Picture p{polygon(page, paper)};
    outline(p, page, 1.6f, grey);
    p.push_back(polygon({{20.f, 3.f}, {20.f, 9.f}, {26.f, 9.f}}, rgb(0xd5d7db)));
    p.push_back(box(9.f, 7.f, 17.f, 10.f, blue));
    p.push_back(box(9.f, 13.f, 23.f, 20.f, lightBlue));
    p.push_back(box(9.f, 22.f, 15.f, 26.f, rgb(0xb7bcc4)));
    p.push_back(box(17.f, 22.f, 23.f, 26.f, rgb(0xb7bcc4)));
    return p;
}

Picture dragArrowIcon()
{
    const Colour arrows = rgb(0x3a7bd5);
    Picture p;
    // Four-way arrows behind.
    p.push_back(stroke({16.f, 3.f}, {16.f, 29.f}, 2.4f, arrows));
    p.push_back(stroke({3.f, 16.f}, {29.f, 16.f}, 2.4f, arrows));
    p.push_back(polygon({{16.f, 1.f}, {11.5f, 6.5f}, {20.5f, 6.5f}}, arrows));
    p.push_back(polygon({{16.f, 31.f}, {11.5f, 25.5f}, {20.5f, 25.5f}}, arrows));
    p.push_back(polygon({{1.f, 16.f}, {6.5f, 11.5f}, {6.5f, 20.5f}}, arrows));
    p.push_back(polygon({{31.f, 16.f}, {25.5f, 11.5f}, {25.5f, 20.5f}}, arrows));
    // The pointer in front.
    const std::vector<Point> cursor{{12.f, 9.f},   {12.f, 27.f},  {16.2f, 22.8f}, {19.2f, 29.5f},
                                    {22.2f, 28.f}, {19.2f, 21.5f}, {25.f, 21.5f}};
    // The white fill is drawn first, then the ink outline over its edges.
    p.push_back(polygon(cursor, white));
    outline(p, cursor, 1.5f, ink);
    return p;
}

Picture roundDeleteIcon()
{
    // A darker disc 1.4 pixels larger than the red one leaves a rim around it; the lighter disc
    // above and left of centre and the rounded white bar are drawn over both.
    return {disc(16.f, 16.f, 13.f, rgb(0xa82620)), disc(16.f, 16.f, 11.6f, red),
            disc(12.f, 11.f, 4.f, rgb(0xe8625b)), roundBox(8.f, 14.f, 24.f, 18.f, 1.5f, white)};
}

Picture listBulletsIcon()
{
    Picture p;
    // Rows sit at 8, 16 and 24, and each bar is 3 pixels high, centred on the row of its dot.
    for (float y : {8.f, 16.f, 24.f}) {
        p.push_back(disc(7.f, y, 3.f, blue));
        p.push_back(roundBox(13.f, y - 1.5f, 28.f, y + 1.5f, 1.2f, ink));
    }
    return p;
}

//! The pressed form: the picture on a bright rounded plate with a frame.
Picture highlighted(const Picture& icon)
{
    // The frame, the main plate and a lighter band over the upper part come first, so the icon
    // appended after them is drawn on top. The plate is inset 1.5 pixels from the frame, which
    // leaves a frame of that width all round.
    Picture p{roundBox(0.5f, 0.5f, 31.5f, 31.5f, 6.f, rgb(0xd98a00)),
              roundBox(2.f, 2.f, 30.f, 30.f, 5.f, rgb(0xffd84a)),
              roundBox(3.5f, 3.5f, 28.5f, 15.f, 4.f, rgb(0xffeaa0))};
    append(p, icon);
    return p;
}

Colour over(Colour below, Colour above)
{
    // Source-over for straight colours: the result alpha is above.a plus the part of below that
    // shows through, and each channel is the alpha-weighted mix divided by that alpha. Laying a
    // colour over the transparent start returns it unchanged, and an opaque colour hides whatever
    // is below. Two transparent colours give transparent black, without dividing by zero.
    const float a = above.a + below.a * (1.f - above.a);
    if (a <= 0.f)
        return {0.f, 0.f, 0.f, 0.f};
    const auto mix = [&](float top, float bottom) {
        return (top * above.a + bottom * below.a * (1.f - above.a)) / a;
    };
    return {mix(above.r, below.r), mix(above.g, below.g), mix(above.b, below.b), a};
}

bool writeIcon(irr::video::IVideoDriver* driver, const Picture& picture, const std::string& file)
{
    constexpr int size = 32;
    constexpr int samples = 4;
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(size, size));
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0.f, g = 0.f, b = 0.f, a = 0.f; // premultiplied sums
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // A 4 by 4 grid per pixel at offsets 0.125, 0.375, 0.625 and 0.875, 16 samples
                    // in all.
                    const float x = px + (sx + 0.5f) / samples;
                    const float y = py + (sy + 0.5f) / samples;
                    Colour c{0.f, 0.f, 0.f, 0.f};
                    // Every shape is tested at every sample in picture order, so later shapes
                    // cover earlier ones.
                    for (const Shape& shape : picture)
                        if (shape.inside(x, y))
                            c = over(c, shape.colour);
                    // Summing premultiplied values keeps uncovered samples from pulling the colour
                    // towards black.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            const auto byte = [](float v) { return static_cast<irr::u32>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
            const float n = samples * samples;
            const float alpha = a / n;
            // Dividing the premultiplied sums by the alpha sum keeps the full shape colour at
            // edges, and only alpha drops: 8 of 16 samples in opaque red give alpha 8/16, byte
            // 128, with red unchanged. A pixel with no coverage gets all zeros.
            const float un = a > 0.f ? 1.f / a : 0.f;
            // SColor takes alpha first, then red, green and blue.
            image->setPixel(px, py, irr::video::SColor(byte(alpha), byte(r * un), byte(g * un), byte(b * un)));
        }
    }
    // The image is dropped whether or not the write worked; the result tells main whether to count
    // a failure.
    const bool written = driver->writeImageToFile(image, file.c_str());
    image->drop();
    return written;
}

// The file names of an icon's normal and pressed forms, and the function that draws its picture.
struct Icon {
    const char* normal;
    const char* pressed;
    Picture (*draw)();
};

const Icon icons[] = {
    {"target_32x32.png", "target_hl_32x32.png", targetIcon},
    {"pin_32x32.png", "pin_hl_32x32.png", pinIcon},
    {"target_pin_32x32.png", "target_pin_hl_32x32.png", targetPinIcon},
    {"pin_map_32x32.png", "pin_map_hl_32x32.png", mapPinIcon},
    {"chart_line_32x32.png", "chart_line_hl_32x32.png", chartLineIcon},
    {"3x3_grid_32x32.png", "3x3_grid_hl_32x32.png", gridIcon},
    {"page_layout_32x32.png", "page_layout_32x32_hl.png", pageLayoutIcon},
    {"cursor_drag_arrow_32x32.png", "cursor_drag_arrow_hl_32x32.png", dragArrowIcon},
    {"round_delete_32x32.png", "round_delete_hl_32x32.png", roundDeleteIcon},
    {"list_bullets_32x32.png", "list_bullets_hl_32x32.png", listBulletsIcon},
};

} // namespace

int main(int argc, char** argv)
{
    // Wrong argument counts exit with 2, which keeps them apart from the exit code 1 used for
    // engine or write failures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // The null driver needs no window; here it only creates and writes images.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    if (!device) {
        std::fprintf(stderr, "no engine device\n");
        return 1;
    }
    device->getLogger()->setLogLevel(irr::ELL_ERROR);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    const std::string folder = std::string(argv[1]) + "/";
    int failures = 0;
    for (const Icon& icon : icons) {
        const Picture picture = icon.draw();
        // Each icon is drawn once, and the same picture is reused for the pressed form, which
        // highlighted builds by placing the plate under it.
        for (const auto& [name, drawn] : {std::pair{icon.normal, picture}, std::pair{icon.pressed, highlighted(picture)}}) {
            // A failed write is reported and counted, but the remaining files are still written.
            if (!writeIcon(driver, drawn, folder + name)) {
                std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
                ++failures;
            }
        }
    }
    device->drop();
    return failures == 0 ? 0 : 1;
}
