/*
 * Looks up hooks by exact name and logs the table's names on "ACCESSOR".
 */
#include "app/NamedAccess.h"

#include "app/LogChannel.h"
#include "app/TextConversion.h"

DispatchableParamBase* NamedAccess::find(const std::wstring& name) const
{
    const Table::const_iterator entry = table_.lower_bound(name);
    // lower_bound gives the first entry not below name, so it matches only when name is also not
    // below it.
    if (entry != table_.end() && !(name < entry->first))
        return entry->second;
    return nullptr;
}

void NamedAccess::dumpTags() const
{
    VELMO_LOG("ACCESSOR", "NamedAccessor::dumpTags()... {");
    for (const Table::value_type& entry : table_)
        VELMO_LOG("ACCESSOR", "    \"" << wideToNarrow(entry.first) << '"');
    VELMO_LOG("ACCESSOR", "} ... NamedAccessor::dumpTags()");
}
