#pragma once

#include "app/DispatchableParam.h"
#include "app/DoubleDispatcher.h"
#include "app/Signals.h"

//! Reads and writes an indexed list of a node through the hook it is built on.
//! Legal indices and what a write sets off belong to the hook's owner. Build it
//! as a local object on a hook that outlives its use. Unconnected (null hook, a
//! hook type not paired with it, the hook destroyed): set_ does nothing, get_
//! returns T{} and size_ 0.
template <class T>
class ListAccessor : public DispatchableParam<ListAccessor<T>> {
public:
    //! hook: borrowed, may be null.
    explicit ListAccessor(DispatchableParamBase* hook) { DoubleDispatcher::instance().dispatch(this, hook); }

    //! Writes element index.
    Signal<void(const T& value, unsigned long index)> set_;
    //! Returns element index.
    Signal<T(unsigned long index)> get_;
    //! Returns the number of elements.
    Signal<unsigned long()> size_;
};
