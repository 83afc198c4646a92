// A real canvas on OpenGL: made by createCanvasNode on the application's
// device, 200 x 100 pixels, with a four-colour source image loaded from a
// PNG file. Saves three frames for canvas_render.sh to look at:
//   source.png   the source plane at rest;
//   sliding.png  10 frames after setDisplayMode(2): source half faded and
//                slid up, morphed half faded and slid right;
//   morphed.png  20 frames after setDisplayMode(2): the morphed plane at rest;
//   grid.png     then with "visibility.grid" switched on: the grid frame at
//                100 image pixels (200 screen pixels) over it.
// The layout is fixed: the canvas sits at the world origin, an orthographic
// camera shows 400 pixels per world unit, world (0, 0) on pixel (640, 512).
// The plane spans world (-0.5, -0.25)-(0.5, 0.25), pixels (440, 412)-(840, 612).
// The image is red top left, green top right, blue bottom left, yellow
// bottom right.
//
// Usage: velmo_canvas_render <out directory>

#include "app/App.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasNodeImpl.h"
#include "platform/ScreenImage.h"
#include "project/ImageSourceManager.h"

#include <ICameraSceneNode.h>
#include <IImage.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

//! Writes the 64 x 32 four-colour image; false when it cannot.
bool writeSourceImage(irr::video::IVideoDriver* driver, const std::string& path)
{
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2du(64, 32));
    if (!image)
        return false;
    const irr::video::SColor quadrants[2][2] = {
        {irr::video::SColor(0xffff0000), irr::video::SColor(0xff00ff00)}, // top row
        {irr::video::SColor(0xff0000ff), irr::video::SColor(0xffffff00)}, // bottom row
    };
    for (irr::u32 y = 0; y < 32; ++y)
        for (irr::u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, quadrants[y / 16][x / 32]);
    const bool written = driver->writeImageToFile(image, path.c_str());
    image->drop();
    return written;
}

//! Draws one frame (animating the scene once); saves it when path is given.
bool frame(irr::IrrlichtDevice* device, const std::string& path = std::string())
{
    if (!device->run())
        return false;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(0xff646464));
    device->getSceneManager()->drawAll();
    bool saved = true;
    if (!path.empty()) {
        irr::video::IImage* shot = platform::captureScreenImage(driver);
        saved = shot && driver->writeImageToFile(shot, path.c_str());
        if (shot)
            shot->drop();
        if (!saved)
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    driver->endScene();
    return saved;
}

int run(const std::string& out)
{
    irr::IrrlichtDevice* device = App::instance().device();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    ImageSourceManager::instance().setSceneManager(scene);

    const std::string imagePath = out + "/quadrants.png";
    if (!writeSourceImage(driver, imagePath)) {
        std::fprintf(stderr, "cannot write the source image\n");
        return 1;
    }

    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, -10), irr::core::vector3df(0, 0, 0));
    irr::core::matrix4 projection;
    projection.buildProjectionMatrixOrthoLH(3.2f, 2.56f, 1, 100);
    camera->setProjectionMatrix(projection, true);
    scene->setActiveCamera(camera);

    std::shared_ptr<CanvasNode> canvas = createCanvasNode();
    if (!canvas) {
        std::fprintf(stderr, "no canvas\n");
        return 1;
    }
    canvas->setPixelSize(irr::core::dimension2di(200, 100));
    canvas->refresh();
    ImageRequest request;
    request.path = std::wstring(imagePath.begin(), imagePath.end());
    request.which = ImageRequest::Source;
    canvas->loadImage(request);
    const auto* impl = dynamic_cast<const CanvasNodeImpl*>(canvas.get());
    if (!impl || !impl->sourceImage()) {
        std::fprintf(stderr, "the source image did not load\n");
        return 1;
    }

    bool ok = frame(device) && frame(device, out + "/source.png");
    canvas->setDisplayMode(CanvasNode::ShowMorphed);
    for (int i = 1; ok && i <= 20; ++i) {
        const char* name = i == 10 ? "/sliding.png" : i == 20 ? "/morphed.png" : nullptr;
        ok = frame(device, name ? out + name : std::string());
    }
    PropertyStore::instance().setBool(L"visibility.grid", true);
    ok = ok && frame(device, out + "/grid.png");
    canvas.reset();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out directory>\n", argv[0]);
        return 2;
    }
    PropertyStore::instance().setString(L"app.path", L".");
    if (!App::instance().init(irr::video::EDT_OPENGL)) {
        std::fprintf(stderr, "no OpenGL device\n");
        return 1;
    }
    const int result = run(argv[1]);
    ImageSourceManager::instance().releaseDevice();
    App::instance().releaseDevice();
    return result;
}
