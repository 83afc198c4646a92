/*
 * Tests NamedAccess, a table from names to hooks: exact-name lookup, replacement when a name is
 * assigned again, and dumpTags writing the names through the Jotter's ACCESSOR channel. The dump
 * helper captures the Jotter's lines and counts the sequence numbers used, so the tests check both
 * the text and that a switched-off channel writes nothing.
 */
#include "app/NamedAccess.h"

#include "app/DispatchableParam.h"
#include "app/TextConversion.h"
#include "jotter/Jotter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A participant type with no behaviour, used only for hook addresses.
struct Hook : DispatchableParam<Hook> {};

qox::Jotter* jotter() { return qox::Jotter::Instance(); }

void setAccessorChannel(bool enabled)
{
    // registerChannel returns the channel's id, which is then switched on or off.
    jotter()->setChannelEnabled(static_cast<unsigned>(jotter()->registerChannel("ACCESSOR")), enabled);
}

// The captured lines of a dump, and the sequence numbers it used.
struct Dump {
    std::vector<std::wstring> lines;
    int sequencesUsed = 0;
};

Dump dump(const NamedAccess& table)
{
    jotter()->setCapturing(true);
    // An empty front line means no captured lines remain; earlier lines are dropped so that only
    // this dump's lines are collected.
    while (!jotter()->frontLine().empty())
        jotter()->popLine();
    const int before = jotter()->nextSequence();
    table.dumpTags();
    Dump result;
    // The minus one leaves out the number taken by the nextSequence call itself, so a dump that
    // writes nothing gives 0, as the switched-off case expects.
    result.sequencesUsed = jotter()->nextSequence() - before - 1;
    for (; !jotter()->frontLine().empty(); jotter()->popLine())
        result.lines.push_back(jotter()->frontLine());
    jotter()->setCapturing(false);
    return result;
}

// The message of a captured line: what follows the sequence number and channel.
std::wstring message(const std::wstring& line)
{
    const std::wstring prefix = L" ACCESSOR ";
    const std::size_t at = line.find(prefix);
    // A line without the channel prefix comes back in angle brackets, so a mismatch shows the
    // whole line.
    return at == std::wstring::npos ? L"<" + line + L">" : line.substr(at + prefix.size());
}

} // namespace

TEST(NamedAccess, FindMatchesWholeNamesOnly)
{
    Hook list;
    Hook rect;
    NamedAccess table;
    EXPECT_EQ(table.find(L"origin_list"), nullptr) << "empty table";
    table[L"origin_list"] = &list;
    table[L"canvas_rect"] = &rect;

    struct Case {
        const wchar_t* name;
        DispatchableParamBase* found;
    };
    // A prefix, an extension, the empty name and a different case all miss.
    const Case cases[] = {
        {L"origin_list", &list}, {L"canvas_rect", &rect}, {L"origin", nullptr},
        {L"origin_list_x", nullptr}, {L"", nullptr}, {L"Origin_list", nullptr},
        {L"zzz", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.find(c.name), c.found) << wideToNarrow(c.name);
}

TEST(NamedAccess, AssigningAnExistingNameReplacesItsHook)
{
    Hook first;
    Hook second;
    NamedAccess table;
    table[L"select.canvas"] = &first;
    table[L"prop.canvas"] = &first;
    table[L"select.canvas"] = &second;
    // Still two entries: the reassignment replaced the hook and added no name.
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.find(L"select.canvas"), &second);
    EXPECT_EQ(table.find(L"prop.canvas"), &first);
}

TEST(NamedAccess, DumpWritesNamesInCodeUnitOrder)
{
    Hook hook;
    NamedAccess table;
    // Inserted out of order; the dump must sort the names by wchar_t value, which puts
    // "canvas_rect" before "canvas_resolution" because 'c' is below 's'.
    for (const wchar_t* name : {L"move.edge", L"canvas_size", L"move.dest", L"canvas_rect", L"canvas_resolution"})
        table[name] = &hook;
    setAccessorChannel(true);
    const Dump written = dump(table);
    setAccessorChannel(false);

    const std::vector<std::wstring> expected = {
        L"NamedAccessor::dumpTags()... {",
        L"    \"canvas_rect\"",
        L"    \"canvas_resolution\"",
        L"    \"canvas_size\"",
        L"    \"move.dest\"",
        L"    \"move.edge\"",
        L"} ... NamedAccessor::dumpTags()",
    };
    ASSERT_EQ(written.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(message(written.lines[i]), expected[i]) << "line " << i;
    // Seven lines, with one sequence number each.
    EXPECT_EQ(written.sequencesUsed, 7) << "one sequence number per line";
}

TEST(NamedAccess, DumpOfEmptyTableAndSwitchedOffChannel)
{
    Hook hook;
    NamedAccess empty;
    NamedAccess filled;
    filled[L"origin_list"] = &hook;

    setAccessorChannel(true);
    const Dump ofEmpty = dump(empty);
    setAccessorChannel(false);
    ASSERT_EQ(ofEmpty.lines.size(), 2u);
    EXPECT_EQ(message(ofEmpty.lines[0]), L"NamedAccessor::dumpTags()... {");
    EXPECT_EQ(message(ofEmpty.lines[1]), L"} ... NamedAccessor::dumpTags()");

    const Dump switchedOff = dump(filled);
    // With the channel off, the dump writes no lines and uses no sequence numbers.
    EXPECT_TRUE(switchedOff.lines.empty());
    EXPECT_EQ(switchedOff.sequencesUsed, 0);
}
