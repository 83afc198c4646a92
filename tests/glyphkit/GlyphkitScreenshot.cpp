// Draws Japanese text with glyphkit's font on an OpenGL window and saves a
// screenshot, for glyphkit-screenshot.sh to look at. The layout (white on
// black, 640 x 240) is fixed; the script knows where every glyph should be.
//
// Usage: glyphkit_screenshot <font file> <out.png>

#include "glyphkit/FontCreation.h"

#include "platform/ScreenImage.h"

#include <irrlicht.h>


#include <cstdio>
#include <vector>

namespace {

using irr::core::rect;

const irr::video::SColor white(255, 255, 255, 255);

irr::gui::IGUIFont* makeFont(irr::scene::ISceneManager* scene, const char* path, bool vertical)
{
    FontCreationParam param;
    param.engine = scene;
    param.path = path;
    param.pixelSize = 48;
    param.vertical = vertical;
    return CreateFreeTypeFont(param);
}

void drawScene(irr::video::IVideoDriver* driver, irr::gui::IGUIFont* horizontal, irr::gui::IGUIFont* vertical)
{
    // Row 1: one character per 64-pixel box from (20, 20).
    const wchar_t* singles[] = {L"\u4E00", L"\u65E5", L"\u672C", L"\u8A9E", L"\u3001"};
    for (int i = 0; i < 5; ++i)
        horizontal->draw(singles[i], rect<irr::s32>(20 + 64 * i, 20, 84 + 64 * i, 84), white);
    // Row 2: one string, one batched draw, from (20, 120).
    horizontal->draw(L"\u65E5\u672C\u8A9E\u30C6\u30AD\u30B9\u30C8", rect<irr::s32>(20, 120, 620, 180), white);
    // Vertical font: the ideographic comma alone at (400, 20), a column at (500, 20).
    vertical->draw(L"\u3001", rect<irr::s32>(400, 20, 464, 84), white);
    vertical->draw(L"\u65E5\u672C", rect<irr::s32>(500, 20, 564, 220), white);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <font file> <out.png>\n", argv[0]);
        return 2;
    }
    irr::IrrlichtDevice* device =
        irr::createDevice(irr::video::EDT_OPENGL, irr::core::dimension2d<irr::u32>(640, 240), 32);
    if (!device) {
        std::fprintf(stderr, "no OpenGL device\n");
        return 1;
    }
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::gui::IGUIFont* horizontal = makeFont(device->getSceneManager(), argv[1], false);
    irr::gui::IGUIFont* vertical = makeFont(device->getSceneManager(), argv[1], true);
    int result = 1;
    if (horizontal && vertical) {
        // The engine's screenshot reads the front buffer, which Mesa under
        // Xvfb leaves black: read the drawn back buffer before the swap.
        irr::video::IImage* shot = nullptr;
        if (device->run()) {
            driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
            drawScene(driver, horizontal, vertical);
            shot = platform::captureScreenImage(driver);
            driver->endScene();
        }
        if (shot && driver->writeImageToFile(shot, argv[2]))
            result = 0;
        else
            std::fprintf(stderr, "cannot write the screenshot\n");
        if (shot)
            shot->drop();
    } else {
        std::fprintf(stderr, "cannot create the font from %s\n", argv[1]);
    }
    if (horizontal)
        horizontal->drop();
    if (vertical)
        vertical->drop();
    device->drop();
    return result;
}
