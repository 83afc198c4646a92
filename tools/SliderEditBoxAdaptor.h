#pragma once

#include "app/Signals.h"
#include "tools/GuiElementAdaptorBase.h"

//! Wraps a scroll bar and the edit box that shows its value (typed checks).
//! Nothing is logged.
class SliderEditBoxAdaptor : public GuiElementAdaptor<SliderEditBoxAdaptor, irr::gui::IGUIScrollBar> {
public:
    SliderEditBoxAdaptor(int sliderId, int editBoxId);

    //! The edit box (borrowed); null when not found.
    irr::gui::IGUIEditBox* editBox() const { return editBox_; }

    //! EGET_SCROLL_BAR_CHANGED: the slider moved; passes (edit box, slider).
    Signal<void(irr::gui::IGUIEditBox*, irr::gui::IGUIScrollBar*)> changed_;

private:
    irr::gui::IGUIEditBox* editBox_;
};
