#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a check box (typed check). The signal passes the check box.
//! Other events are logged on "GUI".
class CheckboxAdaptor : public GuiElementAdaptor<CheckboxAdaptor, irr::gui::IGUICheckBox> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit CheckboxAdaptor(int id);

    //! EGET_CHECKBOX_CHANGED: the box was ticked or unticked.
    ElementSignal changed_;
};
