#pragma once

// The one signal type of the program: main thread only (no locking), and a
// slot's answer reaches the emitter through LastValue, which yields the value
// type's default (false, 0, null, empty) when no slot is connected.

#include <boost/signals2/connection.hpp>
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal_type.hpp>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class T>
struct LastValue {
    using result_type = T;
    template <class It>
    T operator()(It first, It last) const
    {
        T value{};
        for (; first != last; ++first)
            value = *first;
        return value;
    }
};

template <>
struct LastValue<void> {
    using result_type = void;
    template <class It>
    void operator()(It first, It last) const
    {
        for (; first != last; ++first)
            *first;
    }
};

template <class Signature>
struct SignalOf;

template <class R, class... Args>
struct SignalOf<R(Args...)> {
    using type = typename boost::signals2::signal_type<
        R(Args...), boost::signals2::keywords::combiner_type<LastValue<R>>,
        boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type;
};

//! Signal<bool(int)>: a main-thread signal returning the last slot's answer.
template <class Signature>
using Signal = typename SignalOf<Signature>::type;

//! Connections that end when their holder dies (or on clear()). Adding drops
//! the ones whose other side has gone, so a long-lived holder that serves many
//! short-lived signals does not grow.
class ConnectionHolder {
public:
    void add(boost::signals2::connection connection)
    {
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [](const boost::signals2::scoped_connection& c) { return !c.connected(); }),
                           connections_.end());
        connections_.emplace_back(std::move(connection));
    }
    void clear() { connections_.clear(); }
    bool empty() const { return connections_.empty(); }
    //! Connections held, including any that ended since the last add().
    std::size_t size() const { return connections_.size(); }

private:
    std::vector<boost::signals2::scoped_connection> connections_;
};
