#pragma once

#include <boost/statechart/event.hpp>

class DispatchableParamBase;

namespace cev {

//! The per-frame pick hit a node; hook is that node's named-access hook
//! (borrowed: valid while the node lives).
struct EvFocused : boost::statechart::event<EvFocused> {
    explicit EvFocused(DispatchableParamBase* focusedHook)
        : hook(focusedHook)
    {
    }

    DispatchableParamBase* hook;
};

//! Nothing pickable lies under the cursor this frame.
struct EvLostFocus : boost::statechart::event<EvLostFocus> {};

} // namespace cev
