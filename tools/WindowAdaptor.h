#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a window or message box (silent check). Every signal passes the window.
//! Nothing is logged.
class WindowAdaptor : public GuiElementAdaptor<WindowAdaptor, irr::gui::IGUIWindow> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit WindowAdaptor(int id);

    //! EGET_ELEMENT_CLOSED: the title-bar close button was used; the window is
    //! hidden, not removed, and the close is reported absorbed, before this fires.
    ElementSignal closed_;
    //! EGET_ELEMENT_LEFT: the mouse left the window.
    ElementSignal left_;
    //! EGET_ELEMENT_HOVERED: the mouse entered the window.
    ElementSignal hovered_;
};
