/*
 * Tests a keyed property store whose per-key change signals fire only when a write changes the
 * stored value, compared in its text form. Looking up a signal never creates one, and a signal
 * belongs to its exact key, not to a parent path. Reads throw Boost property-tree errors for a
 * missing path or for text that is not a bool. The Write helpers let one table of cases mix bool
 * and string writes to a single key.
 */
#include "app/PropertyStore.h"

#include <boost/property_tree/exceptions.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One write: a bool, or a string when text is set.
struct Write {
    bool value;
    const wchar_t* text;
};

Write boolWrite(bool value) { return {value, nullptr}; }
Write textWrite(const wchar_t* text) { return {false, text}; }

// A null text picks the bool path, so textWrite(L"") still goes through setString.
void apply(PropertyStore& store, const std::wstring& key, const Write& write)
{
    if (write.text)
        store.setString(key, write.text);
    else
        store.setBool(key, write.value);
}

} // namespace

TEST(PropertyStore, ChangeSignalFiresOnlyOnChange)
{
    struct Case {
        const char* name;
        std::vector<Write> before; // written before the signal exists
        std::vector<Write> writes;
        int signals;
    };
    // Values are compared as stored text: setBool(true) over the text "true" counts as no change,
    // and in the last case the text "false" equals what setBool(false) stored, so only "0"
    // signals, one in all.
    const Case cases[] = {
        {"first write to a key without a value", {}, {boolWrite(false)}, 1},
        {"the same bool twice", {}, {boolWrite(true), boolWrite(true)}, 1},
        {"the value already there", {boolWrite(true)}, {boolWrite(true)}, 0},
        {"bool back and forth", {}, {boolWrite(true), boolWrite(false), boolWrite(true)}, 3},
        {"the same text twice, then other text", {}, {textWrite(L"a"), textWrite(L"a"), textWrite(L"b")}, 2},
        {"empty text over a missing key", {}, {textWrite(L"")}, 1},
        {"bool over text that is no bool", {textWrite(L"maybe")}, {boolWrite(true)}, 1},
        {"bool over its own text form", {textWrite(L"true")}, {boolWrite(true)}, 0},
        {"text over a bool's text form", {boolWrite(false)}, {textWrite(L"false"), textWrite(L"0")}, 1},
    };
    // Each case gets a fresh store; the before writes run while no signal exists, so only writes
    // made after connect are counted.
    for (const Case& c : cases) {
        PropertyStore store;
        const std::wstring key = L"visibility.grid";
        for (const Write& write : c.before)
            apply(store, key, write);
        int signals = 0;
        store.connect(key, [&](const std::wstring&) { ++signals; });
        for (const Write& write : c.writes)
            apply(store, key, write);
        EXPECT_EQ(signals, c.signals) << c.name;
    }
}

TEST(PropertyStore, SlotGetsTheKeyAndReadsTheNewValue)
{
    PropertyStore store;
    std::vector<std::wstring> keys;
    bool seen = false;
    // getBool inside the slot already reads true, so the slot runs after the new value is stored.
    store.connect(L"visibility.mesh", [&](const std::wstring& key) {
        keys.push_back(key);
        seen = store.getBool(key);
    });
    store.setBool(L"visibility.mesh", true);
    EXPECT_EQ(keys, std::vector<std::wstring>{L"visibility.mesh"});
    EXPECT_TRUE(seen);
}

TEST(PropertyStore, SignalsBelongToWholeKeys)
{
    PropertyStore store;
    int parent = 0;
    // A slot on "visibility" hears nothing from a write to its child "visibility.grid", and
    // setString on a key nobody listens to creates no signal for it.
    store.connect(L"visibility", [&](const std::wstring&) { ++parent; });
    store.setBool(L"visibility.grid", true);
    store.setString(L"project.path", L"/tmp/a.vlm");
    EXPECT_EQ(parent, 0);
    EXPECT_FALSE(store.findChangeSignal(L"project.path"));
    EXPECT_EQ(store.getString(L"project.path"), L"/tmp/a.vlm");
    EXPECT_TRUE(store.getBool(L"visibility.grid"));
}

TEST(PropertyStore, FindingASignalNeverCreatesOne)
{
    PropertyStore store;
    EXPECT_FALSE(store.findChangeSignal(L"visibility.grid"));
    // changeSignal creates the signal on its first call and hands back that same pointer
    // afterwards, while findChangeSignal only returns one that already exists.
    const PropertyStore::ChangeSignalPtr created = store.changeSignal(L"visibility.grid");
    ASSERT_TRUE(created);
    EXPECT_EQ(store.findChangeSignal(L"visibility.grid"), created);
    EXPECT_EQ(store.changeSignal(L"visibility.grid"), created);
}

TEST(PropertyStore, ReadErrors)
{
    PropertyStore store;
    store.setString(L"app.path", L"/opt/velmo");
    store.setString(L"visibility.grid", L"maybe");
    store.setBool(L"visibility.mesh", false);

    EXPECT_THROW(store.getString(L"project.path"), boost::property_tree::ptree_bad_path);
    // A path that runs through a key holding a value, as "app.path.more" does, counts as a bad
    // path, not as bad data.
    EXPECT_THROW(store.getString(L"app.path.more"), boost::property_tree::ptree_bad_path);
    EXPECT_THROW(store.getBool(L"visibility.missing"), boost::property_tree::ptree_bad_path);
    EXPECT_THROW(store.getBool(L"visibility.grid"), boost::property_tree::ptree_bad_data);
    // Text that is no bool, whether "maybe" or a file path, gives bad data, and a stored bool
    // reads back as the string "false".
    EXPECT_THROW(store.getBool(L"app.path"), boost::property_tree::ptree_bad_data);
    EXPECT_FALSE(store.getBool(L"visibility.mesh"));
    EXPECT_EQ(store.getString(L"visibility.mesh"), L"false");
}

TEST(PropertyStore, InstanceIsOneStore)
{
    // Every call to instance() returns the same object, so a value set through one call is read
    // back through another.
    PropertyStore::instance().setString(L"project.root", L"/srv/project");
    EXPECT_EQ(&PropertyStore::instance(), &PropertyStore::instance());
    EXPECT_EQ(PropertyStore::instance().getString(L"project.root"), L"/srv/project");
}
