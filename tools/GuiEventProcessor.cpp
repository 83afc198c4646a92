/*
 * Turns one engine GUI event into signals on the adaptor it concerns. The processor copies the
 * event's caller, element and type, and each Visit overload picks the signal from the type. Most
 * kinds look the type up in a static table of event and signal-member pairs. Buttons, check boxes,
 * sliders, radio buttons and tool dialogs decide in code instead. A closing window or tool dialog
 * is hidden and marked absorbed_ before its signal fires.
 */
#include "tools/GuiEventProcessor.h"

#include "app/LogChannel.h"
#include "tools/ButtonAdaptor.h"
#include "tools/CheckboxAdaptor.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/ContextMenuAdaptor.h"
#include "tools/EditBoxAdaptor.h"
#include "tools/FileOpenDialogAdaptor.h"
#include "tools/ListBoxAdaptor.h"
#include "tools/RadioButtonsAdaptor.h"
#include "tools/SliderEditBoxAdaptor.h"
#include "tools/StaticTextAdaptor.h"
#include "tools/TabControlAdaptor.h"
#include "tools/ToolDialogAdaptor.h"
#include "tools/WindowAdaptor.h"

#include <IGUIButton.h>
#include <IGUIElement.h>
#include <IGUIWindow.h>

#include <cstddef>
#include <utility>

namespace {

using namespace irr::gui;

//! One row of an adaptor's table: the event and the signal it fires.
template <class Adaptor>
using Reaction = std::pair<EGUI_EVENT_TYPE, typename Adaptor::ElementSignal Adaptor::*>;

//! Fires the signal the table gives for `type` with the wrapped element;
//! false when the table has no row for it.
template <class Adaptor, std::size_t N>
bool fire(Adaptor& adaptor, EGUI_EVENT_TYPE type, const Reaction<Adaptor> (&table)[N])
{
    // The first matching row wins. No table lists an event type twice, so row order changes
    // nothing.
    for (const Reaction<Adaptor>& row : table) {
        if (row.first == type) {
            (adaptor.*row.second)(adaptor.element());
            return true;
        }
    }
    return false;
}

} // namespace

GuiEventProcessor::GuiEventProcessor(const irr::SEvent::SGUIEvent& event)
    : caller_(event.Caller), element_(event.Element), type_(event.EventType)
{
}

// Callers check that the window is non-null first.
void GuiEventProcessor::keepClosedWindow(IGUIElement* window)
{
    window->setVisible(false);
    absorbed_ = true;
}

void GuiEventProcessor::Visit(WindowAdaptor& adaptor)
{
    static const Reaction<WindowAdaptor> table[] = {
        {EGET_ELEMENT_HOVERED, &WindowAdaptor::hovered_},
        {EGET_ELEMENT_LEFT, &WindowAdaptor::left_},
        {EGET_ELEMENT_CLOSED, &WindowAdaptor::closed_},
    };
    // The window is hidden before closed_ fires, so slots see it already invisible. With a null
    // element nothing is hidden, but closed_ still fires with null.
    if (type_ == EGET_ELEMENT_CLOSED && adaptor.element())
        keepClosedWindow(adaptor.element());
    fire(adaptor, type_, table);
}

void GuiEventProcessor::Visit(ContextMenuAdaptor& adaptor)
{
    VELMO_LOG("GUI", "GuiEventProcessor::Visit(  ContextMenuAdaptor& adaptor )"
                         << static_cast<const void*>(adaptor.element()));
    static const Reaction<ContextMenuAdaptor> table[] = {
        {EGET_MENU_ITEM_SELECTED, &ContextMenuAdaptor::itemSelected_},
    };
    fire(adaptor, type_, table);
}

void GuiEventProcessor::Visit(SliderEditBoxAdaptor& adaptor)
{
    // The slider signal passes two pointers, the adaptor's edit box and its element. Every other
    // event is dropped without logging.
    if (type_ == EGET_SCROLL_BAR_CHANGED)
        adaptor.changed_(adaptor.editBox(), adaptor.element());
}

void GuiEventProcessor::Visit(StaticTextAdaptor& adaptor)
{
    static const Reaction<StaticTextAdaptor> table[] = {
        {EGET_ELEMENT_FOCUS_LOST, &StaticTextAdaptor::focusLost_},
        {EGET_ELEMENT_FOCUSED, &StaticTextAdaptor::focused_},
        {EGET_ELEMENT_HOVERED, &StaticTextAdaptor::hovered_},
        {EGET_ELEMENT_LEFT, &StaticTextAdaptor::left_},
    };
    // Events without a row are only logged.
    if (!fire(adaptor, type_, table))
        VELMO_LOG("GUI", "StaticTextAdaptor event...");
}

void GuiEventProcessor::Visit(EditBoxAdaptor& adaptor)
{
    static const Reaction<EditBoxAdaptor> table[] = {
        {EGET_ELEMENT_FOCUS_LOST, &EditBoxAdaptor::focusLost_},
        {EGET_ELEMENT_FOCUSED, &EditBoxAdaptor::focused_},
        {EGET_ELEMENT_HOVERED, &EditBoxAdaptor::hovered_},
        {EGET_ELEMENT_LEFT, &EditBoxAdaptor::left_},
        {EGET_EDITBOX_ENTER, &EditBoxAdaptor::enter_},
        {EGET_EDITBOX_CHANGED, &EditBoxAdaptor::changed_},
        {EGET_EDITBOX_MARKING_CHANGED, &EditBoxAdaptor::markingChanged_},
    };
    if (!fire(adaptor, type_, table))
        VELMO_LOG("GUI", "EditBoxAdaptor event...");
}

void GuiEventProcessor::Visit(ButtonAdaptor& adaptor)
{
    // Focus changes are dropped without logging. Any other event that is not a click is logged and
    // ignored.
    if (type_ == EGET_ELEMENT_FOCUS_LOST || type_ == EGET_ELEMENT_FOCUSED)
        return;
    if (type_ != EGET_BUTTON_CLICKED) {
        VELMO_LOG("GUI", "ButtonAdaptor event...");
        return;
    }
    VELMO_LOG("GUI", "ButtonAdaptor EGET_BUTTON_CLICKED");
    adaptor.clicked_(adaptor.element());
}

void GuiEventProcessor::Visit(CheckboxAdaptor& adaptor)
{
    if (type_ != EGET_CHECKBOX_CHANGED) {
        VELMO_LOG("GUI", "CheckboxAdaptor event...");
        return;
    }
    VELMO_LOG("GUI", "CheckboxAdaptor EGET_CHECKBOX_CHANGED");
    adaptor.changed_(adaptor.element());
}

void GuiEventProcessor::Visit(FileOpenDialogAdaptor& adaptor)
{
    static const Reaction<FileOpenDialogAdaptor> table[] = {
        {EGET_FILE_SELECTED, &FileOpenDialogAdaptor::fileSelected_},
        {EGET_DIRECTORY_SELECTED, &FileOpenDialogAdaptor::directorySelected_},
        {EGET_FILE_CHOOSE_DIALOG_CANCELLED, &FileOpenDialogAdaptor::cancelled_},
    };
    if (!fire(adaptor, type_, table))
        VELMO_LOG("GUI", "FileOpenDialogAdaptor event...");
}

void GuiEventProcessor::Visit(RadioButtonsAdaptor& adaptor)
{
    VELMO_LOG("GUI", "RadioButtonsAdaptor event...");
    if (type_ == EGET_BUTTON_CLICKED)
        adaptor.click(dynamic_cast<IGUIButton*>(caller_));
}

void GuiEventProcessor::Visit(ListBoxAdaptor& adaptor)
{
    // Logged for every event, before the table lookup, unlike edit boxes, which log only events
    // without a row.
    VELMO_LOG("GUI", "ListBoxAdaptor event...");
    static const Reaction<ListBoxAdaptor> table[] = {
        {EGET_ELEMENT_HOVERED, &ListBoxAdaptor::hovered_},
        {EGET_ELEMENT_LEFT, &ListBoxAdaptor::left_},
        {EGET_LISTBOX_CHANGED, &ListBoxAdaptor::changed_},
        {EGET_LISTBOX_SELECTED_AGAIN, &ListBoxAdaptor::selectedAgain_},
    };
    fire(adaptor, type_, table);
}

void GuiEventProcessor::Visit(ComboBoxAdaptor& adaptor)
{
    VELMO_LOG("GUI", "ComboBoxAdaptor event...");
    static const Reaction<ComboBoxAdaptor> table[] = {
        {EGET_ELEMENT_FOCUS_LOST, &ComboBoxAdaptor::focusLost_},
        {EGET_ELEMENT_HOVERED, &ComboBoxAdaptor::hovered_},
        {EGET_ELEMENT_LEFT, &ComboBoxAdaptor::left_},
        {EGET_COMBO_BOX_CHANGED, &ComboBoxAdaptor::changed_},
    };
    fire(adaptor, type_, table);
}

void GuiEventProcessor::Visit(TabControlAdaptor& adaptor)
{
    VELMO_LOG("GUI", "TabControlAdaptor event...");
    static const Reaction<TabControlAdaptor> table[] = {
        {EGET_TAB_CHANGED, &TabControlAdaptor::changed_},
    };
    fire(adaptor, type_, table);
}

void GuiEventProcessor::Visit(ToolDialogAdaptor& adaptor)
{
    VELMO_LOG("GUI", "ToolDialogAdaptor event...");
    IGUIWindow* window = adaptor.window();
    // Only a close whose caller is the adaptor's own window counts. A close raised by a child
    // element falls through and, not being a click, is ignored.
    if (type_ == EGET_ELEMENT_CLOSED && window && caller_ == window) {
        // The title-bar close acts as the Close button; the window stays alive.
        keepClosedWindow(window);
        // Close is reported through button1Clicked_ with button(0), the same as a click on the
        // first button.
        adaptor.button1Clicked_(window, adaptor.button(0));
        return;
    }
    // Events that are not clicks, and clicks without a caller, end here.
    if (type_ != EGET_BUTTON_CLICKED || !caller_)
        return;
    ToolDialogAdaptor::ButtonSignal* const signals[] = {&adaptor.button1Clicked_, &adaptor.button2Clicked_,
                                                        &adaptor.button3Clicked_};
    // The caller is compared with buttons 0 to 2 in turn. For example, a click on button(1) fires
    // button2Clicked_, and a click on any other element fires nothing.
    for (int i = 0; i < 3; ++i) {
        if (caller_ == adaptor.button(i)) {
            (*signals[i])(window, adaptor.button(i));
            return;
        }
    }
}
