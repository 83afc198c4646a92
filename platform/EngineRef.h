#pragma once

// RAII holder for the engine's reference-counted objects (grab/drop).

#include <IReferenceCounted.h>

#include <boost/intrusive_ptr.hpp>

namespace irr {
inline void intrusive_ptr_add_ref(const IReferenceCounted* p) { p->grab(); }
inline void intrusive_ptr_release(const IReferenceCounted* p) { p->drop(); }
} // namespace irr

namespace platform {

//! Holds one engine reference: EngineRef<T>(p) grabs, EngineRef<T>(p, false)
//! adopts the reference a create* call returned.
template <class T>
using EngineRef = boost::intrusive_ptr<T>;

} // namespace platform
