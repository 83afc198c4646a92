#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a button (typed check). The signal passes the button.
//! Focus events fire nothing; other events are logged on "GUI".
class ButtonAdaptor : public GuiElementAdaptor<ButtonAdaptor, irr::gui::IGUIButton> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit ButtonAdaptor(int id);

    //! EGET_BUTTON_CLICKED: the button was clicked.
    ElementSignal clicked_;
};
