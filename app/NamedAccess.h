#pragma once

#include <loki/AssocVector.h>

#include <memory>
#include <string>

class DispatchableParamBase;

//! A node's table from wide names ("origin_list", "move.gmarker") to its hooks,
//! kept sorted by name. The hooks are borrowed: members of the node (or, in a
//! canvas, of its child nodes) that live as long as the table.
class NamedAccess {
public:
    NamedAccess() = default;
    //! A copy has its own lifeline.
    NamedAccess(const NamedAccess& other)
        : table_(other.table_)
    {
    }
    NamedAccess& operator=(const NamedAccess& other)
    {
        table_ = other.table_;
        return *this;
    }

    //! Expires when this table (the node) dies: what outlives the node, such as
    //! a queued tool event, checks it before reaching the node's hooks.
    std::weak_ptr<const void> lifeline() const { return alive_; }

    using Table = Loki::AssocVector<std::wstring, DispatchableParamBase*>;

    //! The hook slot of a name, inserted empty (null) at its sorted place if new;
    //! nodes assign their hooks through it while they initialise.
    DispatchableParamBase*& operator[](const std::wstring& name) { return table_[name]; }

    //! The hook stored under exactly this name, or null (no prefix matching).
    DispatchableParamBase* find(const std::wstring& name) const;

    //! Writes the names, in table order, to the log channel "ACCESSOR".
    void dumpTags() const;

    //! Entries in name order.
    Table::const_iterator begin() const { return table_.begin(); }
    Table::const_iterator end() const { return table_.end(); }
    Table::size_type size() const { return table_.size(); }

private:
    Table table_;
    std::shared_ptr<const void> alive_ = std::make_shared<char>();
};
