#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a context menu or menu bar (silent check). The signal passes the menu.
//! Every event is logged on "GUI" with the menu's address.
class ContextMenuAdaptor : public GuiElementAdaptor<ContextMenuAdaptor, irr::gui::IGUIContextMenu> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit ContextMenuAdaptor(int id);

    //! EGET_MENU_ITEM_SELECTED: an item was chosen (read it with getSelectedItem).
    ElementSignal itemSelected_;
};
