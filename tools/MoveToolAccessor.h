#pragma once

#include "app/DispatchableParam.h"
#include "app/Signals.h"

//! The move tool's side of a "move." hook. Owned by the tool state that binds
//! it (shared pointer); the hook's owner acts on the signals it connects.
//! Bound to nothing (null hook or a hook of another kind): every signal is
//! silent and grab_ answers false, target_ null.
class MoveToolAccessor : public DispatchableParam<MoveToolAccessor> {
public:
    //! hook: borrowed, may be null.
    explicit MoveToolAccessor(DispatchableParamBase* hook);
    //! Fires detached_ while the hook is still connected.
    ~MoveToolAccessor() override;

    // Hooks connect to the signals in this order; every one is kept.
    //! The tool has bound this accessor (fired by the binder, not the constructor).
    Signal<void()> attached_;
    //! The accessor is being destroyed.
    Signal<void()> detached_;
    //! The first drag after a press that grabbed.
    Signal<void()> dragBegin_;
    //! Every further drag step.
    Signal<void()> drag_;
    //! The release ending a drag.
    Signal<void()> dragEnd_;
    //! A press: true when the hook took hold of something under the pick point.
    Signal<bool()> grab_;
    //! Fired by nothing.
    Signal<void()> spare_;
    //! A release after a press that grabbed nothing: press point, then release point (window pixels).
    Signal<void(int startX, int startY, int endX, int endY)> selectRange_;
    //! Fired by nothing; hooks answer with themselves.
    Signal<DispatchableParamBase*()> target_;
};
