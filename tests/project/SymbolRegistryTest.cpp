/*
 * Tests SymbolRegistry's two lists: the sorted vocabulary of names filled through addName,
 * addNames, sortUnique and prune, and the live SymbolEntry objects, each labelled by its position
 * among the entries still alive, in creation order. A SignalLog connected to entriesChanged_ and
 * namesChanged_ counts each signal and records their sequence. That lets each test check both the
 * resulting lists and exactly which notifications a call costs. A last test lets an entry outlive
 * the registry it was built with.
 */
#include "project/SymbolEntry.h"
#include "project/SymbolName.h"
#include "project/SymbolRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;

//! Counts the registry's signals and records their order.
struct SignalLog {
    explicit SignalLog(SymbolRegistry& registry)
    {
        // Scoped connections disconnect when the log is destroyed, and they are destroyed before
        // the counters, so the lambdas capturing this never run on a gone log.
        entries_ = registry.entriesChanged_.connect([this] { ++entries; order += "E"; });
        names_ = registry.namesChanged_.connect([this] { ++names; order += "N"; });
    }
    int entries = 0;
    int names = 0;
    std::string order;
    boost::signals2::scoped_connection entries_;
    boost::signals2::scoped_connection names_;
};

} // namespace

TEST(SymbolRegistryTest, AddNameKeepsNamesSortedAndFiresOnlyForNewOnes)
{
    SymbolRegistry registry;
    SignalLog log(registry);
    // Order is by character code, so uppercase B sorts before a, and a before "a ". The second b
    // and the empty name add nothing and fire nothing, which leaves 4 notifications for 4 new
    // names.
    for (const wchar_t* name : {L"b", L"a", L"b", L"", L"B", L"a "})
        registry.addName(name);
    EXPECT_EQ(registry.names(), (Names{L"B", L"a", L"a ", L"b"}));
    EXPECT_EQ(log.names, 4);
    EXPECT_EQ(log.entries, 0);

    // sortUnique notifies even when the list is already sorted and unique, taking the count from 4
    // to 5.
    registry.sortUnique();
    EXPECT_EQ(log.names, 5);
}

TEST(SymbolRegistryTest, NamesWithLineBreaksOrOverTheBoundAreRefused)
{
    // A line feed or carriage return anywhere refuses the name, and so does a length one past
    // maxSymbolNameLength.
    const std::wstring refused[] = {L"a\nb", L"a\r", L"\n", L"x\r\ny",
                                    std::wstring(maxSymbolNameLength + 1, L'x')};
    for (const std::wstring& name : refused) {
        SymbolRegistry registry;
        SignalLog log(registry);
        registry.addName(name);
        EXPECT_EQ(registry.names(), Names{}) << "name of " << name.size() << " characters";
        EXPECT_EQ(log.names, 0);
        // addNames drops only the refused member and still notifies once for the kept one.
        registry.addNames({name, L"kept"});
        EXPECT_EQ(registry.names(), Names{L"kept"}) << "name of " << name.size() << " characters";
        EXPECT_EQ(log.names, 1);
    }
}

TEST(SymbolRegistryTest, ManyEntriesStayNumberedWhereverOneLeaves)
{
    SymbolRegistry registry;
    std::vector<std::unique_ptr<SymbolEntry>> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(std::make_unique<SymbolEntry>(L"e" + std::to_wstring(i), registry));
    // Removing from the front, then two middle slots, and appending each time checks that every
    // label becomes its index among the survivors in creation order.
    for (const std::size_t gone : {std::size_t(0), std::size_t(2), std::size_t(3)}) {
        entries.erase(entries.begin() + std::ptrdiff_t(gone));
        entries.push_back(std::make_unique<SymbolEntry>(L"new", registry));
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i]->label(), std::to_wstring(i)) << "entry " << i << " after removing " << gone;
    }
}

TEST(SymbolRegistryTest, EntriesAreNumberedInCreationOrder)
{
    SymbolRegistry registry;
    SignalLog log(registry);
    auto first = std::make_unique<SymbolEntry>(L"p", registry);
    auto middle = std::make_unique<SymbolEntry>(L"q", registry);
    auto last = std::make_unique<SymbolEntry>(L"r", registry);
    EXPECT_EQ(first->label(), L"0");
    EXPECT_EQ(middle->label(), L"1");
    EXPECT_EQ(last->label(), L"2");
    EXPECT_TRUE(registry.names().empty()) << "a new entry's name is not a vocabulary name";

    middle.reset();
    EXPECT_EQ(first->label(), L"0");
    EXPECT_EQ(last->label(), L"1");
    EXPECT_EQ(registry.entryNames(), (Names{L"p", L"r"}));
    // Three constructions plus one destruction give 4 entry notifications and none for names.
    EXPECT_EQ(log.entries, 4);
    EXPECT_EQ(log.names, 0);
}

TEST(SymbolRegistryTest, RenamingAnEntryAddsANewName)
{
    SymbolRegistry registry;
    // Built before the log connects, so its construction is not counted.
    SymbolEntry entry(L"", registry);
    SignalLog log(registry);
    // Traced: x gives E then N, the repeated x gives E alone, and the empty name gives E alone, so
    // x stays the only vocabulary name.
    entry.setName(L"x");
    entry.setName(L"x");
    entry.setName(L"");
    EXPECT_EQ(entry.name(), L"");
    EXPECT_EQ(registry.names(), (Names{L"x"}));
    EXPECT_EQ(log.order, "ENEE") << "entries first, then a name only when it is new and not empty";
}

TEST(SymbolRegistryTest, PruneKeepsOnlyNamesInUse)
{
    SymbolRegistry registry;
    for (const wchar_t* name : {L"a", L"b", L"c"})
        registry.addName(name);
    SymbolEntry c1(L"c", registry);
    SymbolEntry x(L"x", registry);
    SymbolEntry c2(L"c", registry);
    // Connected after the entries exist, so only prune's own notification is counted.
    SignalLog log(registry);
    // a and b go because no entry uses them; x is in use but never was a vocabulary name, so prune
    // does not add it.
    registry.prune();
    EXPECT_EQ(registry.names(), (Names{L"c"}));
    EXPECT_EQ(log.names, 1);
}

TEST(SymbolRegistryTest, EntryMayOutliveItsRegistry)
{
    auto registry = std::make_unique<SymbolRegistry>();
    SymbolEntry entry(L"a", *registry);
    registry.reset();
    entry.setName(L"b"); // no registry to tell
    EXPECT_EQ(entry.name(), L"b");
}
