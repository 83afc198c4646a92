/*
 * Tests how GuiManager routes GUI events to the adaptors registered with it, through dispatchEvent
 * and size. Adaptors join the manager's list when constructed and leave it when destroyed. An
 * event goes to the first adaptor, in construction order, that wraps its caller or its element. Of
 * the events tried here, dispatchEvent answers true only for a window close. Further tests cover
 * the title-bar close of a wrapped window and how adaptors check the kind of element an id names.
 */
#include "platform/EngineRef.h"
#include "tests/tools/NullDeviceGui.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/ContextMenuAdaptor.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/GuiManager.h"
#include "tools/RadioButtonsAdaptor.h"
#include "tools/StaticTextAdaptor.h"
#include "tools/ToolDialogAdaptor.h"
#include "tools/WindowAdaptor.h"

#include <IGUIButton.h>
#include <IGUIComboBox.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>

#include <functional>
#include <string>

namespace {

using irr::core::recti;
using namespace irr::gui;

using GuiManagerTest = NullDeviceGui;

} // namespace

TEST_F(GuiManagerTest, EventReachesOnlyTheFirstAdaptorThatWrapsItsElements)
{
    IGUIStaticText* a = env()->addStaticText(L"a", recti(0, 0, 10, 10), false, false, nullptr, 1);
    IGUIStaticText* b = env()->addStaticText(L"b", recti(20, 0, 30, 10), false, false, nullptr, 2);
    // Element 3 is never wrapped; it stands for a side of an event that no adaptor owns.
    IGUIStaticText* unwrapped = env()->addStaticText(L"c", recti(40, 0, 50, 10), false, false, nullptr, 3);
    // In order of construction: two adaptors on a, then one on b.
    const std::shared_ptr<StaticTextAdaptor> adaptors[] = {std::make_shared<StaticTextAdaptor>(1),
                                                           std::make_shared<StaticTextAdaptor>(a),
                                                           std::make_shared<StaticTextAdaptor>(2)};
    // Counts are kept per adaptor index and reset before each case.
    int hovered[3] = {};
    for (int i = 0; i < 3; ++i)
        adaptors[i]->hovered_.connect([&hovered, i](IGUIStaticText*) { ++hovered[i]; });

    struct Case {
        const char* name;
        IGUIElement* caller;
        IGUIElement* element;
        int receiver; // index into adaptors, -1 for none
    };
    // Adaptor 0 finds a by id and adaptor 1 by pointer, so only the older one hears events on a.
    // In the fourth case caller b and element a both have adaptors, and adaptor 0 wins by age
    // rather than the caller coming first.
    const Case cases[] = {
        {"caller wrapped twice: the older adaptor", a, nullptr, 0},
        {"caller wrapped by a later adaptor", b, nullptr, 2},
        {"only the element wrapped", unwrapped, b, 2},
        {"an older adaptor wrapping the element comes first", b, a, 0},
        {"nothing wrapped", unwrapped, nullptr, -1},
        {"no elements at all", nullptr, nullptr, -1},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(hovered), std::end(hovered), 0);
        // Hovering is never absorbed, so dispatchEvent answers false whether or not an adaptor
        // received it.
        EXPECT_FALSE(GuiManager::instance().dispatchEvent(guiEvent(EGET_ELEMENT_HOVERED, c.caller, c.element)))
            << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(hovered[i], i == c.receiver ? 1 : 0) << c.name << ", adaptor " << i;
    }
}

TEST_F(GuiManagerTest, AdaptorLeavesTheListWhenDestroyed)
{
    IGUIStaticText* text = env()->addStaticText(L"a", recti(0, 0, 10, 10), false, false, nullptr, 1);
    // Measured as a difference because the manager is one shared instance that may already hold
    // adaptors.
    const std::size_t before = GuiManager::instance().size();
    auto first = std::make_shared<StaticTextAdaptor>(1);
    auto second = std::make_shared<StaticTextAdaptor>(1);
    int secondHovered = 0;
    second->hovered_.connect([&](IGUIStaticText*) { ++secondHovered; });
    EXPECT_EQ(GuiManager::instance().size(), before + 2);

    first.reset();
    // With first gone, second is the only adaptor wrapping the text, so it receives the event.
    GuiManager::instance().dispatchEvent(guiEvent(EGET_ELEMENT_HOVERED, text));
    EXPECT_EQ(secondHovered, 1);
    second.reset();
    EXPECT_EQ(GuiManager::instance().size(), before);
    // With no adaptor left wrapping the text, the event goes nowhere and false comes back.
    EXPECT_FALSE(GuiManager::instance().dispatchEvent(guiEvent(EGET_ELEMENT_HOVERED, text)));
}

// Clicking the title-bar close button of a window the program keeps must not
// let the engine remove it: the adaptors still point at it.
TEST_F(GuiManagerTest, TitleBarCloseOfAProgramWindowHidesItAndActsAsClose)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<GuiElementAdaptorBase>(int& closes, int& others)> wrap;
        bool kept;
    };
    // The tool dialog wraps window 7000 and buttons 7001 to 7003; its title-bar close must reach
    // button1Clicked_ with button 7001 and leave the other two signals silent.
    const Case cases[] = {
        {"window adaptor",
         [](int& closes, int&) {
             auto adaptor = std::make_shared<WindowAdaptor>(7000);
             adaptor->closed_.connect([&closes](IGUIWindow* w) { closes += w && w->getID() == 7000; });
             return adaptor;
         },
         true},
        {"tool dialog: the close is its Close button",
         [](int& closes, int& others) {
             auto adaptor = std::make_shared<ToolDialogAdaptor>(7000, 7001, 7002, 7003);
             adaptor->button1Clicked_.connect(
                 [&closes](IGUIWindow* w, IGUIButton* b) { closes += w && b && b->getID() == 7001; });
             adaptor->button2Clicked_.connect([&others](IGUIWindow*, IGUIButton*) { ++others; });
             adaptor->button3Clicked_.connect([&others](IGUIWindow*, IGUIButton*) { ++others; });
             return adaptor;
         },
         true},
        {"a window no adaptor wraps is the engine's to remove",
         [](int&, int&) { return std::shared_ptr<GuiElementAdaptorBase>(); }, false},
    };
    for (const Case& c : cases) {
        IGUIWindow* window = env()->addWindow(recti(100, 100, 400, 300), false, L"dialog", nullptr, 7000);
        // Buttons sit 60 units apart: 7001 at x 10 to 60, 7002 at 70 to 120, 7003 at 130 to 180.
        for (int id = 7001; id <= 7003; ++id)
            env()->addButton(recti(10 + 60 * (id - 7001), 40, 60 + 60 * (id - 7001), 60), window, id, L"b");
        const platform::EngineRef<IGUIWindow> keep(window); // defined behaviour even when removed
        int closes = 0;
        int others = 0;
        // The adaptor exists before the click so the manager can find it; the empty pointer leaves
        // the window unwrapped.
        const std::shared_ptr<GuiElementAdaptorBase> adaptor = c.wrap(closes, others);

        click(window->getCloseButton());

        // A window the engine removed has no parent; a kept window keeps its parent and is only
        // hidden.
        EXPECT_EQ(window->getParent() != nullptr, c.kept) << c.name;
        EXPECT_EQ(closes, c.kept ? 1 : 0) << c.name;
        EXPECT_EQ(others, 0) << c.name;
        if (c.kept) {
            EXPECT_FALSE(window->isVisible()) << c.name;
        }
        // Clearing between cases lets the next one reuse ids 7000 to 7003.
        env()->clear();
    }
}

TEST_F(GuiManagerTest, OnlyAWindowCloseIsAbsorbed)
{
    env()->addWindow(recti(100, 100, 400, 300), false, L"w", nullptr, 7000);
    const auto adaptor = std::make_shared<WindowAdaptor>(7000);
    // None of these types is absorbed, not even a click.
    for (EGUI_EVENT_TYPE type : {EGET_ELEMENT_HOVERED, EGET_ELEMENT_LEFT, EGET_ELEMENT_FOCUSED, EGET_BUTTON_CLICKED})
        EXPECT_FALSE(GuiManager::instance().dispatchEvent(guiEvent(type, adaptor->element()))) << type;
    EXPECT_TRUE(GuiManager::instance().dispatchEvent(guiEvent(EGET_ELEMENT_CLOSED, adaptor->element())));
}

TEST_F(GuiManagerTest, LookupChecksTheElementKind)
{
    env()->addButton(recti(0, 0, 10, 10), nullptr, 1, L"button");
    env()->addWindow(recti(20, 0, 90, 90), false, L"window", nullptr, 2);
    env()->addComboBox(recti(100, 0, 150, 20), nullptr, 3);
    env()->addMessageBox(L"box", L"text", false, EMBF_OK, nullptr, 4);
    // The exact text a typed check prints on stdout when an id names another kind of element.
    const char* const mismatch = "TYPE MISMATCH...\n";
    struct Case {
        const char* name;
        std::function<std::size_t()> held; // builds the adaptor, answers how many elements it holds
        std::size_t expected;
        const char* printed;
    };
    // Typed adaptors print the mismatch and hold nothing, while a missing id prints nothing.
    // Silent adaptors refuse the wrong kind without printing. A message box counts as a window, so
    // WindowAdaptor(4) holds it.
    const Case cases[] = {
        {"typed check, another type", [] { return StaticTextAdaptor(1).elements().size(); }, 0, mismatch},
        {"typed check, missing id", [] { return EditBoxAdaptor(99).elements().size(); }, 0, ""},
        {"typed check, right type", [] { return ComboBoxAdaptor(3).elements().size(); }, 1, ""},
        {"silent check, another type", [] { return WindowAdaptor(1).elements().size(); }, 0, ""},
        {"silent check, menu id on a window", [] { return ContextMenuAdaptor(2).elements().size(); }, 0, ""},
        {"silent check, a message box is a window", [] { return WindowAdaptor(4).elements().size(); }, 1, ""},
        {"radio group given a window", [] { return RadioButtonsAdaptor({2, 1}, true).buttons().size(); }, 1,
         mismatch},
        {"tool dialog: button as window (silent), window as button (typed), button, missing",
         [] { return ToolDialogAdaptor(1, 2, 1, 99).elements().size(); }, 1, mismatch},
    };
    // Traced for the tool dialog 1, 2, 1, 99: window id 1 is a button and is dropped silently,
    // button id 2 is the window and prints the mismatch, button id 1 is held, and 99 is missing.
    // That gives one element and one message. The radio group likewise keeps button 1 and prints
    // for window 2.
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        // Each lambda builds its adaptor as a temporary, so it is destroyed before the next case.
        const std::size_t held = c.held();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.name;
        EXPECT_EQ(held, c.expected) << c.name;
    }
}
