/*
 * Implements the dialog registry as one process-wide singleton of weak pointers keyed by copied
 * wide names.
 */
#include "tools/DialogEntityRegistryImpl.h"

#include "platform/Singleton.h"

DialogEntityRegistry& DialogEntityRegistry::makeInstance()
{
    return platform::Singleton<DialogEntityRegistryImpl>::Instance();
}

void DialogEntityRegistryImpl::registerEntity(const wchar_t* name, const std::shared_ptr<DispatchableParamBase>& entity)
{
    if (name)
        entities_[name] = entity;
}

std::shared_ptr<DispatchableParamBase> DialogEntityRegistryImpl::findEntity(const wchar_t* name)
{
    if (!name)
        return nullptr;
    const auto found = entities_.find(name);
    // lock() yields empty once every owner has released the dialog; the dead entry stays in the
    // map.
    return found == entities_.end() ? nullptr : found->second.lock();
}
