#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a combo box (typed check). Every signal passes the combo box.
//! Gaining the focus fires nothing. Every event is logged on "GUI".
class ComboBoxAdaptor : public GuiElementAdaptor<ComboBoxAdaptor, irr::gui::IGUIComboBox> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit ComboBoxAdaptor(int id);

    //! EGET_COMBO_BOX_CHANGED: another item was selected.
    ElementSignal changed_;
    //! EGET_ELEMENT_FOCUS_LOST: the box lost the GUI focus.
    ElementSignal focusLost_;
    //! EGET_ELEMENT_HOVERED: the mouse entered the box.
    ElementSignal hovered_;
    //! EGET_ELEMENT_LEFT: the mouse left the box.
    ElementSignal left_;
};
