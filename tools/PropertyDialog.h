#pragma once

// The common base of the property dialogs and what the three of them share:
// the buttons' events, the binding of a PropertyToolDialogProxy to a dialog,
// and the reading of typed values out of the dialog's fields.
//
// A dialog knows nothing of the property tool. The tool binds a proxy to it
// (bindPropertyDialog below, registered per dialog type with StaticBridge) and
// drives it through the proxy's signals; the dialog's buttons post
// tev::EvDialogClose and tev::EvDialogApply with the dialog's id.

#include "app/NamedAccessorAccessor.h"
#include "app/Signals.h"
#include "tools/PropertyToolDialogProxy.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace irr::gui {
class IGUIButton;
class IGUIComboBox;
class IGUIEditBox;
class IGUIWindow;
} // namespace irr::gui

class ComboBoxAdaptor;
class ToolDialogAdaptor;

class PropertyDialog {
public:
    PropertyDialog();
    PropertyDialog(const PropertyDialog&) = delete;
    PropertyDialog& operator=(const PropertyDialog&) = delete;
    //! Cuts every connection made to this dialog's members.
    virtual ~PropertyDialog();

    //! Identifies this dialog in the events its buttons post (its address).
    std::int64_t dialogId() const { return dialogId_; }

    //! Close: posts tev::EvDialogClose. The arguments are ignored.
    void postDialogClose(irr::gui::IGUIWindow*, irr::gui::IGUIButton*);
    //! Apply: posts tev::EvDialogApply.
    void postDialogApply(irr::gui::IGUIWindow*, irr::gui::IGUIButton*);
    //! Apply and close: tev::EvDialogApply, then, once it is processed, tev::EvDialogClose.
    void postDialogApplyAndClose(irr::gui::IGUIWindow*, irr::gui::IGUIButton*);

    //! A combo box's new selection takes effect only on Apply: nothing to do.
    void onComboChanged(irr::gui::IGUIComboBox*) {}

    // What the proxy drives alike in every dialog (refresh and apply are each
    // dialog's own).
    void hide() { setWindowVisible(window_, false); }
    void show() { setWindowVisible(window_, true); }
    void prepare(NamedAccessorAccessor&) {}
    std::int64_t query() const { return dialogId_; }

    //! The dialog's window; the main window builder sets it before bindGui().
    std::shared_ptr<ToolDialogAdaptor> window_;

    //! Connections to this dialog's members; they end with the dialog.
    ConnectionHolder& connections() { return connections_; }

protected:
    //! The binding every dialog shares: the window made not draggable, the
    //! three buttons connected to Close, Apply and Apply-and-close, the window
    //! hidden. A missing adaptor or window binds nothing.
    void bindWindow(const std::shared_ptr<ToolDialogAdaptor>& window);
    //! Connects the combo box's changed_ to onComboChanged.
    void bindCombo(const std::shared_ptr<ComboBoxAdaptor>& combo);
    //! Shows or hides the window element, when there is one.
    static void setWindowVisible(const std::shared_ptr<ToolDialogAdaptor>& window, bool visible);

    const std::int64_t dialogId_;

private:
    ConnectionHolder connections_;
};

//! Connects the proxy's six signals to the dialog's operations, in the
//! proxy's order. The connections end when the proxy or the dialog dies.
template <class Dialog>
void bindPropertyDialog(PropertyToolDialogProxy* proxy, Dialog* dialog)
{
    ConnectionHolder& held = dialog->connections();
    held.add(proxy->apply_.connect([dialog](NamedAccessorAccessor& node) { dialog->apply(node); }));
    held.add(proxy->refresh_.connect([dialog](NamedAccessorAccessor& node) { dialog->refresh(node); }));
    held.add(proxy->hide_.connect([dialog] { dialog->hide(); }));
    held.add(proxy->show_.connect([dialog] { dialog->show(); }));
    held.add(proxy->prepare_.connect([dialog](NamedAccessorAccessor& node) { dialog->prepare(node); }));
    held.add(proxy->query_.connect([dialog] { return dialog->query(); }));
}

// ---- field values

//! The element an adaptor wraps (borrowed); null for a missing adaptor or element.
template <class Adaptor>
typename Adaptor::ElementType* elementOf(const std::shared_ptr<Adaptor>& adaptor)
{
    return adaptor ? adaptor->element() : nullptr;
}

//! An edit box's text; empty for a missing box.
std::wstring fieldText(const irr::gui::IGUIEditBox* box);
//! Sets an edit box's text; a missing box is skipped.
void setFieldText(irr::gui::IGUIEditBox* box, const std::wstring& text);

//! The whole text as an int (no blanks, no fraction); none otherwise.
boost::optional<int> parseInt(const std::wstring& text);
//! The whole text as a finite float; none for other text, "nan", "inf" or a
//! value beyond the float range.
boost::optional<float> parseFloat(const std::wstring& text);
//! Decimal text of a value, as the fields show it.
std::wstring numberText(int value);
std::wstring numberText(float value);

//! Refills the combo box with items (item data: the index when numbered,
//! else 0) and selects selected, -1 selecting nothing. A missing box is skipped.
void fillCombo(irr::gui::IGUIComboBox* box, const std::vector<std::wstring>& items, int selected, bool numbered);
//! The text of the selected item; none when nothing is selected or the box is missing.
boost::optional<std::wstring> selectedText(const irr::gui::IGUIComboBox* box);
