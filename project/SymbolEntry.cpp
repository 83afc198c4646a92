#include "project/SymbolEntry.h"

#include "project/SymbolRegistry.h"

SymbolEntry::SymbolEntry(const std::wstring& name) : SymbolEntry(name, SymbolRegistry::instance()) {}

SymbolEntry::SymbolEntry(const std::wstring& name, SymbolRegistry& registry) : registry_(&registry), name_(name)
{
    registry_->entries_.push_back(*this);
    registry_->renumberEntries();
    registry_->entriesChanged_();
}

SymbolEntry::~SymbolEntry()
{
    if (!is_linked())
        return;
    unlink();
    registry_->renumberEntries();
    registry_->entriesChanged_();
}

void SymbolEntry::setName(const std::wstring& name)
{
    name_ = name;
    if (!is_linked())
        return;
    registry_->entriesChanged_();
    registry_->addName(name_);
}
