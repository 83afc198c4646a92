#pragma once

#include <boost/intrusive/list_hook.hpp>

#include <cstddef>
#include <string>

class SymbolRegistry;

//! One live symbol label's place in the registry (owned by the label). It is
//! in the registry's entry list from construction to destruction, numbered
//! by its position there; creating, destroying and renaming it fire
//! SymbolRegistry::entriesChanged_.
class SymbolEntry
    : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
public:
    //! Appends itself to the registry's entries (numbered after the last, fires
    //! entriesChanged_); the name is not added to the names.
    explicit SymbolEntry(const std::wstring& name);
    SymbolEntry(const std::wstring& name, SymbolRegistry& registry);
    SymbolEntry(const SymbolEntry&) = delete;
    SymbolEntry& operator=(const SymbolEntry&) = delete;
    //! Leaves the entries (the rest are renumbered by the next label() or new
    //! entry; fires entriesChanged_); nothing when the registry is gone.
    ~SymbolEntry();

    //! Renames the entry: fires entriesChanged_, then adds the name to the
    //! registry's names (namesChanged_ only when it is new and not empty).
    void setName(const std::wstring& name);

    const std::wstring& name() const { return name_; }
    //! The entry's position in the registry's entries, in decimal ("0", "1", ...).
    const std::wstring& label() const;

private:
    friend class SymbolRegistry;

    void setPosition(std::size_t position);

    SymbolRegistry* registry_; // borrowed; the registry unlinks every entry when it dies
    std::wstring name_;
    std::size_t position_ = 0;
    std::wstring label_;
};
