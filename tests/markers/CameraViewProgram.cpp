// A window with one textured quad seen through the canvas camera, for driving
// the camera with real input under Xvfb. Mouse and key input is republished on
// the named input signals, as the tool state machine does for input no tool
// takes. Prints "READY" once the camera has settled on the quad; ends on a
// window close request, or after an X test's time limit (VELMO_X_TEST_SECONDS: a
// loaded machine may take minutes over the test's steps).

#include "app/SignalManager.h"
#include "canvas/CanvasManager.h"
#include "markers/CameraManager.h"
#include "platform/EngineDevice.h"

#include <ICameraSceneNode.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>
#include <ITimer.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <SIrrCreationParameters.h>
#include <SMesh.h>
#include <SMeshBuffer.h>

#include <iostream>
#include <memory>

namespace {

class Republisher : public irr::IEventReceiver {
public:
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_KEY_INPUT_EVENT) {
            (*key_)(event.KeyInput);
            return false;
        }
        if (event.EventType != irr::EET_MOUSE_INPUT_EVENT)
            return false;
        const irr::SEvent::SMouseInput& input = event.MouseInput;
        switch (input.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
        case irr::EMIE_RMOUSE_PRESSED_DOWN:
        case irr::EMIE_MMOUSE_PRESSED_DOWN:
            (*down_)(input);
            break;
        case irr::EMIE_LMOUSE_LEFT_UP:
        case irr::EMIE_RMOUSE_LEFT_UP:
        case irr::EMIE_MMOUSE_LEFT_UP:
            (*up_)(input);
            break;
        case irr::EMIE_MOUSE_MOVED:
            (*(input.isLeftPressed() ? drag_ : move_))(input);
            break;
        case irr::EMIE_MOUSE_WHEEL:
            (*wheel_)(input);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::shared_ptr<MouseInputSignal> down_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG");
    std::shared_ptr<MouseInputSignal> up_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_UP_EVENT_TAG");
    std::shared_ptr<MouseInputSignal> drag_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_DRAG_EVENT_TAG");
    std::shared_ptr<MouseInputSignal> move_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_MOVE_EVENT_TAG");
    std::shared_ptr<MouseInputSignal> wheel_ = SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG");
    std::shared_ptr<KeyInputSignal> key_ = SignalManager::getSignal<KeyInputSignal>();
};

//! Left half red, right half blue.
irr::video::ITexture* makeTexture(irr::video::IVideoDriver* driver)
{
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(64, 64));
    for (irr::u32 y = 0; y < 64; ++y)
        for (irr::u32 x = 0; x < 64; ++x)
            image->setPixel(x, y, x < 32 ? irr::video::SColor(255, 200, 50, 50) : irr::video::SColor(255, 50, 50, 200));
    irr::video::ITexture* texture = driver->addTexture("camera-view-quad", image);
    image->drop();
    return texture;
}

//! A 1.6 x 1.2 quad in the x/y plane, centred on the origin.
void addQuad(irr::scene::ISceneManager* scene, irr::video::ITexture* texture)
{
    auto* buffer = new irr::scene::SMeshBuffer;
    const irr::video::SColor white(255, 255, 255, 255);
    buffer->Vertices.push_back(irr::video::S3DVertex(-0.8f, 0.6f, 0.f, 0.f, 0.f, -1.f, white, 0.f, 0.f));
    buffer->Vertices.push_back(irr::video::S3DVertex(0.8f, 0.6f, 0.f, 0.f, 0.f, -1.f, white, 1.f, 0.f));
    buffer->Vertices.push_back(irr::video::S3DVertex(0.8f, -0.6f, 0.f, 0.f, 0.f, -1.f, white, 1.f, 1.f));
    buffer->Vertices.push_back(irr::video::S3DVertex(-0.8f, -0.6f, 0.f, 0.f, 0.f, -1.f, white, 0.f, 1.f));
    for (irr::u16 index : {0, 1, 2, 0, 2, 3})
        buffer->Indices.push_back(index);
    buffer->recalculateBoundingBox();
    buffer->Material.Lighting = false;
    buffer->Material.BackfaceCulling = false;
    buffer->Material.setTexture(0, texture);
    buffer->Material.TextureLayer[0].BilinearFilter = false;
    auto* mesh = new irr::scene::SMesh;
    mesh->addMeshBuffer(buffer);
    mesh->recalculateBoundingBox();
    buffer->drop();
    scene->addMeshSceneNode(mesh);
    mesh->drop();
}

} // namespace

int main()
{
    Republisher republisher;
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2du(1280, 1024);
    params.Bits = 32;
    params.EventReceiver = &republisher;
    const platform::EngineRef<irr::IrrlichtDevice> device = platform::createEngineDevice(params);
    if (!device) {
        std::cerr << "no OpenGL device" << std::endl;
        return 1;
    }
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ISceneManager* scene = device->getSceneManager();
    addQuad(scene, makeTexture(driver));

    CameraManager cameras(device.get());
    CanvasManager::instance().relayout(nullptr); // no canvases: the layout is (-1, -1)-(1, 1)
    cameras.viewportChanged_(irr::core::rect<irr::s32>(0, 0, 1280, 1024));
    cameras.refresh_();
    cameras.focusOn_(irr::core::aabbox3df(-1.f, -1.f, 0.f, 1.f, 1.f, 0.f));

    // Ready after a second once the camera has stayed the same for three
    // frames (its focus animation is timed; a loaded machine draws slowly).
    const irr::u32 start = device->getTimer()->getRealTime();
    bool ready = false;
    irr::core::matrix4 last;
    int still = 0;
    while (device->run()) {
        const irr::u32 running = device->getTimer()->getRealTime() - start;
        if (running > VELMO_X_TEST_SECONDS * 1000u)
            break;
        driver->beginScene(true, true, irr::video::SColor(0xff646464));
        scene->drawAll();
        driver->endScene();
        irr::scene::ICameraSceneNode* camera = scene->getActiveCamera();
        if (camera) {
            const irr::core::matrix4 now = camera->getProjectionMatrix() * camera->getViewMatrix();
            still = now == last ? still + 1 : 0;
            last = now;
        } else {
            still = 3;
        }
        if (!ready && running > 1000 && still >= 3) {
            ready = true;
            std::cout << "READY" << std::endl;
        }
    }
    cameras.releaseDevice();
    return 0;
}
