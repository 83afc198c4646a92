#pragma once

#include "app/DispatchableParam.h"
#include "tools/PropertyDialog.h"

#include <memory>

class EditBoxAdaptor;
class NamedAccessorAccessor;

//! The property dialog of the "gmarker" edit type: moves the selected lines of
//! a grid marker to a typed pixel coordinate, x for vertical lines and y for
//! horizontal ones. Acts only while "gmarker" is the edit type. The main
//! window builder sets the adaptors, then calls bindGui().
class GridPropertyDialog : public PropertyDialog, public DispatchableParam<GridPropertyDialog> {
public:
    //! Shows the coordinate of the first selected line in its box, "*" in the
    //! other, and enables only the box that applies; no selection changes nothing.
    void refresh(NamedAccessorAccessor& target);
    //! Moves every selected line to its box's value when the moved line stays
    //! inside the marker's boundary. A box that is not a finite float leaves
    //! the lines that need it unchanged (logged); after any refusal the boxes
    //! show the first selected line again.
    void apply(NamedAccessorAccessor& target);
    //! The window binding.
    void bindGui() { bindWindow(window_); }

    std::shared_ptr<EditBoxAdaptor> xEdit_;
    std::shared_ptr<EditBoxAdaptor> yEdit_;
};
