#pragma once

#include "app/Signals.h"

#include <boost/property_tree/ptree.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

//! The settings: wide values under dotted keys ("app.path", "visibility.grid"),
//! in memory only, with an optional change signal per key that fires, with the
//! key, when a setter changes the value. Reach it with PropertyStore::instance().
class PropertyStore {
public:
    //! Fired with the key (not the value) after a setter changed the value.
    using ChangeSignal = Signal<void(const std::wstring&)>;
    using ChangeSignalPtr = std::shared_ptr<ChangeSignal>;

    static PropertyStore& instance();

    //! Throws boost::property_tree::ptree_bad_path for a missing key.
    std::wstring getString(const std::wstring& key) const;
    //! Throws ptree_bad_path for a missing key, ptree_bad_data for a non-bool.
    bool getBool(const std::wstring& key) const;
    void setString(const std::wstring& key, const std::wstring& value);
    void setBool(const std::wstring& key, bool value);

    //! The key's change signal, or empty; never creates one.
    ChangeSignalPtr findChangeSignal(const std::wstring& key) const;
    //! The key's change signal, created on first request.
    ChangeSignalPtr changeSignal(const std::wstring& key);
    //! Connects a slot to the key's change signal. The connection lasts as long
    //! as the signal unless ended through the returned handle (ConnectionHolder).
    boost::signals2::connection connect(const std::wstring& key,
                                        const std::function<void(const std::wstring&)>& slot);

private:
    using Tree = boost::property_tree::wptree;

    template <class T>
    void set(const std::wstring& key, const T& value);

    Tree tree_;
    std::map<std::wstring, ChangeSignalPtr> changeSignals_;
};
