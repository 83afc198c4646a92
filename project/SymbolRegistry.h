#pragma once

#include "app/Signals.h"
#include "project/SymbolEntry.h"

#include <boost/intrusive/list.hpp>

#include <cstddef>
#include <string>
#include <vector>

//! The project's symbol vocabulary (sorted by wide-character code, no
//! duplicates) and the live label entries in creation order. The registry
//! does not own the entries.
class SymbolRegistry {
public:
    //! Created on first use, destroyed at exit (then "Dead Reference Detected").
    static SymbolRegistry& instance();

    SymbolRegistry();
    SymbolRegistry(const SymbolRegistry&) = delete;
    SymbolRegistry& operator=(const SymbolRegistry&) = delete;
    //! Unlinks the entries still listed; they outlive it harmlessly.
    ~SymbolRegistry();

    //! Fires when an entry is added, removed or renamed.
    Signal<void()> entriesChanged_;
    //! Fires when addName adds a name, and on every addNames, sortUnique and prune.
    Signal<void()> namesChanged_;

    //! Adds the name in sorted place; an empty or known name, or one holding a
    //! line break (CR or LF) or longer than maxSymbolNameLength (both logged
    //! on "RES"), changes nothing and fires nothing.
    void addName(const std::wstring& name);
    //! Adds every name addName would take, then sorts once: namesChanged_
    //! fires once, whatever the count (a list of many names loads in linear
    //! time and refreshes its listeners once).
    void addNames(const std::vector<std::wstring>& names);
    //! Sorts the names and removes duplicates; always fires namesChanged_.
    void sortUnique();
    //! Keeps only the names some live entry uses; always fires namesChanged_.
    //! A name an entry uses but the list lacks is not added back.
    void prune();
    //! Sets each entry's label to its position: "0", "1", ...
    void renumberEntries();
    //! Puts back a vocabulary taken earlier from names() (undoing additions
    //! whose users are gone); fires namesChanged_ when it differs.
    void restoreNames(const std::vector<std::wstring>& names);

    //! The vocabulary, sorted and unique.
    const std::vector<std::wstring>& names() const { return names_; }
    //! The live entries' names in creation order.
    std::vector<std::wstring> entryNames() const;
    std::size_t entryCount() const { return entries_.size(); }

private:
    friend class SymbolEntry;

    boost::intrusive::list<SymbolEntry, boost::intrusive::constant_time_size<false>> entries_;
    std::vector<std::wstring> names_;
    //! An entry left since the entries were last numbered.
    bool numbersStale_ = false;
};
