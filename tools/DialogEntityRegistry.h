#pragma once

#include <memory>

class DispatchableParamBase;

//! Property dialogs by edit-type name. Holds them weakly: the main window
//! builder owns the dialogs, and a destroyed dialog is no longer found.
class DialogEntityRegistry {
public:
    //! Stores entity under name, replacing an earlier entry of that name.
    virtual void registerEntity(const wchar_t* name, const std::shared_ptr<DispatchableParamBase>& entity) = 0;
    //! The live entity stored under name; empty when none was stored or it has died.
    virtual std::shared_ptr<DispatchableParamBase> findEntity(const wchar_t* name) = 0;
    virtual ~DialogEntityRegistry() = default;

    //! The registry, created on first use, destroyed at exit (then "Dead Reference Detected").
    static DialogEntityRegistry& makeInstance();
};
