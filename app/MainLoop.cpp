#include "app/MainLoop.h"

#include "app/App.h"
#include "app/CaptureRequest.h"
#include "app/LogChannel.h"
#include "jotter/Jotter.h"
#include "markers/CollidableRegistry.h"
#include "platform/QueuedInput.h"
#include "tools/VelmoStateMachine.h"
#include "tools/GuiManager.h"
#include "tools/InputManager.h"
#include "tools/ToolEvents.h"
#include "tools/UserGuiTool.h"

#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <optional>

std::shared_ptr<UserGuiTool>& currentGuiTool()
{
    static std::shared_ptr<UserGuiTool> holder;
    return holder;
}

bool routeEvent(const irr::SEvent& event)
{
    switch (event.EventType) {
    case irr::EET_KEY_INPUT_EVENT:
        InputManager::instance()->onKeyEvent(event.KeyInput);
        return false;
    case irr::EET_MOUSE_INPUT_EVENT:
        // A press acts on what lies under it: a move that came with it in one
        // batch of events has not been picked by a frame yet.
        if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN) {
            mouseState().x = event.MouseInput.X;
            mouseState().y = event.MouseInput.Y;
            updateHoverFocus();
        }
        InputManager::instance()->onMouseEvent(event.MouseInput);
        return false;
    case irr::EET_GUI_EVENT:
        InputManager::instance()->onGuiEvent(event.GUIEvent);
        if (!currentGuiTool())
            return false;
        return GuiManager::instance().dispatchEvent(event.GUIEvent);
    default:
        return false;
    }
}

void updateHoverFocus()
{
    InputManager::instance();
    const MouseState& mouse = mouseState();
    if (!CollidableRegistry::instance().pick(irr::core::position2d<irr::s32>(mouse.x, mouse.y)))
        VelmoStateMachine::instance()->processEvent(cev::EvLostFocus());
}

void captureFrame()
{
    CaptureRequest& request = CaptureRequest::instance();
    if (!request.pending)
        return;
    App& app = App::instance();
    app.beginScene();
    app.device()->getSceneManager()->drawAll();
    app.writeScreenshot(request.path); // the frame is read before it is shown
    app.endScene();
    request.pending = false;
}

void drawFrame()
{
    App& app = App::instance();
    app.beginScene();
    app.device()->getSceneManager()->drawAll();
    app.drawGui();
    app.drawFpsText();
    app.endScene();
}

namespace {

//! The log pane takes one line per frame: enough frames to reach the last line.
constexpr int logCatchUpFrames = 64;

//! A menu that led to a long step closes first, as it would after the step:
//! the frame drawn now stays on screen while the window waits.
void closeFocusedMenu()
{
    irr::gui::IGUIEnvironment* env = App::instance().device()->getGUIEnvironment();
    irr::gui::IGUIElement* focus = env ? env->getFocus() : nullptr;
    if (focus && (focus->getType() == irr::gui::EGUIET_MENU || focus->getType() == irr::gui::EGUIET_CONTEXT_MENU))
        env->removeFocus(focus);
}

} // namespace

void showLogNow()
{
    if (!App::instance().device())
        return;
    qox::Jotter* jotter = qox::Jotter::Instance();
    if (const std::shared_ptr<UserGuiTool> tool = currentGuiTool())
        for (int i = 0; i < logCatchUpFrames && !jotter->frontLine().empty(); ++i)
            tool->update();
    closeFocusedMenu();
    drawFrame();
}

namespace {

std::optional<platform::InputFence>& longDecodeFence()
{
    static std::optional<platform::InputFence> fence;
    return fence;
}

} // namespace

void beginLongDecode()
{
    showLogNow();
    longDecodeFence().emplace(App::instance().device());
}

void endLongDecode()
{
    std::optional<platform::InputFence>& fence = longDecodeFence();
    if (!fence)
        return;
    if (const std::size_t dropped = fence->dropInputSince())
        VELMO_LOG("TOOL", "long decode ended: " << dropped << " mouse and key events made while it ran were ignored");
    fence.reset();
}

void runMainLoop()
{
    App& app = App::instance();
    while (app.device() && app.device()->run()) {
        updateHoverFocus();
        captureFrame();
        drawFrame();
        if (const std::shared_ptr<UserGuiTool> tool = currentGuiTool())
            tool->update();
        app.device()->yield();
    }
}
