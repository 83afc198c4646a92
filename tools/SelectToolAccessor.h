#pragma once

#include "app/DispatchableParam.h"
#include "app/Signals.h"

//! The property tool's side of a "prop." hook (also "select.canvas"). Owned by
//! the tool state that binds it, or a temporary of the canvas manager's
//! deselect-all. Bound to nothing: every signal is silent, hitTest_ and
//! spareBool_ answer false, target_ null.
class SelectToolAccessor : public DispatchableParam<SelectToolAccessor> {
public:
    //! hook: borrowed, may be null.
    explicit SelectToolAccessor(DispatchableParamBase* hook);
    //! Fires detached_ while the hook is still connected.
    ~SelectToolAccessor() override;

    // Hooks connect to the signals in this order; every one is kept.
    //! The tool has bound this accessor (fired by the binder, not the constructor).
    Signal<void()> attached_;
    //! The accessor is being destroyed.
    Signal<void()> detached_;
    //! A press: true opens the property dialog.
    Signal<bool()> hitTest_;
    //! Clears the node's selection.
    Signal<void()> deselect_;
    //! Fired by nothing.
    Signal<void()> spare_;
    //! Fired by nothing.
    Signal<bool()> spareBool_;
    //! Fired by nothing; hooks answer with themselves.
    Signal<DispatchableParamBase*()> target_;
};
