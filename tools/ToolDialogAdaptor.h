#pragma once

#include "app/Signals.h"
#include "tools/GuiElementAdaptorBase.h"

//! Wraps a dialog window (silent check) and its three buttons (typed checks),
//! all looked up from the GUI root. The first button is the dialog's Close.
//! Every signal passes (the window, the clicked button); either may be null
//! when the layout lacks it. Every event is logged on "GUI".
class ToolDialogAdaptor : public GuiElementAdaptor<ToolDialogAdaptor, irr::gui::IGUIWindow> {
public:
    using ButtonSignal = Signal<void(irr::gui::IGUIWindow*, irr::gui::IGUIButton*)>;

    ToolDialogAdaptor(int windowId, int button1Id, int button2Id, int button3Id);

    //! The window (borrowed); null when not found.
    irr::gui::IGUIWindow* window() const { return element(); }
    //! The buttons (borrowed), index 0 to 2; null when not found.
    irr::gui::IGUIButton* button(int index) const { return buttons_[index]; }

    //! EGET_BUTTON_CLICKED from the first button; also the window's title-bar
    //! close, which hides the window (instead of removing it) and is reported
    //! absorbed before this fires with the first button.
    ButtonSignal button1Clicked_;
    //! EGET_BUTTON_CLICKED from the second button.
    ButtonSignal button2Clicked_;
    //! EGET_BUTTON_CLICKED from the third button.
    ButtonSignal button3Clicked_;

private:
    irr::gui::IGUIButton* buttons_[3];
};
