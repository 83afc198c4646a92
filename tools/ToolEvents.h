#pragma once

#include <boost/statechart/event.hpp>

namespace cev {

//! Nothing pickable lies under the cursor this frame.
struct EvLostFocus : boost::statechart::event<EvLostFocus> {};

} // namespace cev
