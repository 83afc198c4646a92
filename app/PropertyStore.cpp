/*
 * Keeps the settings in a wide property tree with an optional change signal per key. set always
 * writes, but compares against the stored value only when the key already has a signal; connect
 * creates that signal, so later writes that alter the value notify its slots.
 */
#include "app/PropertyStore.h"

#include "platform/Singleton.h"

PropertyStore& PropertyStore::instance() { return platform::Singleton<PropertyStore>::Instance(); }

namespace {

boost::property_tree::wpath keyPath(const std::wstring& key) { return boost::property_tree::wpath(key, L'.'); }

} // namespace

std::wstring PropertyStore::getString(const std::wstring& key) const
{
    return tree_.get<std::wstring>(keyPath(key));
}

bool PropertyStore::getBool(const std::wstring& key) const
{
    return tree_.get<bool>(keyPath(key));
}

template <class T>
void PropertyStore::set(const std::wstring& key, const T& value)
{
    const ChangeSignalPtr signal = findChangeSignal(key);
    bool changed = false;
    if (signal) {
        try {
            // Any ptree_error counts as a change, whether the key is missing or its stored text
            // will not convert to T, so the first write to a watched key fires.
            changed = tree_.get<T>(keyPath(key)) != value;
        } catch (const boost::property_tree::ptree_error&) {
            changed = true;
        }
    }
    tree_.put(keyPath(key), value);
    // The signal fires only after put, so slots that read the key back see the new value.
    if (changed)
        (*signal)(key);
}

void PropertyStore::setString(const std::wstring& key, const std::wstring& value) { set(key, value); }

void PropertyStore::setBool(const std::wstring& key, bool value) { set(key, value); }

PropertyStore::ChangeSignalPtr PropertyStore::findChangeSignal(const std::wstring& key) const
{
    const auto found = changeSignals_.find(key);
    return found == changeSignals_.end() ? ChangeSignalPtr() : found->second;
}

PropertyStore::ChangeSignalPtr PropertyStore::changeSignal(const std::wstring& key)
{
    ChangeSignalPtr& signal = changeSignals_[key];
    if (!signal)
        signal = std::make_shared<ChangeSignal>();
    return signal;
}

boost::signals2::connection PropertyStore::connect(
    const std::wstring& key, const std::function<void(const std::wstring&)>& slot)
{
    return changeSignal(key)->connect(slot);
}
