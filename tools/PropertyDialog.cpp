/*
 * Holds the behaviour every property dialog shares. It turns the three buttons of a
 * ToolDialogAdaptor window into tev events posted to the state machine singleton, tagged with the
 * dialog's id. Each connection is kept in connections_ so it ends with the dialog. The free
 * helpers below read and write the engine's edit and combo boxes behind null checks, so a dialog
 * built without some element still runs.
 */
#include "tools/PropertyDialog.h"

#include "tools/AppStateBase.h"
#include "tools/ComboBoxAdaptor.h"
#include "tools/ToolDialogAdaptor.h"
#include "tools/ToolEvents.h"
#include "tools/VelmoStateMachine.h"

#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIWindow.h>

#include <boost/lexical_cast.hpp>

#include <cmath>

// The object's address is the id: distinct among dialogs alive at the same time, and fixed for the
// dialog's life because copying is deleted.
PropertyDialog::PropertyDialog()
    : dialogId_(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(this)))
{
}

PropertyDialog::~PropertyDialog() = default;

void PropertyDialog::postDialogClose(irr::gui::IGUIWindow*, irr::gui::IGUIButton*)
{
    VelmoStateMachine::instance()->processEvent(tev::EvDialogClose(dialogId_));
}

void PropertyDialog::postDialogApply(irr::gui::IGUIWindow*, irr::gui::IGUIButton*)
{
    VelmoStateMachine::instance()->processEvent(tev::EvDialogApply(dialogId_));
}

void PropertyDialog::postDialogApplyAndClose(irr::gui::IGUIWindow* window, irr::gui::IGUIButton* button)
{
    // Inside a reaction both are queued, in this order.
    postDialogApply(window, button);
    postDialogClose(window, button);
}

void PropertyDialog::bindWindow(const std::shared_ptr<ToolDialogAdaptor>& window)
{
    if (!window)
        return;
    // Only the draggable flag needs the element; the button connections below are made even when
    // the adaptor has no window.
    if (irr::gui::IGUIWindow* element = window->window())
        element->setDraggable(false);
    connections_.add(window->button1Clicked_.connect(
        [this](irr::gui::IGUIWindow* w, irr::gui::IGUIButton* b) { postDialogClose(w, b); }));
    connections_.add(window->button2Clicked_.connect(
        [this](irr::gui::IGUIWindow* w, irr::gui::IGUIButton* b) { postDialogApply(w, b); }));
    connections_.add(window->button3Clicked_.connect(
        [this](irr::gui::IGUIWindow* w, irr::gui::IGUIButton* b) { postDialogApplyAndClose(w, b); }));
    // Hidden last, so a bound dialog stays invisible until the proxy's show_ fires.
    setWindowVisible(window, false);
}

void PropertyDialog::bindCombo(const std::shared_ptr<ComboBoxAdaptor>& combo)
{
    if (combo)
        connections_.add(combo->changed_.connect([this](irr::gui::IGUIComboBox* box) { onComboChanged(box); }));
}

void PropertyDialog::setWindowVisible(const std::shared_ptr<ToolDialogAdaptor>& window, bool visible)
{
    if (window && window->window())
        window->window()->setVisible(visible);
}

// ---- field values

std::wstring fieldText(const irr::gui::IGUIEditBox* box)
{
    const wchar_t* text = box ? box->getText() : nullptr;
    return text ? std::wstring(text) : std::wstring();
}

void setFieldText(irr::gui::IGUIEditBox* box, const std::wstring& text)
{
    if (box)
        box->setText(text.c_str());
}

boost::optional<int> parseInt(const std::wstring& text)
{
    int value = 0;
    // try_lexical_convert must convert the whole text, so "12 " or "1.5" give none rather than 12
    // or 1.
    if (!boost::conversion::try_lexical_convert(text, value))
        return boost::none;
    return value;
}

boost::optional<float> parseFloat(const std::wstring& text)
{
    float value = 0;
    // Infinite and NaN values are rejected after conversion, so "inf", "nan" or an out-of-range
    // value give none even if the conversion accepts them.
    if (!boost::conversion::try_lexical_convert(text, value) || !std::isfinite(value))
        return boost::none;
    return value;
}

std::wstring numberText(int value) { return boost::lexical_cast<std::wstring>(value); }

std::wstring numberText(float value) { return boost::lexical_cast<std::wstring>(value); }

void fillCombo(irr::gui::IGUIComboBox* box, const std::vector<std::wstring>& items, int selected, bool numbered)
{
    if (!box)
        return;
    // Clearing first makes the call a full replace. For example, with three items a selected of 3
    // falls outside the range and selects nothing, like -1.
    box->clear();
    for (std::size_t i = 0; i < items.size(); ++i)
        box->addItem(items[i].c_str(), numbered ? static_cast<irr::u32>(i) : 0);
    // The engine selects the first item added; -1 must mean no selection.
    box->setSelected(selected >= 0 && static_cast<std::size_t>(selected) < items.size() ? selected : -1);
}

boost::optional<std::wstring> selectedText(const irr::gui::IGUIComboBox* box)
{
    if (!box)
        return boost::none;
    const irr::s32 index = box->getSelected();
    // A negative index means no selection; the item-count check also catches an index past the
    // end.
    if (index < 0 || static_cast<irr::u32>(index) >= box->getItemCount())
        return boost::none;
    const wchar_t* text = box->getItem(static_cast<irr::u32>(index));
    // A null item text reads as an empty string, which still counts as a selection rather than
    // none.
    return std::wstring(text ? text : L"");
}
