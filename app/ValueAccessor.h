#pragma once

#include "app/DispatchableParam.h"
#include "app/DoubleDispatcher.h"
#include "app/Signals.h"

//! Reads and writes one value of a node through the hook it is built on. Build
//! it as a local object on a hook that outlives its use; the bridge registered
//! for (ValueAccessor<T>, hook type) connects one node function to each signal.
//! Unconnected (null hook, a hook type not paired with it, the hook destroyed):
//! set_ does nothing and get_ returns T{}.
template <class T>
class ValueAccessor : public DispatchableParam<ValueAccessor<T>> {
public:
    //! hook: borrowed, may be null.
    explicit ValueAccessor(DispatchableParamBase* hook) { DoubleDispatcher::instance().dispatch(this, hook); }

    //! Writes the value.
    Signal<void(const T& value)> set_;
    //! Returns the value.
    Signal<T()> get_;
};
