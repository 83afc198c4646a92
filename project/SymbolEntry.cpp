#include "project/SymbolEntry.h"

#include "project/SymbolRegistry.h"

SymbolEntry::SymbolEntry(const std::wstring& name) : SymbolEntry(name, SymbolRegistry::instance()) {}

SymbolEntry::SymbolEntry(const std::wstring& name, SymbolRegistry& registry) : registry_(&registry), name_(name)
{
    // The entries are always numbered, so the new last one follows the old
    // last one: no walk over the list per label made.
    auto& entries = registry_->entries_;
    position_ = entries.empty() ? 0 : entries.back().position_ + 1;
    label_ = std::to_wstring(position_);
    entries.push_back(*this);
    registry_->entriesChanged_();
}

SymbolEntry::~SymbolEntry()
{
    if (!is_linked())
        return;
    auto& entries = registry_->entries_;
    auto next = entries.erase(entries.iterator_to(*this));
    // Only the entries after this one move up.
    for (std::size_t position = position_; next != entries.end(); ++next, ++position)
        next->setPosition(position);
    registry_->entriesChanged_();
}

void SymbolEntry::setPosition(std::size_t position)
{
    position_ = position;
    label_ = std::to_wstring(position);
}

void SymbolEntry::setName(const std::wstring& name)
{
    name_ = name;
    if (!is_linked())
        return;
    registry_->entriesChanged_();
    registry_->addName(name_);
}
