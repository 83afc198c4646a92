#pragma once

#include "app/DispatchableParam.h"
#include "app/Signals.h"

//! The spawn tool's side of a "spawn." hook. Owned by the tool state that binds
//! it (shared pointer). Bound to nothing: every signal is silent, target_ null.
//! Spawn, double click and remove carry no position: hooks use their node's pick
//! point or MouseState.
class SpawnToolAccessor : public DispatchableParam<SpawnToolAccessor> {
public:
    //! hook: borrowed, may be null.
    explicit SpawnToolAccessor(DispatchableParamBase* hook);
    //! Fires detached_ while the hook is still connected.
    ~SpawnToolAccessor() override;

    // Hooks connect to the signals in this order; every one is kept.
    //! The tool has bound this accessor (fired by the binder, not the constructor).
    Signal<void()> attached_;
    //! The accessor is being destroyed.
    Signal<void()> detached_;
    //! A press.
    Signal<void()> spawn_;
    //! Fired by nothing.
    Signal<void()> spare_;
    //! A left double click.
    Signal<void()> doubleClick_;
    //! The Delete key released.
    Signal<void()> remove_;
    //! Fired by nothing; hooks answer with themselves.
    Signal<DispatchableParamBase*()> target_;
};
