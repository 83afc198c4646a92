/*
 * A map-backed registry: names are copied into std::wstring keys and entries are held by weak_ptr,
 * so storing never extends a dialog's life.
 */
#pragma once

#include "tools/DialogEntityRegistry.h"

#include <map>
#include <string>

class DialogEntityRegistryImpl : public DialogEntityRegistry {
public:
    void registerEntity(const wchar_t* name, const std::shared_ptr<DispatchableParamBase>& entity) override;
    std::shared_ptr<DispatchableParamBase> findEntity(const wchar_t* name) override;

private:
    std::map<std::wstring, std::weak_ptr<DispatchableParamBase>> entities_;
};
