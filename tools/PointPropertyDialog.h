#pragma once

#include "app/DispatchableParam.h"
#include "tools/PropertyDialog.h"

#include <memory>

class ComboBoxAdaptor;
class EditBoxAdaptor;
class NamedAccessorAccessor;

//! The property dialog of the "origin", "dest" and "pmarker" edit types: the
//! pixel position and the symbol of the node's first selected point. The keys
//! it uses follow the canvas manager's edit type at each call. The main window
//! builder sets the adaptors, then calls bindGui().
class PointPropertyDialog : public PropertyDialog, public DispatchableParam<PointPropertyDialog> {
public:
    //! Shows the first selected point (the fields keep their text when none
    //! is selected) and rebuilds the symbol box: an empty item, then the
    //! candidates, the point's symbol selected when it is one of them.
    void refresh(NamedAccessorAccessor& target);
    //! Writes the typed position and the chosen symbol (empty for none) to the
    //! first selected point. A position that is not a finite float writes
    //! nothing: it is logged on "TOOL" and the fields show the point again.
    void apply(NamedAccessorAccessor& target);
    //! The window binding and the symbol box's changed_.
    void bindGui();

    std::shared_ptr<EditBoxAdaptor> xEdit_;
    std::shared_ptr<EditBoxAdaptor> yEdit_;
    std::shared_ptr<ComboBoxAdaptor> symbolCombo_;
};
