/*
 * Keeps the vocabulary names_ sorted and unique, and the intrusive list of live SymbolEntry
 * objects in creation order. A single name goes in by binary search at its sorted place. A batch
 * is appended, then sorted and deduplicated once, so each path fires namesChanged_ at most once
 * per call. Entry labels are rebuilt by renumberEntries, which SymbolEntry calls lazily whenever
 * numbersStale_ is set.
 */
#include "project/SymbolRegistry.h"

#include "app/LogChannel.h"
#include "platform/Singleton.h"
#include "project/SymbolName.h"

#include <algorithm>

SymbolRegistry& SymbolRegistry::instance() { return platform::Singleton<SymbolRegistry>::Instance(); }

SymbolRegistry::SymbolRegistry() = default;

SymbolRegistry::~SymbolRegistry() = default; // the list's clear leaves each auto-unlink hook unlinked

namespace {

// Shared filter for addName and addNames, so both paths refuse the same names; an empty name is
// dropped without a log line.
bool acceptable(const std::wstring& name)
{
    if (name.empty())
        return false;
    if (name.find_first_of(L"\r\n") != std::wstring::npos) {
        // A list file holds one name per line: this one would read back as others.
        VELMO_LOG("RES", "SymbolRegistry::addName: a name with a line break is refused");
        return false;
    }
    if (symbolNameTooLong(name)) {
        VELMO_LOG("RES", "SymbolRegistry::addName: " << symbolNameTooLongText(name) << " and is refused");
        return false;
    }
    return true;
}

} // namespace

void SymbolRegistry::addName(const std::wstring& name)
{
    if (!acceptable(name))
        return;
    // names_ is kept sorted, so lower_bound finds both the insertion point and any equal name;
    // inserting there needs no re-sort. Example: names {a, c} and name b leave at on c, and b goes
    // in before it.
    const auto at = std::lower_bound(names_.begin(), names_.end(), name);
    if (at != names_.end() && *at == name)
        return;
    names_.insert(at, name);
    namesChanged_();
}

void SymbolRegistry::addNames(const std::vector<std::wstring>& names)
{
    // Duplicates, whether of known names or within the batch, are appended here and removed by
    // sortUnique, which fires even when nothing was accepted.
    for (const std::wstring& name : names)
        if (acceptable(name))
            names_.push_back(name);
    sortUnique();
}

void SymbolRegistry::sortUnique()
{
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    namesChanged_();
}

void SymbolRegistry::prune()
{
    std::vector<std::wstring> used;
    // A name is kept only if names_ already holds it; binary_search relies on names_ being sorted.
    // Entries sharing a name push it more than once, hence the sort and unique below.
    for (const SymbolEntry& entry : entries_)
        if (std::binary_search(names_.begin(), names_.end(), entry.name()))
            used.push_back(entry.name());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    names_ = std::move(used);
    namesChanged_();
}

void SymbolRegistry::restoreNames(const std::vector<std::wstring>& names)
{
    // Returning early means an undo that changes nothing fires no namesChanged_.
    if (names == names_)
        return;
    names_ = names;
    namesChanged_();
}

void SymbolRegistry::renumberEntries()
{
    // Positions follow list order, with departed entries closed up: entries labelled 0, 1, 2 that
    // lose 1 become 0, 1.
    std::size_t position = 0;
    for (SymbolEntry& entry : entries_)
        entry.setPosition(position++);
    numbersStale_ = false;
}

std::vector<std::wstring> SymbolRegistry::entryNames() const
{
    std::vector<std::wstring> names;
    for (const SymbolEntry& entry : entries_)
        names.push_back(entry.name());
    return names;
}
