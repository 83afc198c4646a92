#pragma once

// Input signals shared by name between the tool state machine (which fires
// them) and the canvas camera (which listens). The registry holds them weakly:
// a named signal lives while somebody holds its pointer.

#include "app/Signals.h"

#include <IEventReceiver.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>

//! Mouse input that no tool consumed.
using MouseInputSignal = Signal<void(const irr::SEvent::SMouseInput&)>;
//! Key input that no tool consumed.
using KeyInputSignal = Signal<void(const irr::SEvent::SKeyInput&)>;

class SignalManager {
public:
    //! Base of every registry entry.
    struct SignalAdaptorBase {
        virtual ~SignalAdaptorBase() = default;
    };
    //! One object that is both the registry entry and the signal.
    template <class S>
    struct SignalAdaptorHolder : SignalAdaptorBase, S {
    };

    //! The signal registered under the name, created when no live one exists;
    //! empty when a live signal of another type holds the name.
    template <class S>
    static std::shared_ptr<S> getSignal(const std::string& name)
    {
        return instance().lookUp<S>(name);
    }

    //! The key signal, always named "KEY_EVENT_TAG".
    template <class S>
    static std::shared_ptr<S> getSignal()
    {
        static_assert(std::is_same<S, KeyInputSignal>::value, "only the key signal has a fixed name");
        return instance().lookUp<S>("KEY_EVENT_TAG");
    }

private:
    static SignalManager& instance();

    template <class S>
    std::shared_ptr<S> lookUp(const std::string& name)
    {
        std::weak_ptr<SignalAdaptorBase>& entry = entries_[name];
        if (const std::shared_ptr<SignalAdaptorBase> live = entry.lock())
            return std::dynamic_pointer_cast<S>(live);
        const auto created = std::make_shared<SignalAdaptorHolder<S>>();
        entry = created;
        return created;
    }

    std::map<std::string, std::weak_ptr<SignalAdaptorBase>> entries_;
};
