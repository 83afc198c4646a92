#pragma once

#include <cstddef>
#include <list>

class KernelValueCache;

//! The memory that a set of KernelValueCaches may keep between them. A cache
//! claims its share before it keeps values; when the share does not fit, the
//! caches used longest ago forget theirs first (they evaluate afresh on their
//! next use and keep values again). Borrows the caches: each leaves the budget
//! when it forgets its values or dies, so a budget outlives its caches. All
//! caches of one budget are used from one thread.
class KernelValueBudget {
public:
    //! The bound of the shared budget. The caches of a canvas of 1 000
    //! control points and 48 x 48 cells take 26 MiB: this keeps four such
    //! canvases fast to edit, or all 109 of a project of 60 points each.
    static constexpr std::size_t sharedBytes = std::size_t{128} << 20;

    //! A budget of at most bytes.
    explicit KernelValueBudget(std::size_t bytes) : bound_(bytes) {}
    KernelValueBudget(const KernelValueBudget&) = delete;
    KernelValueBudget& operator=(const KernelValueBudget&) = delete;
    ~KernelValueBudget();

    //! The budget of sharedBytes of every cache not given another (the
    //! program's main thread); never destroyed.
    static KernelValueBudget& shared();

    std::size_t bound() const { return bound_; }
    //! What the caches hold now, in bytes.
    std::size_t used() const { return used_; }

private:
    friend class KernelValueCache;
    struct Share {
        KernelValueCache* cache;
        std::size_t bytes;
    };
    //! Where a cache's share sits in the order of use.
    using Place = std::list<Share>::iterator;

    //! Gives the cache a share of bytes (in place of the one it held), the
    //! caches used longest ago forgetting their values until it fits; false,
    //! evicting no one, when bytes exceed the bound. May throw std::bad_alloc.
    bool claim(KernelValueCache& cache, std::size_t bytes);
    //! The cache's values were used: it goes last in the order of eviction.
    void touch(KernelValueCache& cache);
    //! The cache holds no share any more (nothing when it held none).
    void release(KernelValueCache& cache);

    std::size_t bound_;
    std::size_t used_ = 0;
    std::list<Share> order_; // used longest ago first
};
