/*
 * Drives GuiManager::dispatchEvent with one GUI event per case and checks which adaptor signal
 * answers it. SetUp places one element of each kind in the null-device environment under fixed
 * ids. The test wraps each element by id in its adaptor and connects recorder slots that append to
 * fired_. Each case finds the caller by id, clears fired_, dispatches, and compares the whole log.
 * An empty expectation therefore proves an adaptor ignores that event type.
 */
#include "tests/tools/NullDeviceGui.h"
#include "tools/ButtonAdaptor.h"
#include "tools/CheckboxAdaptor.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/ContextMenuAdaptor.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/GuiManager.h"
#include "tools/ListBoxAdaptor.h"
#include "tools/SliderEditBoxAdaptor.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIContextMenu.h>
#include <IGUIEditBox.h>
#include <IGUIListBox.h>
#include <IGUIScrollBar.h>

#include <string>

namespace {

using irr::core::recti;
using namespace irr::gui;

// Ids run on from 11, so the expected logs read Edit 11, List 12, Combo 13, Menu 14, Slider 15,
// SliderEdit 16, Button 17, Check 18.
enum Id { EditId = 11, ListId, ComboId, MenuId, SliderId, SliderEditId, ButtonId, CheckId };

// A null element prints as "null", so a signal that passes no element still shows in the log.
std::string idOf(const IGUIElement* element) { return element ? std::to_string(element->getID()) : "null"; }

class GuiEventReactionsTest : public NullDeviceGui {
protected:
    void SetUp() override
    {
        NullDeviceGui::SetUp();
        env()->addEditBox(L"", recti(0, 0, 50, 20), true, nullptr, EditId);
        env()->addListBox(recti(0, 30, 50, 80), nullptr, ListId);
        env()->addComboBox(recti(0, 90, 50, 110), nullptr, ComboId);
        env()->addContextMenu(recti(100, 0, 150, 50), nullptr, MenuId);
        // This scroll bar and the edit box after it form the pair that SliderEditBoxAdaptor wraps.
        env()->addScrollBar(true, recti(100, 60, 200, 70), nullptr, SliderId);
        env()->addEditBox(L"", recti(210, 60, 250, 70), true, nullptr, SliderEditId);
        env()->addButton(recti(100, 100, 150, 120), nullptr, ButtonId, L"b");
        env()->addCheckBox(false, recti(100, 130, 150, 150), nullptr, CheckId, L"c");
    }

    //! A slot that records "<name>@<element id>;".
    auto recorder(const char* name)
    {
        return [this, name](IGUIElement* element) { fired_ += std::string(name) + "@" + idOf(element) + ";"; };
    }

    std::string fired_;
};

} // namespace

TEST_F(GuiEventReactionsTest, EachEventFiresItsSignalWithTheWrappedElement)
{
    EditBoxAdaptor edit(EditId);
    edit.focused_.connect(recorder("focused"));
    edit.focusLost_.connect(recorder("focusLost"));
    edit.hovered_.connect(recorder("hovered"));
    edit.left_.connect(recorder("left"));
    edit.enter_.connect(recorder("enter"));
    edit.changed_.connect(recorder("changed"));
    edit.markingChanged_.connect(recorder("markingChanged"));
    ListBoxAdaptor list(ListId);
    list.changed_.connect(recorder("changed"));
    list.selectedAgain_.connect(recorder("selectedAgain"));
    list.hovered_.connect(recorder("hovered"));
    list.left_.connect(recorder("left"));
    ComboBoxAdaptor combo(ComboId);
    combo.changed_.connect(recorder("changed"));
    combo.focusLost_.connect(recorder("focusLost"));
    combo.hovered_.connect(recorder("hovered"));
    combo.left_.connect(recorder("left"));
    ContextMenuAdaptor menu(MenuId);
    menu.itemSelected_.connect(recorder("itemSelected"));
    SliderEditBoxAdaptor slider(SliderId, SliderEditId);
    // Slider changes carry both elements, edit box first, so a bar event is expected to log
    // changed(16,15).
    slider.changed_.connect([this](IGUIEditBox* box, IGUIScrollBar* bar) {
        fired_ += "changed(" + idOf(box) + "," + idOf(bar) + ");";
    });
    ButtonAdaptor button(ButtonId);
    button.clicked_.connect(recorder("clicked"));
    CheckboxAdaptor check(CheckId);
    check.changed_.connect(recorder("changed"));

    struct Case {
        int caller;
        EGUI_EVENT_TYPE type;
        const char* fired;
    };
    // Cases with an empty log pair an element with an event its adaptor has no signal for, such as
    // focus on a list box or a click on a checkbox.
    const Case cases[] = {
        {EditId, EGET_ELEMENT_FOCUSED, "focused@11;"},
        {EditId, EGET_ELEMENT_FOCUS_LOST, "focusLost@11;"},
        {EditId, EGET_ELEMENT_HOVERED, "hovered@11;"},
        {EditId, EGET_ELEMENT_LEFT, "left@11;"},
        {EditId, EGET_EDITBOX_ENTER, "enter@11;"},
        {EditId, EGET_EDITBOX_CHANGED, "changed@11;"},
        {EditId, EGET_EDITBOX_MARKING_CHANGED, "markingChanged@11;"},
        {EditId, EGET_BUTTON_CLICKED, ""},
        {ListId, EGET_ELEMENT_HOVERED, "hovered@12;"},
        {ListId, EGET_ELEMENT_LEFT, "left@12;"},
        {ListId, EGET_LISTBOX_CHANGED, "changed@12;"},
        {ListId, EGET_LISTBOX_SELECTED_AGAIN, "selectedAgain@12;"},
        {ListId, EGET_ELEMENT_FOCUSED, ""},
        {ComboId, EGET_ELEMENT_FOCUS_LOST, "focusLost@13;"},
        {ComboId, EGET_ELEMENT_FOCUSED, ""},
        {ComboId, EGET_ELEMENT_HOVERED, "hovered@13;"},
        {ComboId, EGET_ELEMENT_LEFT, "left@13;"},
        {ComboId, EGET_COMBO_BOX_CHANGED, "changed@13;"},
        {MenuId, EGET_MENU_ITEM_SELECTED, "itemSelected@14;"},
        {MenuId, EGET_ELEMENT_HOVERED, ""},
        {SliderId, EGET_SCROLL_BAR_CHANGED, "changed(16,15);"},
        {SliderId, EGET_ELEMENT_FOCUSED, ""},
        {ButtonId, EGET_BUTTON_CLICKED, "clicked@17;"},
        {ButtonId, EGET_ELEMENT_FOCUSED, ""},
        {ButtonId, EGET_ELEMENT_FOCUS_LOST, ""},
        {ButtonId, EGET_ELEMENT_HOVERED, ""},
        {CheckId, EGET_CHECKBOX_CHANGED, "changed@18;"},
        {CheckId, EGET_BUTTON_CLICKED, ""},
    };
    for (const Case& c : cases) {
        fired_.clear();
        // Value-initialised, so Element stays null and only Caller and EventType are set.
        irr::SEvent::SGUIEvent event{};
        event.Caller = env()->getRootGUIElement()->getElementFromId(c.caller, true);
        // ASSERT ends the test rather than dispatching with a null caller.
        ASSERT_TRUE(event.Caller) << c.caller;
        event.EventType = c.type;
        GuiManager::instance().dispatchEvent(event);
        EXPECT_EQ(fired_, c.fired) << "element " << c.caller << ", event type " << c.type;
    }
}
