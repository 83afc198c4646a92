#pragma once

#include "app/DispatchableParam.h"
#include "app/NamedAccessorAccessor.h"
#include "app/Signals.h"

#include <cstdint>

//! The property tool's side of a property dialog. Owned by the tool state that
//! binds it. The argument of apply_, refresh_ and prepare_ is the focused node's
//! table, through which the dialog reaches the node's value hooks (borrowed for
//! the call). Bound to nothing: every signal is silent, query_ answers 0.
class PropertyToolDialogProxy : public DispatchableParam<PropertyToolDialogProxy> {
public:
    //! dialog: borrowed, may be null.
    explicit PropertyToolDialogProxy(DispatchableParamBase* dialog);

    // Dialogs connect to the signals in this order; every one is kept.
    //! Write the dialog's fields to the node.
    Signal<void(NamedAccessorAccessor& node)> apply_;
    //! Read the node into the dialog's fields (after prepare_).
    Signal<void(NamedAccessorAccessor& node)> refresh_;
    //! Hide the dialog.
    Signal<void()> hide_;
    //! Show the dialog.
    Signal<void()> show_;
    //! Set the dialog up for the node (first, when it opens).
    Signal<void(NamedAccessorAccessor& node)> prepare_;
    //! Fired by nothing; dialogs answer with their dialog id.
    Signal<std::int64_t()> query_;
};
