#pragma once

// A headless engine device for GUI tests: the App runs on the null driver,
// engine GUI events reach GuiManager through the program's own router, and
// every test starts with an empty GUI.

#include "app/App.h"
#include "app/MainLoop.h"
#include "tests/app/HeadlessAppTest.h"
#include "tools/UserGuiTool.h"

#include <IGUIContextMenu.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class NullDeviceGui : public HeadlessAppTest {
protected:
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

    //! Chooses a menu-bar item as the user does: a press on the title opens
    //! its menu, the pointer moves down through the submenus onto the item and
    //! the button is released there. Gives up (with a test failure) when an
    //! item of the path is not found.
    static void chooseMenuItem(const std::vector<std::wstring>& path)
    {
        irr::gui::IGUIContextMenu* bar = nullptr;
        for (irr::gui::IGUIElement* child : env()->getRootGUIElement()->getChildren())
            if (child->getType() == irr::gui::EGUIET_MENU)
                bar = static_cast<irr::gui::IGUIContextMenu*>(child);
        ASSERT_TRUE(bar) << "no menu bar";
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        const auto send = [&](irr::EMOUSE_INPUT_EVENT type, irr::s32 x, irr::s32 y) {
            event.MouseInput.Event = type;
            event.MouseInput.X = x;
            event.MouseInput.Y = y;
            bar->OnEvent(event);
        };
        irr::gui::IGUIContextMenu* menu = bar;
        irr::core::vector2di at;
        for (std::size_t level = 0; level < path.size(); ++level) {
            irr::s32 wanted = -1;
            for (irr::u32 i = 0; i < menu->getItemCount(); ++i)
                if (path[level] == menu->getItemText(i))
                    wanted = static_cast<irr::s32>(i);
            ASSERT_GE(wanted, 0) << "no menu item at level " << level;
            const irr::core::recti area = menu->getAbsolutePosition();
            bool found = false;
            if (level == 0) {
                for (irr::s32 x = area.UpperLeftCorner.X + 1; !found && x < area.LowerRightCorner.X; x += 2) {
                    at = irr::core::vector2di(x, area.getCenter().Y);
                    send(irr::EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y);
                    found = bar->getSelectedItem() == wanted && env()->hasFocus(bar);
                }
            } else {
                for (irr::s32 y = area.UpperLeftCorner.Y + 1; !found && y < area.LowerRightCorner.Y; ++y) {
                    at = irr::core::vector2di(area.UpperLeftCorner.X + 12, y);
                    send(irr::EMIE_MOUSE_MOVED, at.X, at.Y);
                    found = menu->getSelectedItem() == wanted;
                }
            }
            ASSERT_TRUE(found) << "menu item at level " << level << " not reached";
            if (level + 1 < path.size()) {
                menu = menu->getSubMenu(static_cast<irr::u32>(wanted));
                ASSERT_TRUE(menu && menu->isVisible()) << "submenu at level " << level << " not open";
            }
        }
        send(irr::EMIE_LMOUSE_LEFT_UP, at.X, at.Y);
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
