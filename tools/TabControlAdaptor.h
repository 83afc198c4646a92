#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a tab control (typed check). The signal passes the tab control.
//! Every event is logged on "GUI".
class TabControlAdaptor : public GuiElementAdaptor<TabControlAdaptor, irr::gui::IGUITabControl> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit TabControlAdaptor(int id);

    //! EGET_TAB_CHANGED: another tab became active.
    ElementSignal changed_;
};
