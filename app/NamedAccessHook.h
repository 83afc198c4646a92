#pragma once

#include "app/NamedAccessorAccessor.h"
#include "app/NodeHook.h"

//! The hook through which a node's pick hands its table of named hooks to the
//! tools. Owner is a NamedAccess; Self names the nested hook type:
//!
//!   struct NamedAccessHook : NamedAccessHookOf<NamedAccessHook, GridMarkerNodeImpl> {
//!       using NamedAccessHookOf::NamedAccessHookOf;
//!   };
template <class Self, class Owner>
struct NamedAccessHookOf : NodeHook<Self, NamedAccessorAccessor, Owner> {
    using NodeHook<Self, NamedAccessorAccessor, Owner>::NodeHook;
    void attach(NamedAccessorAccessor& accessor)
    {
        const Owner* node = this->owner();
        this->connectTarget(accessor.target_);
        this->connect(accessor.lookup_, [node](const std::wstring& name) { return node->find(name); });
    }
};
