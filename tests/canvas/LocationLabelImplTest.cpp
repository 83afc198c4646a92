/*
 * Tests a single location label inside a GUI environment on a null device. The label wraps a
 * static text element. Creating it puts that element on the root with consecutive ids. setText
 * resizes it to the font's measure of the text and records the name in the symbol registry. Hover
 * and leave events sent through the GUI manager change its background and focus, and the label
 * stays usable after the environment is cleared.
 */
#include "canvas/LocationLabelImpl.h"
#include "project/SymbolRegistry.h"
#include "tests/tools/NullDeviceGui.h"
#include "tools/GuiManager.h"

#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

using namespace irr::gui;

using LocationLabelImplTest = NullDeviceGui;

// Measures with the skin's default font, so the expected rectangles follow whatever font the
// environment supplies.
irr::core::dimension2di textSize(const wchar_t* text)
{
    const irr::core::dimension2du size =
        App::instance().device()->getGUIEnvironment()->getSkin()->getFont(EGDF_DEFAULT)->getDimension(text);
    return irr::core::dimension2di(static_cast<irr::s32>(size.Width), static_cast<irr::s32>(size.Height));
}

} // namespace

TEST_F(LocationLabelImplTest, StartsAsAnEmptyHalfWhiteDotWithTheNextId)
{
    const auto first = createLocationLabel();
    const auto second = createLocationLabel();
    IGUIStaticText* text = first->staticText();
    ASSERT_TRUE(text && second->staticText());
    // Ids lie above 10000, and each new label takes the next one.
    EXPECT_GT(text->getID(), 10000);
    EXPECT_EQ(second->staticText()->getID(), text->getID() + 1);
    EXPECT_EQ(text->getParent(), env()->getRootGUIElement());
    // A fresh label is a 1 by 1 rectangle at the origin until a position or text is set.
    EXPECT_EQ(text->getRelativePosition(), irr::core::recti(0, 0, 1, 1));
    EXPECT_EQ(std::wstring(text->getText()), L"");
    EXPECT_TRUE(text->isDrawBackgroundEnabled());
    // Alpha 0x80 over full white: the half-white background of a label at rest.
    EXPECT_EQ(text->getBackgroundColor(), irr::video::SColor(0x80FFFFFF));
    EXPECT_EQ(first->getCanvasPosition(), irr::core::vector3df(0, 0, 0));
}

TEST_F(LocationLabelImplTest, TextSizesTheLabelAndJoinsTheNames)
{
    const std::shared_ptr<SymbolAttribute> label = makeSymbolAttribute();
    IGUIStaticText* text = static_cast<LocationLabelImpl&>(*label).staticText();
    label->setScreenPosition(irr::core::position2di(30, 40));
    // A zero-width font would let the size checks below pass without measuring anything, so the
    // test requires a font that gives a width.
    ASSERT_GT(textSize(L"W").Width, 0);
    for (const wchar_t* shown : {L"Mark 12", L"", L"W"}) {
        const std::vector<std::wstring> namesBefore = SymbolRegistry::instance().names();
        label->setText(shown);
        const irr::core::dimension2di size = textSize(shown);
        // The rectangle starts at the screen position and adds 4 pixels to each text dimension; a
        // 30 by 10 text gives (30, 40, 64, 54).
        EXPECT_EQ(text->getRelativePosition(), irr::core::recti(30, 40, 34 + size.Width, 44 + size.Height))
            << "\"" << std::string(shown, shown + std::wcslen(shown)) << "\"";
        EXPECT_EQ(std::wstring(text->getText()), shown);
        EXPECT_EQ(label->getText(), shown);
        const auto& names = SymbolRegistry::instance().names();
        // A non-empty text appears exactly once among the registry's names; an empty text appears
        // not at all.
        EXPECT_EQ(std::count(names.begin(), names.end(), std::wstring(shown)), *shown ? 1 : 0);
        if (!*shown) {
            // An empty text must leave the name list exactly as it was before the call.
            EXPECT_EQ(names, namesBefore);
        }
    }
}

TEST_F(LocationLabelImplTest, HoverLightsTheLabelAndLeaveRestoresIt)
{
    const auto label = createLocationLabel();
    IGUIStaticText* text = label->staticText();
    struct Step {
        EGUI_EVENT_TYPE event;
        irr::u32 background;
        bool focused;
    };
    const Step steps[] = {
        {EGET_ELEMENT_HOVERED, 0xFFFFFFFF, true},
        {EGET_ELEMENT_LEFT, 0x80FFFFFF, false},
    };
    for (const Step& step : steps) {
        // Both events return false, so the label never consumes them and later handlers still
        // receive them.
        EXPECT_FALSE(GuiManager::instance().dispatchEvent(guiEvent(step.event, text)));
        EXPECT_EQ(text->getBackgroundColor(), irr::video::SColor(step.background)) << step.event;
        EXPECT_EQ(env()->getFocus() == text, step.focused) << step.event;
    }
}

// The GUI environment may be cleared before the labels die (the main window
// builder does so at shutdown): the label keeps its element alive.
TEST_F(LocationLabelImplTest, LabelOutlivesAClearedGui)
{
    const std::size_t entries = SymbolRegistry::instance().entryCount();
    auto label = createLocationLabel();
    EXPECT_EQ(SymbolRegistry::instance().entryCount(), entries + 1);
    // Everything is cleared from the environment while the label still exists; the calls below
    // must still work, and visibility must still read back.
    env()->clear();
    label->setText(L"after clear");
    label->setVisible(false);
    EXPECT_FALSE(label->isVisible());
    label.reset();
    // Destroying the label removes its registry entry, even though its element was cleared from
    // the GUI before.
    EXPECT_EQ(SymbolRegistry::instance().entryCount(), entries);
}
