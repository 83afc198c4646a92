#include "project/SymbolEntry.h"

#include "project/SymbolRegistry.h"

SymbolEntry::SymbolEntry(const std::wstring& name) : SymbolEntry(name, SymbolRegistry::instance()) {}

SymbolEntry::SymbolEntry(const std::wstring& name, SymbolRegistry& registry) : registry_(&registry), name_(name)
{
    // Numbered entries: the new last one follows the old last one, with no
    // walk over the list per label made.
    if (registry_->numbersStale_)
        registry_->renumberEntries();
    auto& entries = registry_->entries_;
    setPosition(entries.empty() ? 0 : entries.back().position_ + 1);
    entries.push_back(*this);
    registry_->entriesChanged_();
}

SymbolEntry::~SymbolEntry()
{
    if (!is_linked())
        return;
    unlink();
    // Renumbered when a label is next read: a canvas dropping all its
    // labels does not renumber the rest once per label.
    registry_->numbersStale_ = true;
    registry_->entriesChanged_();
}

const std::wstring& SymbolEntry::label() const
{
    if (is_linked() && registry_->numbersStale_)
        registry_->renumberEntries();
    return label_;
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
