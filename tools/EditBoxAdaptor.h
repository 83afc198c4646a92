#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps an edit box (typed check). Every signal passes the edit box.
//! Any other event fires nothing (logged on "GUI").
class EditBoxAdaptor : public GuiElementAdaptor<EditBoxAdaptor, irr::gui::IGUIEditBox> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit EditBoxAdaptor(int id);

    //! EGET_ELEMENT_FOCUSED: the box got the GUI focus.
    ElementSignal focused_;
    //! EGET_ELEMENT_FOCUS_LOST: the box lost the GUI focus.
    ElementSignal focusLost_;
    //! EGET_ELEMENT_HOVERED: the mouse entered the box.
    ElementSignal hovered_;
    //! EGET_ELEMENT_LEFT: the mouse left the box.
    ElementSignal left_;
    //! EGET_EDITBOX_ENTER: the user pressed Enter in the box.
    ElementSignal enter_;
    //! EGET_EDITBOX_CHANGED: the text was edited.
    ElementSignal changed_;
    //! EGET_EDITBOX_MARKING_CHANGED: the marked part of the text changed.
    ElementSignal markingChanged_;
};
