#pragma once

#include "tools/GuiElementAdaptorBase.h"

//! Wraps an engine file-open dialog (typed check). Every signal passes the dialog.
//! Other events are logged on "GUI".
class FileOpenDialogAdaptor : public GuiElementAdaptor<FileOpenDialogAdaptor, irr::gui::IGUIFileOpenDialog> {
public:
    //! Looks the element up by layout id; a missing one leaves the adaptor silent.
    explicit FileOpenDialogAdaptor(int id);

    //! EGET_FILE_CHOOSE_DIALOG_CANCELLED: the dialog was cancelled.
    ElementSignal cancelled_;
    //! EGET_DIRECTORY_SELECTED: a directory was chosen.
    ElementSignal directorySelected_;
    //! EGET_FILE_SELECTED: a file was chosen.
    ElementSignal fileSelected_;
};
