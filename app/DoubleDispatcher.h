#pragma once

// Connects an accessor to a hook by the pair of their dynamic types. A bridge
// registered for (Accessor, Hook) runs once each time an Accessor is built on a
// Hook, and connects the accessor's signals to the hook's owner.
//
// Registering: node hooks use NodeHook (app/NodeHook.h); other participants
// register from a static initialiser with StaticBridge below.

#include "app/DispatchableParam.h"
#include "app/Signals.h"

#include <boost/multi_array.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

class DoubleDispatcher {
public:
    //! Rows and columns of the bridge table; type ids from here on get no bridge.
    static constexpr int maxTypes = 128;

    class CallbackBridgeBase {
    public:
        //! Casts both to the pair's types and runs the registered callback once.
        virtual void invoke(DispatchableParamBase* accessor, DispatchableParamBase* hook) = 0;
        virtual ~CallbackBridgeBase() = default;
    };

    //! The bridge of one pair: a signal holding the one callback given at registration.
    template <class Accessor, class Hook>
    class CallbackBridge : public CallbackBridgeBase, public Signal<void(Accessor*, Hook*)> {
    public:
        template <class Callback>
        explicit CallbackBridge(Callback&& callback)
        {
            this->connect(std::forward<Callback>(callback));
        }

        void invoke(DispatchableParamBase* accessor, DispatchableParamBase* hook) override
        {
            // The cell guarantees the dynamic types; the cast also moves the address
            // to the start of a hook whose participant base is not its first base.
            (*this)(static_cast<Accessor*>(accessor), static_cast<Hook*>(hook));
        }
    };

    //! The process-wide dispatcher, created on first use (platform::Singleton);
    //! throws std::logic_error("Dead Reference Detected") after its exit-time destruction.
    static DoubleDispatcher& instance();

    DoubleDispatcher();
    DoubleDispatcher(const DoubleDispatcher&) = delete;
    DoubleDispatcher& operator=(const DoubleDispatcher&) = delete;

    //! The id of type T: 0, 1, 2, ... in order of first request, stable afterwards.
    template <class T>
    int typeId()
    {
        return typeId(std::type_index(typeid(T)));
    }
    int typeId(const std::type_index& type);

    //! Stores a bridge running callback(Accessor*, Hook*) for the pair, replacing
    //! any earlier one. Takes the hook's id before the accessor's.
    template <class Accessor, class Hook, class Callback>
    void registerCallback(Callback&& callback)
    {
        static_assert(std::is_base_of<DispatchableParam<Accessor>, Accessor>::value &&
                          std::is_base_of<DispatchableParam<Hook>, Hook>::value,
                      "both sides of a pair are participants of their own type");
        std::shared_ptr<CallbackBridgeBase> bridge =
            std::make_shared<CallbackBridge<Accessor, Hook>>(std::forward<Callback>(callback));
        const int hook = typeId<Hook>();
        const int accessor = typeId<Accessor>();
        storeBridge(accessor, hook, std::move(bridge));
    }

    //! Puts a bridge into cell [accessor id][hook id], releasing the one there.
    //! An id outside the table is refused with a message on standard error.
    void storeBridge(int row, int column, std::shared_ptr<CallbackBridgeBase> bridge);

    //! Runs the bridge of the pair's cell. False, and nothing connected, for a null
    //! participant, an id outside the table or a pair without a bridge.
    bool dispatch(DispatchableParamBase* accessor, DispatchableParamBase* hook);

    //! The number of filled cells.
    std::size_t bridgeCount() const { return bridgeCount_; }

private:
    static bool inTable(int id) { return id >= 0 && id < maxTypes; }

    int nextTypeId_ = 0;
    boost::multi_array<std::shared_ptr<CallbackBridgeBase>, 2> bridges_;
    std::map<std::type_index, int> typeIds_;
    std::size_t bridgeCount_ = 0;
};

//! Registers the bridge of one pair while static objects are built, before main:
//!   const StaticBridge<PropertyToolDialogProxy, CanvasPropertyDialog>
//!       registerCanvasDialogBridge(&bindCanvasPropertyDialog);
//! The callback adds each connection it makes to a ConnectionHolder of the hook,
//! so they end when either side dies. Define the registration in a source file
//! of an OBJECT library or of the program, never of a static archive, or the
//! linker may drop it.
template <class Accessor, class Hook>
class StaticBridge {
public:
    explicit StaticBridge(void (*callback)(Accessor*, Hook*))
    {
        DoubleDispatcher::instance().registerCallback<Accessor, Hook>(callback);
    }
};
