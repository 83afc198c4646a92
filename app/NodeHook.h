#pragma once

// NodeHook: the base of every hook nested in a node. A hook serves one accessor
// type; it says only which, and which node operations the accessor's signals
// reach. The base does the rest:
// - it is the participant (DispatchableParam of the hook type);
// - it holds the owner pointer (borrowed: the hook is a member of its owner);
// - the first hook of its type built in the process registers the bridge
//   (AccessorType, Hook) with the DoubleDispatcher;
// - it keeps the connections attach() makes, so each ends when either the hook
//   or the accessor dies.
//
// Usage, nested in the node class:
//
//   struct CanvasSizeHook
//       : NodeHook<CanvasSizeHook, ValueAccessor<irr::core::dimension2d<int>>, CanvasNodeImpl> {
//       using NodeHook::NodeHook;
//       // Runs each time an AccessorType is built on this hook.
//       void attach(AccessorType& accessor)
//       {
//           connect(accessor.set_, [this](const irr::core::dimension2d<int>& size) { owner()->resizeCanvas(size); });
//           connect(accessor.get_, [this] { return owner()->pixelSize(); });
//       }
//   };
//   CanvasSizeHook sizeHook_{this};   // member of CanvasNodeImpl, after the data it reaches
//
// attach() must be public. A signal it leaves unconnected answers the default
// value (false, 0, null, empty) and a void one does nothing, so read-only hooks
// skip set_. connectTarget() answers a target_ signal with the hook itself.

#include "app/DispatchableParam.h"
#include "app/DoubleDispatcher.h"
#include "app/Signals.h"

#include <utility>

namespace bridge_detail {

//! Runs registration unless done is set. Sets done first, and clears it again
//! if registration throws, so the next call retries.
template <class Registration>
void registerOnce(bool& done, Registration&& registration)
{
    if (done)
        return;
    done = true;
    try {
        std::forward<Registration>(registration)();
    } catch (...) {
        done = false;
        throw;
    }
}

} // namespace bridge_detail

template <class Hook, class Accessor, class Owner>
class NodeHook : public DispatchableParam<Hook> {
public:
    using AccessorType = Accessor;
    using OwnerType = Owner;

    //! owner: borrowed, the node this hook is a member of.
    explicit NodeHook(Owner* owner)
        : owner_(owner)
    {
        registerAttach();
    }
    NodeHook(const NodeHook&) = delete;
    NodeHook& operator=(const NodeHook&) = delete;

    Owner* owner() const { return owner_; }

    //! Registers the bridge (AccessorType, Hook) once per process.
    static void registerAttach()
    {
        static bool registered = false;
        bridge_detail::registerOnce(registered, [] {
            DoubleDispatcher::instance().registerCallback<Accessor, Hook>(&NodeHook::attachBridge);
        });
    }

protected:
    ~NodeHook() = default;

    //! Connects slot to an accessor's signal until this hook or the accessor dies.
    template <class SignalType, class Slot>
    void connect(SignalType& signal, Slot&& slot)
    {
        connections_.add(signal.connect(std::forward<Slot>(slot)));
    }

    //! Connects a target_ signal to answer this hook.
    void connectTarget(Signal<DispatchableParamBase*()>& target)
    {
        connect(target, [this]() -> DispatchableParamBase* { return this; });
    }

    const ConnectionHolder& connections() const { return connections_; }

private:
    static void attachBridge(Accessor* accessor, Hook* hook) { hook->attach(*accessor); }

    Owner* const owner_;
    ConnectionHolder connections_;
};
