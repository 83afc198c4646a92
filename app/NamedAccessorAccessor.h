#pragma once

#include "app/DispatchableParam.h"
#include "app/Signals.h"

#include <string>

//! Opens a node's table of named hooks, built on the node's NamedAccessHook.
//! Unconnected (null hook, another hook type, the hook destroyed): both
//! signals return null.
class NamedAccessorAccessor : public DispatchableParam<NamedAccessorAccessor> {
public:
    //! hook: borrowed, may be null.
    explicit NamedAccessorAccessor(DispatchableParamBase* hook);

    //! Returns the hook this accessor was built on.
    Signal<DispatchableParamBase*()> target_;
    //! Returns the node's hook stored under name, or null. Borrowed from the node.
    Signal<DispatchableParamBase*(const std::wstring& name)> lookup_;
};
