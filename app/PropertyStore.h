#pragma once

#include <boost/property_tree/ptree.hpp>
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal_type.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

//! The settings: wide values under dotted keys ("app.path", "visibility.grid"),
//! in memory only, with an optional change signal per key that fires, with the
//! key, when a setter changes the value. Reach it with PropertyStore::instance().
class PropertyStore {
public:
    using ChangeSignal = boost::signals2::signal_type<
        void(const std::wstring&),
        boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type;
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
    //! Connects a slot to the key's change signal; the caller keeps the connection.
    boost::signals2::connection connect(const std::wstring& key,
                                        const std::function<void(const std::wstring&)>& slot);

private:
    using Tree = boost::property_tree::wptree;

    template <class T>
    void set(const std::wstring& key, const T& value);

    Tree tree_;
    std::map<std::wstring, ChangeSignalPtr> changeSignals_;
};
