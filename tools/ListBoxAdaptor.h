#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a list box (typed check). Every signal passes the list box.
//! Every event is logged on "GUI".
class ListBoxAdaptor : public GuiElementAdaptor<ListBoxAdaptor, irr::gui::IGUIListBox> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit ListBoxAdaptor(int id);

    //! EGET_LISTBOX_CHANGED: the selection changed.
    ElementSignal changed_;
    //! EGET_LISTBOX_SELECTED_AGAIN: the selected item was clicked again.
    ElementSignal selectedAgain_;
    //! EGET_ELEMENT_HOVERED: the mouse entered the list.
    ElementSignal hovered_;
    //! EGET_ELEMENT_LEFT: the mouse left the list.
    ElementSignal left_;
};
