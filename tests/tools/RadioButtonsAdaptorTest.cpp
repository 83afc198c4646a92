/*
 * Tests RadioButtonsAdaptor over three push buttons made by the null-device GUI fixture. Each test
 * builds a group from button ids, listens on its pressed_ and released_ signals, clicks one
 * button, and then compares the signal trace and a "0-1-0" string of which buttons are down. The
 * cases cover exclusive and free groups, a group dropped by its own slot during a click, duplicate
 * and unknown ids, and per-button icons.
 */
#include "tests/tools/NullDeviceGui.h"
#include "tools/RadioButtonsAdaptor.h"

#include <IGUIButton.h>

#include <memory>
#include <string>

namespace {

using irr::core::recti;
using namespace irr::gui;

class RadioButtonsAdaptorTest : public NullDeviceGui {
protected:
    //! Three push buttons, ids 1 to 3, left to right.
    void SetUp() override
    {
        NullDeviceGui::SetUp();
        for (int id = 1; id <= 3; ++id) {
            // The x range is 50*id to 50*id+40, so id 2 spans 100 to 140 and no two buttons
            // overlap.
            buttons_[id - 1] = env()->addButton(recti(50 * id, 10, 50 * id + 40, 40), nullptr, id, L"b");
            // Push buttons keep their down state after a click, which is what states() reads back.
            buttons_[id - 1]->setIsPushButton(true);
        }
    }

    //! "0-1-0": which buttons are down.
    std::string states() const
    {
        std::string text;
        // A dash goes before every entry but the first, so down, up, up gives "1-0-0".
        for (IGUIButton* button : buttons_)
            text += std::string(text.empty() ? "" : "-") + (button->isPressed() ? "1" : "0");
        return text;
    }

    IGUIButton* buttons_[3] = {};
};

} // namespace

TEST_F(RadioButtonsAdaptorTest, ClickRaisesAndPressesButtons)
{
    struct Case {
        bool exclusive;
        const char* down; // states before the click
        int clicked;      // button id
        const char* signals;
        const char* after;
    };
    // In an exclusive group a click on a button that is already down keeps it down and fires
    // nothing, while a free group releases it. Releases always come before the press, in id order.
    const Case cases[] = {
        {true, "0-0-0", 2, "pressed 2;", "0-1-0"},
        {true, "1-0-0", 2, "released 1;pressed 2;", "0-1-0"},
        {true, "0-1-0", 2, "", "0-1-0"},
        {true, "1-0-1", 2, "released 1;released 3;pressed 2;", "0-1-0"},
        {false, "0-1-0", 2, "released 2;", "0-0-0"},
        {false, "1-0-0", 2, "released 1;pressed 2;", "0-1-0"},
        {false, "0-0-0", 3, "pressed 3;", "0-0-1"},
        {false, "1-0-1", 3, "released 1;released 3;", "0-0-0"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.exclusive ? "exclusive " : "free ") + c.down + " click " +
                                 std::to_string(c.clicked);
        for (int i = 0; i < 3; ++i)
            buttons_[i]->setPressed(c.down[2 * i] == '1');
        // The group is built after the states are set and is new for each case, so it starts from
        // that case's buttons.
        RadioButtonsAdaptor group({1, 2, 3}, c.exclusive);
        std::string signals;
        group.pressed_.connect([&](IGUIButton* b) { signals += "pressed " + std::to_string(b->getID()) + ";"; });
        group.released_.connect([&](IGUIButton* b) { signals += "released " + std::to_string(b->getID()) + ";"; });

        click(buttons_[c.clicked - 1]);

        EXPECT_EQ(signals, c.signals) << name;
        EXPECT_EQ(states(), c.after) << name;
    }
}

TEST_F(RadioButtonsAdaptorTest, AGroupDroppedByItsOwnSlotLivesUntilTheClickEnds)
{
    // The toolbar's slots may rebuild the GUI and let go of the group under the click.
    std::string trace;
    // The deleter writes to the trace, which shows when the group dies relative to its signals.
    std::shared_ptr<RadioButtonsAdaptor> group(new RadioButtonsAdaptor({1, 2, 3}, true), [&](RadioButtonsAdaptor* g) {
        trace += "deleted;";
        delete g;
    });
    buttons_[0]->setPressed(true);
    group->released_.connect([&](IGUIButton* b) {
        trace += "released " + std::to_string(b->getID()) + ";";
        // This drops the only owner while released_ is still firing. The expected trace still has
        // "pressed 2" before "deleted", so the group must outlive the click.
        group.reset();
    });
    group->pressed_.connect([&](IGUIButton* b) { trace += "pressed " + std::to_string(b->getID()) + ";"; });

    click(buttons_[1]);

    EXPECT_EQ(trace, "released 1;pressed 2;deleted;");
    EXPECT_EQ(states(), "0-1-0");
}

TEST_F(RadioButtonsAdaptorTest, HoldsEachButtonOnce)
{
    // The duplicate 2 is kept once, at its first position, and 42 matches no button and is left
    // out.
    RadioButtonsAdaptor group({2, 1, 2, 42}, true);
    EXPECT_EQ(group.buttons(), (std::vector<IGUIButton*>{buttons_[1], buttons_[0]}));
    EXPECT_EQ(group.elements().size(), 2u);

    int pressed = 0;
    group.pressed_.connect([&](IGUIButton*) { ++pressed; });
    // The duplicate id still yields a single press.
    click(buttons_[1]);
    EXPECT_EQ(pressed, 1);
}

TEST_F(RadioButtonsAdaptorTest, ButtonIconsClearTheTextOfThatButtonOnly)
{
    RadioButtonsAdaptor group({1, 2}, true);
    // The first argument is a position in the group, so 1 means id 2, which is buttons_[1]. Only
    // that button loses its text and turns on its alpha channel, even with a missing image file.
    setButtonIcons(1, group, "missing-normal.png", nullptr);
    setButtonIcons(2, group, "missing-normal.png", "missing-pressed.png"); // past the group: ignored
    EXPECT_EQ(std::wstring(buttons_[0]->getText()), L"b");
    EXPECT_FALSE(buttons_[0]->isAlphaChannelUsed());
    EXPECT_EQ(std::wstring(buttons_[1]->getText()), L"");
    EXPECT_TRUE(buttons_[1]->isAlphaChannelUsed());
}
