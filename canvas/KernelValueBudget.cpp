/*
 * Tracks cache shares in least-recently-used order with a running byte total: claim evicts from
 * the front until a share fits, touch moves a share to the back, and release removes it.
 */
#include "canvas/KernelValueBudget.h"

#include "canvas/KernelValueCache.h"

#include <cassert>
#include <iterator>

KernelValueBudget::~KernelValueBudget() { assert(order_.empty()); }

KernelValueBudget& KernelValueBudget::shared()
{
    // Never destroyed: caches of objects that die after static destruction began may still leave it.
    static KernelValueBudget* const budget = new KernelValueBudget(sharedBytes);
    return *budget;
}

bool KernelValueBudget::claim(KernelValueCache& cache, std::size_t bytes)
{
    // Dropping the old share first means a cache that claims again never evicts others to pay for
    // its own former bytes.
    release(cache);
    if (bytes > bound_)
        return false;
    while (used_ + bytes > bound_) {
        assert(!order_.empty());
        // clear releases this front share, shrinking used_ and the list, so the loop advances.
        order_.front().cache->clear();
    }
    order_.push_back({&cache, bytes});
    cache.place_ = std::prev(order_.end());
    cache.claimed_ = true;
    used_ += bytes;
    return true;
}

void KernelValueBudget::touch(KernelValueCache& cache)
{
    if (cache.claimed_)
        order_.splice(order_.end(), order_, cache.place_);
}

void KernelValueBudget::release(KernelValueCache& cache)
{
    if (!cache.claimed_)
        return;
    used_ -= cache.place_->bytes;
    order_.erase(cache.place_);
    cache.claimed_ = false;
}
