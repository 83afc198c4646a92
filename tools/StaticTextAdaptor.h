#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps a static text (typed check). Every signal passes the static text.
//! Any other event fires nothing (logged on "GUI").
class StaticTextAdaptor : public GuiElementAdaptor<StaticTextAdaptor, irr::gui::IGUIStaticText> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit StaticTextAdaptor(int id);
    //! Wraps a static text already at hand (no lookup); null wraps nothing.
    explicit StaticTextAdaptor(irr::gui::IGUIStaticText* text);

    //! EGET_ELEMENT_FOCUSED: the text got the GUI focus.
    ElementSignal focused_;
    //! EGET_ELEMENT_FOCUS_LOST: the text lost the GUI focus.
    ElementSignal focusLost_;
    //! EGET_ELEMENT_HOVERED: the mouse entered the text.
    ElementSignal hovered_;
    //! EGET_ELEMENT_LEFT: the mouse left the text.
    ElementSignal left_;
};
