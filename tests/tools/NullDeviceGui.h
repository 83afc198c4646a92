#pragma once

// A headless engine device for GUI tests: the App runs on the null driver,
// engine GUI events reach GuiManager through the program's own router, and
// every test starts with an empty GUI.

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/PropertyStore.h"
#include "tools/UserGuiTool.h"

#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include <memory>

class NullDeviceGui : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PropertyStore::instance().setString(L"app.path", L".");
        ASSERT_TRUE(App::instance().init(irr::video::EDT_NULL));
    }
    static void TearDownTestSuite() { App::instance().releaseDevice(); }

    void SetUp() override
    {
        router_ = App::instance().eventSignal().connect(&routeEvent);
        currentGuiTool() = std::make_shared<IdleTool>();
    }
    void TearDown() override
    {
        currentGuiTool().reset();
        env()->clear();
    }

    static irr::gui::IGUIEnvironment* env() { return App::instance().device()->getGUIEnvironment(); }

    //! A left click in the middle of the element, as the user makes it.
    static void click(irr::gui::IGUIElement* element)
    {
        const irr::core::vector2di at = element->getAbsolutePosition().getCenter();
        for (irr::EMOUSE_INPUT_EVENT type : {irr::EMIE_MOUSE_MOVED, irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMIE_LMOUSE_LEFT_UP}) {
            irr::SEvent event{};
            event.EventType = irr::EET_MOUSE_INPUT_EVENT;
            event.MouseInput.Event = type;
            event.MouseInput.X = at.X;
            event.MouseInput.Y = at.Y;
            event.MouseInput.ButtonStates = type == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0;
            env()->postEventFromUser(event);
        }
    }

    //! A GUI event as the engine reports it.
    static irr::SEvent::SGUIEvent guiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller,
                                           irr::gui::IGUIElement* element = nullptr)
    {
        irr::SEvent::SGUIEvent event{};
        event.Caller = caller;
        event.Element = element;
        event.EventType = type;
        return event;
    }

private:
    struct IdleTool : UserGuiTool {
        void build() override {}
        void update() override {}
    };

    boost::signals2::scoped_connection router_;
};
