#pragma once

#include "app/DispatchableParam.h"
#include "tools/PropertyDialog.h"

#include <memory>

class ComboBoxAdaptor;
class EditBoxAdaptor;
class NamedAccessorAccessor;

//! The property dialog of the "canvas" edit type: the source and target image
//! of a canvas, chosen among the images it offers, and its size in pixels.
//! The main window builder sets the adaptors, then calls bindGui().
class CanvasPropertyDialog : public PropertyDialog, public DispatchableParam<CanvasPropertyDialog> {
public:
    //! Loads the fields from the canvas: both combo boxes rebuilt from the
    //! image candidates (the current image selected, when it is one), the size.
    void refresh(NamedAccessorAccessor& target);
    //! Writes the selected images and, when both size fields hold a positive
    //! side and canvas_limits::canvasSizeFault (the project file's own check)
    //! passes, the size. A refused size is logged on "TOOL" and the fields
    //! show the canvas's size again.
    void apply(NamedAccessorAccessor& target);
    //! The window binding and the combo boxes' changed_.
    void bindGui();

    std::shared_ptr<ComboBoxAdaptor> sourceCombo_;
    std::shared_ptr<ComboBoxAdaptor> targetCombo_;
    std::shared_ptr<EditBoxAdaptor> widthEdit_;
    std::shared_ptr<EditBoxAdaptor> heightEdit_;

private:
    void showSize(NamedAccessorAccessor& target);
};
