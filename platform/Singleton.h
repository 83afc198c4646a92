#pragma once

// The program's singleton convention: created with new on first use, destroyed
// by an exit-time function registered at creation; a use after destruction
// throws std::logic_error("Dead Reference Detected") (Loki's default lifetime).

#include <loki/Singleton.h>

namespace platform {

template <class T>
using Singleton = Loki::SingletonHolder<T, Loki::CreateUsingNew, Loki::DefaultLifetime,
                                        Loki::SingleThreaded>;

} // namespace platform
