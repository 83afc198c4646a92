/*
 * Checks how InputManager turns raw mouse and key records into tool events posted to a state
 * machine, and how its blocked flag holds them back. A recording AppStateBase keeps a short name
 * for each posted event, the copied mouse or key record, and the global mouseState() at the moment
 * of posting. The table-driven tests call onMouseEvent or onKeyEvent directly and compare the
 * space-joined names. The fixture tests instead send moves through the device's postEventFromUser,
 * which drives a WindowAdaptor's hovered_ and left_ signals wired to blockInput and unblockInput,
 * and then read the singleton's blocked flag. mouseState() and the InputManager singleton outlive
 * each case, so the tests reset them first.
 */
#include "tools/InputManager.h"

#include "tests/tools/NullDeviceGui.h"
#include "tools/AppStateBase.h"
#include "tools/ToolEvents.h"
#include "tools/WindowAdaptor.h"

#include <IGUIButton.h>
#include <IGUIWindow.h>
#include <Keycodes.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using irr::core::recti;

// Stands in for the tool state machine: keeps what was posted.
struct PostedEvents : AppStateBase {
    // One entry per posted event. For event types that carry no mouse or key record, the unused
    // member stays value-initialised, so a test reading it sees zeros.
    struct Posted {
        std::string name;
        irr::SEvent::SMouseInput mouse{};
        irr::SEvent::SKeyInput key{};
        // Copy of the global mouseState() taken as the event arrived, so a test can see whether
        // InputManager wrote the position before posting.
        MouseState state{};
    };
    std::vector<Posted> posted;

    // Classifies the event by dynamic_cast down the chain. Any type not listed is recorded as
    // other, so a table that expects exact names fails on an unexpected event instead of missing
    // it.
    void processEvent(const boost::statechart::event_base& event) override
    {
        Posted p;
        if (auto* e = dynamic_cast<const iev::EvMouseDown*>(&event))
            p = {"down", e->mouse, {}};
        else if (auto* e = dynamic_cast<const iev::EvMouseUp*>(&event))
            p = {"up", e->mouse, {}};
        else if (auto* e = dynamic_cast<const iev::EvMouseDrag*>(&event))
            p = {"drag", e->mouse, {}};
        else if (auto* e = dynamic_cast<const iev::EvMouseMove*>(&event))
            p = {"move", e->mouse, {}};
        else if (auto* e = dynamic_cast<const iev::EvMouseWheel*>(&event))
            p = {"wheel", e->mouse, {}};
        else if (dynamic_cast<const iev::EvMouseDoubleClick*>(&event))
            p.name = "double";
        else if (auto* e = dynamic_cast<const iev::EvKeyInput*>(&event))
            p = {"key", {}, e->key};
        else if (dynamic_cast<const iev::EvAltDown*>(&event))
            p.name = "altDown";
        else if (dynamic_cast<const iev::EvAltUp*>(&event))
            p.name = "altUp";
        else
            p.name = "other";
        // Read while InputManager is posting, so ADragStartsWhereTheButtonWentDown can tell
        // whether the position was moved before or after each post.
        p.state = mouseState();
        posted.push_back(p);
    }
    void initiate() override {}
    void terminate() override {}

    std::string names() const
    {
        std::string all;
        for (const Posted& p : posted)
            all += (all.empty() ? "" : " ") + p.name;
        return all;
    }
};

irr::SEvent::SMouseInput mouse(irr::EMOUSE_INPUT_EVENT kind, irr::u32 buttons = 0, irr::s32 x = 0, irr::s32 y = 0)
{
    irr::SEvent::SMouseInput m{};
    m.Event = kind;
    m.ButtonStates = buttons;
    m.X = x;
    m.Y = y;
    return m;
}

} // namespace

// Each row feeds one raw record to a fresh manager. Of the kinds listed, the left button's press,
// release and double click, every move and the wheel post something, and a block drops all of
// them. The right, middle and triple-click kinds post nothing. A move posts drag whenever the left
// bit is set in ButtonStates: right alone gives move, but left plus right gives drag.
TEST(InputManager, TranslatesMouseEvents)
{
    const irr::u32 left = irr::EMBSM_LEFT;
    const irr::u32 right = irr::EMBSM_RIGHT;
    struct Case {
        const char* name;
        irr::EMOUSE_INPUT_EVENT kind;
        irr::u32 buttons;
        bool blocked;
        const char* posted;
        bool movesMouseState;
    };
    const Case cases[] = {
        {"left press", irr::EMIE_LMOUSE_PRESSED_DOWN, left, false, "down", false},
        {"left press blocked", irr::EMIE_LMOUSE_PRESSED_DOWN, left, true, "", false},
        {"left release", irr::EMIE_LMOUSE_LEFT_UP, 0, false, "up", false},
        {"left release blocked, no press posted", irr::EMIE_LMOUSE_LEFT_UP, 0, true, "", false},
        {"move, no button", irr::EMIE_MOUSE_MOVED, 0, false, "move", true},
        {"move, left held", irr::EMIE_MOUSE_MOVED, left, false, "drag", true},
        {"move, right held", irr::EMIE_MOUSE_MOVED, right, false, "move", true},
        {"move, left and right held", irr::EMIE_MOUSE_MOVED, left | right, false, "drag", true},
        {"move blocked", irr::EMIE_MOUSE_MOVED, left, true, "", true},
        {"wheel", irr::EMIE_MOUSE_WHEEL, 0, false, "wheel", false},
        {"wheel blocked", irr::EMIE_MOUSE_WHEEL, 0, true, "", false},
        {"left double click", irr::EMIE_LMOUSE_DOUBLE_CLICK, 0, false, "double", false},
        {"left double click blocked", irr::EMIE_LMOUSE_DOUBLE_CLICK, 0, true, "", false},
        {"right press", irr::EMIE_RMOUSE_PRESSED_DOWN, right, false, "", false},
        {"middle press", irr::EMIE_MMOUSE_PRESSED_DOWN, irr::EMBSM_MIDDLE, false, "", false},
        {"right release", irr::EMIE_RMOUSE_LEFT_UP, 0, false, "", false},
        {"middle release", irr::EMIE_MMOUSE_LEFT_UP, 0, false, "", false},
        {"right double click", irr::EMIE_RMOUSE_DOUBLE_CLICK, 0, false, "", false},
        {"middle double click", irr::EMIE_MMOUSE_DOUBLE_CLICK, 0, false, "", false},
        {"left triple click", irr::EMIE_LMOUSE_TRIPLE_CLICK, 0, false, "", false},
        {"right triple click", irr::EMIE_RMOUSE_TRIPLE_CLICK, 0, false, "", false},
    };
    for (const Case& c : cases) {
        // A new machine and manager per row, so a press from one row cannot turn the next row's
        // move into a drag or let its release through.
        PostedEvents machine;
        InputManager input(&machine);
        input.blocked = c.blocked;
        // Seeded with a position unlike the record's 31,42, so the check below tells a move that
        // wrote the position from one that left it alone; the blocked move still expects 31,42.
        mouseState() = MouseState{7, 9};

        irr::SEvent::SMouseInput record = mouse(c.kind, c.buttons, 31, 42);
        // A non-default Wheel and Shift, with Control left false, check that the posted event
        // carries the whole record as given and adds nothing.
        record.Wheel = -1.f;
        record.Shift = true;
        input.onMouseEvent(record);

        EXPECT_EQ(machine.names(), c.posted) << c.name;
        const MouseState expected = c.movesMouseState ? MouseState{31, 42} : MouseState{7, 9};
        EXPECT_EQ(mouseState().x, expected.x) << c.name;
        EXPECT_EQ(mouseState().y, expected.y) << c.name;
        if (!machine.posted.empty() && c.kind != irr::EMIE_LMOUSE_DOUBLE_CLICK) {
            const irr::SEvent::SMouseInput& copy = machine.posted[0].mouse;
            EXPECT_EQ(copy.X, 31) << c.name;
            EXPECT_EQ(copy.Y, 42) << c.name;
            EXPECT_EQ(copy.Wheel, -1.f) << c.name;
            EXPECT_TRUE(copy.Shift) << c.name;
            EXPECT_FALSE(copy.Control) << c.name;
            EXPECT_EQ(copy.ButtonStates, c.buttons) << c.name;
            EXPECT_EQ(copy.Event, c.kind) << c.name;
        }
    }
}

// Traced for the second row: the blocked press posts nothing. Once unblocked, the left-held move
// posts drag and both releases post up, because an unblocked release goes through with or without
// a press behind it. In the first row the press posts down and the blocked move posts nothing. The
// first release posts up because it ends a posted press, and the second release posts nothing.
TEST(InputManager, ReleaseOfAPostedPressGetsThroughABlock)
{
    // Press, drag step, release, then a second release with no posted press behind it.
    struct Case {
        const char* name;
        bool blockedAtPress;
        bool blockedAfterPress;
        const char* posted;
    };
    const Case cases[] = {
        {"drag ends over the toolbar", false, true, "down up"},
        {"press over the toolbar, release outside", true, false, "drag up up"},
        {"press and release over the toolbar", true, true, ""},
        {"neither blocked", false, false, "down drag up up"},
    };
    for (const Case& c : cases) {
        PostedEvents machine;
        InputManager input(&machine);
        input.blocked = c.blockedAtPress;
        input.onMouseEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMBSM_LEFT));
        input.blocked = c.blockedAfterPress;
        input.onMouseEvent(mouse(irr::EMIE_MOUSE_MOVED, irr::EMBSM_LEFT));
        input.onMouseEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP));
        // With a block in force this second release is dropped, which shows that the pass-through
        // covers just the release ending a posted press.
        input.onMouseEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP));
        EXPECT_EQ(machine.names(), c.posted) << c.name;
    }
}

// Three key codes post altDown when pressed and altUp when released. The other codes post key on
// both press and release, with the record copied. A block drops the press of either kind.
TEST(InputManager, TranslatesKeysOnPressAndRelease)
{
    struct Case {
        int key;
        bool pressed;
        bool blocked;
        const char* posted;
    };
    const Case cases[] = {
        {18, true, false, "altDown"},   {18, false, false, "altUp"},  {164, true, false, "altDown"},
        {164, false, false, "altUp"},   {165, true, false, "altDown"}, {165, false, false, "altUp"},
        {46, true, false, "key"},       {46, false, false, "key"},     {65, true, false, "key"},
        {65, false, false, "key"},      {65, true, true, ""},          {18, true, true, ""},
    };
    for (const Case& c : cases) {
        PostedEvents machine;
        InputManager input(&machine);
        input.blocked = c.blocked;
        irr::SEvent::SKeyInput key{};
        key.Key = static_cast<irr::EKEY_CODE>(c.key);
        key.Char = c.key == 65 ? L'a' : 0;
        key.PressedDown = c.pressed;
        key.Control = true;
        input.onKeyEvent(key);

        const std::string name = std::to_string(c.key) + (c.pressed ? " press" : " release") + (c.blocked ? " blocked" : "");
        // An ASSERT, so posted[0] below is read only when exactly the expected single event
        // arrived.
        ASSERT_EQ(machine.names(), c.posted) << name;
        if (machine.names() == "key") {
            const irr::SEvent::SKeyInput& copy = machine.posted[0].key;
            EXPECT_EQ(copy.Key, key.Key) << name;
            EXPECT_EQ(copy.Char, key.Char) << name;
            EXPECT_EQ(copy.PressedDown, c.pressed) << name;
            EXPECT_TRUE(copy.Control) << name;
            EXPECT_FALSE(copy.Shift) << name;
        }
    }
}

// The press at 300,400 and the release at 500,600 leave mouseState() at the move's 100,200,
// because of these three kinds only the move writes the global position.
TEST(InputManager, PressAndReleaseLeaveMouseStateAtTheLastMove)
{
    PostedEvents machine;
    InputManager input(&machine);
    input.onMouseEvent(mouse(irr::EMIE_MOUSE_MOVED, 0, 100, 200));
    input.onMouseEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMBSM_LEFT, 300, 400));
    input.onMouseEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 0, 500, 600));
    EXPECT_EQ(mouseState().x, 100);
    EXPECT_EQ(mouseState().y, 200);
    EXPECT_EQ(machine.names(), "move down up");
}

// Traced for the first row: the press posts down at 10,20 while mouseState() is still the reset
// 0,0. The first move posts two drags: one at the press point, with mouseState() already moved to
// 10,20, then one at 30,25. A first move that lands on the press point posts one drag. An unposted
// press adds no drag from its point. A blocked move posts nothing and leaves the press-point drag
// to the first unblocked move.
TEST(InputManager, ADragStartsWhereTheButtonWentDown)
{
    // Each step: 'p' press, 'm' move with the left button held, 'u' release,
    // 'b'/'f' block/free; then x y. Posted: name@x,y of the event and of
    // MouseState when it was posted.
    struct Case {
        const char* name;
        const char* steps;
        const char* posted;
    };
    const Case cases[] = {
        {"the first move is a drag from the press", "p 10 20; m 30 25; m 40 25; u 40 25",
         "down@10,20/0,0 drag@10,20/10,20 drag@30,25/30,25 drag@40,25/40,25 up@40,25/40,25"},
        {"a first move onto the press adds nothing", "p 10 20; m 10 20; m 12 20",
         "down@10,20/0,0 drag@10,20/10,20 drag@12,20/12,20"},
        {"a press over the toolbar was not posted", "b 0 0; p 10 20; f 0 0; m 30 25", "drag@30,25/30,25"},
        {"each press starts its own drag", "p 10 20; m 30 25; u 30 25; p 50 60; m 55 60",
         "down@10,20/0,0 drag@10,20/10,20 drag@30,25/30,25 up@30,25/30,25 "
         "down@50,60/30,25 drag@50,60/50,60 drag@55,60/55,60"},
        {"a drag moving over the toolbar posts nothing there", "p 10 20; b 0 0; m 30 25; f 0 0; m 40 25",
         "down@10,20/0,0 drag@10,20/10,20 drag@40,25/40,25"},
    };
    for (const Case& c : cases) {
        PostedEvents machine;
        InputManager input(&machine);
        // Reset because mouseState() is global and the expected strings include it; each row's
        // first press is expected with 0,0.
        mouseState() = MouseState{};
        std::istringstream steps(c.steps);
        std::string step;
        while (std::getline(steps, step, ';')) {
            std::istringstream words(step);
            char kind = 0;
            irr::s32 x = 0, y = 0;
            words >> kind >> x >> y;
            if (kind == 'p')
                input.onMouseEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMBSM_LEFT, x, y));
            else if (kind == 'm')
                input.onMouseEvent(mouse(irr::EMIE_MOUSE_MOVED, irr::EMBSM_LEFT, x, y));
            else if (kind == 'u')
                input.onMouseEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 0, x, y));
            else
                input.blocked = kind == 'b';
        }
        std::string posted;
        for (const PostedEvents::Posted& p : machine.posted) {
            posted += (posted.empty() ? "" : " ") + p.name + "@" + std::to_string(p.mouse.X) + "," +
                      std::to_string(p.mouse.Y) + "/" + std::to_string(p.state.x) + "," + std::to_string(p.state.y);
        }
        EXPECT_EQ(posted, c.posted) << c.name;
    }
}

namespace {

// The toolbar window wired as the main window builder wires it, with the
// engine's own hover tracking driving it.
class InputBlockingTest : public NullDeviceGui {
protected:
    // Builds a toolbar window with id 5005 spanning 0,18 to 100,218, a button inside it, and a
    // WindowAdaptor for that id whose hover and leave signals set and clear the block.
    void SetUp() override
    {
        NullDeviceGui::SetUp();
        window_ = env()->addWindow(recti(0, 18, 100, 218), false, L"tools", nullptr, 5005);
        button_ = env()->addButton(recti(10, 30, 60, 80), window_, 904, L"move");
        adaptor_ = std::make_shared<WindowAdaptor>(5005);
        adaptor_->hovered_.connect(&blockInput);
        adaptor_->left_.connect(&unblockInput);
        InputManager::instance()->blocked = false;
    }
    void TearDown() override
    {
        moveTo(1000, 1000);
        adaptor_.reset();
        NullDeviceGui::TearDown();
    }

    //! Moves the cursor as the engine reports it: receiver first, then the GUI.
    static void moveTo(irr::s32 x, irr::s32 y)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput = mouse(irr::EMIE_MOUSE_MOVED, 0, x, y);
        App::instance().device()->postEventFromUser(event);
    }

    irr::gui::IGUIWindow* window_ = nullptr;
    irr::gui::IGUIButton* button_ = nullptr;
    std::shared_ptr<WindowAdaptor> adaptor_;
};

} // namespace

// The block holds while the cursor moves between the window's background, its button and the close
// button in its title bar. It lifts when the cursor leaves for the view, whether it leaves from
// the background or from the button.
TEST_F(InputBlockingTest, CoversTheToolbarWindowAndItsChildren)
{
    struct Step {
        const char* where;
        irr::s32 x, y;
        bool blocked;
    };
    const Step steps[] = {
        {"3-D view", 500, 500, false},
        {"window background", 90, 200, true},
        {"button", 35, 55, true},
        {"close button in the title bar", 90, 22, true},
        {"window background again", 90, 200, true},
        {"3-D view, out through the background", 500, 500, false},
        {"button, straight from outside", 35, 55, true},
        {"3-D view, out through the button", 500, 500, false},
    };
    for (const Step& s : steps) {
        moveTo(s.x, s.y);
        EXPECT_EQ(InputManager::instance()->blocked, s.blocked) << s.where;
    }
}

TEST_F(InputBlockingTest, HidingTheWindowUnderTheCursorUnblocks)
{
    moveTo(90, 200);
    moveTo(35, 55);
    ASSERT_TRUE(InputManager::instance()->blocked);
    window_->setVisible(false);
    // Once the window is hidden it can no longer be under the cursor, so a one-pixel move within
    // the button's former area lifts the block.
    moveTo(36, 55);
    EXPECT_FALSE(InputManager::instance()->blocked);
}

// A click on the first title opens its submenu. The block then covers the open menu below the bar,
// the bar's width right of the title, and a move straight from the bar onto the toolbar button. It
// lifts each time the cursor reaches the view.
TEST_F(InputBlockingTest, CoversTheMenuBarAndItsOpenMenus)
{
    InputManager::instance()->watchBlockingWindow(window_); // as the main window does
    irr::gui::IGUIContextMenu* bar = env()->addMenu(nullptr, -1);
    bar->addItem(L"canvas", -1, true, true);
    bar->getSubMenu(0)->addItem(L"add", 6000);
    bar->getSubMenu(0)->addItem(L"order", 6001);
    const irr::core::recti title = bar->getAbsolutePosition();
    const irr::s32 titleX = title.UpperLeftCorner.X + 10;
    const irr::s32 titleY = title.getCenter().Y;
    struct Step {
        const char* where;
        irr::s32 x, y;
        bool press; // a left click there after the move
        bool blocked;
    };
    const Step steps[] = {
        {"3-D view", 500, 500, false, false},
        {"menu title, straight from the view", titleX, titleY, true, true},
        {"open menu's item below the bar", titleX + 5, titleY + 20, false, true},
        {"3-D view, out of the open menu", 500, 500, false, false},
        {"menu bar right of the title", 600, titleY, false, true},
        {"toolbar button, straight from the menu bar", 35, 55, false, true},
        {"3-D view again", 500, 500, false, false},
    };
    for (const Step& s : steps) {
        moveTo(s.x, s.y);
        EXPECT_EQ(InputManager::instance()->blocked, s.blocked) << s.where;
        if (s.press) {
            // Press, then release, both through the engine, so the GUI's own menu handling opens
            // the submenu. The ASSERT stops the steps if it did not, because later rows expect an
            // open menu.
            for (irr::EMOUSE_INPUT_EVENT kind : {irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMIE_LMOUSE_LEFT_UP}) {
                irr::SEvent event{};
                event.EventType = irr::EET_MOUSE_INPUT_EVENT;
                event.MouseInput = mouse(kind, kind == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0, s.x, s.y);
                App::instance().device()->postEventFromUser(event);
            }
            ASSERT_TRUE(bar->getSubMenu(0)->isVisible()) << s.where << ": the click did not open the menu";
        }
    }
    InputManager::instance()->watchBlockingWindow(nullptr);
}
