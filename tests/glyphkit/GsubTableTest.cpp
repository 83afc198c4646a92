/*
 * Builds small GSUB tables byte by byte in memory and checks that GsubTable either refuses them or
 * loads them and answers substitute() as expected. Writer appends big-endian values and later
 * fills 16-bit offset slots with patchHere, once the position they point to is known. buildGsub
 * lays out the header, one script 'kana' with one language system 'JAN ' that enables every
 * feature, then the feature list and the lookup list with their subtables and coverages. The tests
 * run table-driven substitution cases, inspect the parsed records, truncate or corrupt a good
 * table, and build a table whose shared offsets would name millions of glyph ids.
 */
#include "glyphkit/GsubTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using glyphkit::GsubTable;

namespace {

// A small GSUB table built in memory: one script with one language system,
// the given features and lookups.
struct Coverage {
    // Format 2 writes the ranges; any other value, 3 included, writes the glyph list as format 1
    // does, which is how the tests build coverages of an unknown format.
    int format = 1;
    std::vector<std::uint16_t> glyphs;                  // format 1
    std::vector<std::array<std::uint16_t, 3>> ranges;   // format 2: start, end, start index
};

// Format 1 adds delta to each covered glyph; format 2 replaces the glyph at coverage index i with
// substitutes[i]. Any other format gets the format 2 body, but only its format number is wrong.
struct Subtable {
    int format = 1;
    Coverage coverage;
    // Written as its 16-bit two's complement, so -5 becomes 0xFFFB and the reader's sum wraps
    // modulo 65536.
    std::int16_t delta = 0;                   // format 1
    std::vector<std::uint16_t> substitutes;   // format 2
};

// Type 1 is single substitution, the only type whose subtables the reader parses; other types
// still get a lookup record.
struct Lookup {
    std::uint16_t type = 1;
    std::vector<Subtable> subtables;
};

struct Feature {
    std::string tag;
    std::vector<std::uint16_t> lookups;
};

// Bytes go out high byte first, as OpenType tables store them.
class Writer {
public:
    std::size_t size() const { return bytes.size(); }
    // Takes 32 bits so callers can pass sizes without casts, but only the low 16 bits are kept.
    void u16(std::uint32_t v)
    {
        bytes.push_back(std::uint8_t(v >> 8));
        bytes.push_back(std::uint8_t(v));
    }
    void u32(std::uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    // Writes the characters with no length or terminator, so a tag must be exactly four characters
    // to keep later offsets right.
    void tag(const std::string& t) { bytes.insert(bytes.end(), t.begin(), t.end()); }
    //! Writes the offset of here from base into the u16 at position.
    void patchHere(std::size_t position, std::size_t base)
    {
        // The offset is measured from the start of the parent table, not of the file: with base 10
        // and size 18 the slot gets 8. Only the low 16 bits of v are stored.
        const std::size_t v = size() - base;
        bytes[position] = std::uint8_t(v >> 8);
        bytes[position + 1] = std::uint8_t(v);
    }
    std::vector<std::uint8_t> bytes;
};

// A coverage starts with its format, then a count and either the glyph ids or the start, end and
// start-index triples.
void writeCoverage(Writer& w, const Coverage& c)
{
    w.u16(static_cast<std::uint32_t>(c.format));
    if (c.format == 2) {
        w.u16(static_cast<std::uint32_t>(c.ranges.size()));
        for (const auto& r : c.ranges) {
            w.u16(r[0]);
            w.u16(r[1]);
            w.u16(r[2]);
        }
    } else {
        w.u16(static_cast<std::uint32_t>(c.glyphs.size()));
        for (const auto g : c.glyphs)
            w.u16(g);
    }
}

// The header holds the version and three u16 offsets, at bytes 4, 6 and 8, to the script list,
// feature list and lookup list. They are written as zero and patched as each list starts.
std::vector<std::uint8_t> buildGsub(const std::vector<Feature>& features, const std::vector<Lookup>& lookups,
                                    std::uint32_t version = 0x00010000)
{
    Writer w;
    w.u32(version);
    w.u16(0);
    w.u16(0);
    w.u16(0);

    const std::size_t scriptList = w.size();
    // The script list begins right after the 10-byte header, so this writes 10 into the slot at
    // byte 4.
    w.patchHere(4, 0);
    w.u16(1);
    w.tag("kana");
    // The script offset is relative to the script list, and the script table follows this slot
    // directly.
    const std::size_t scriptOffset = w.size();
    w.u16(0);
    const std::size_t script = w.size();
    w.patchHere(scriptOffset, scriptList);
    w.u16(0); // no default language system
    w.u16(1);
    w.tag("JAN ");
    const std::size_t langSysOffset = w.size();
    w.u16(0);
    // Relative to the script table, whose first field was just written.
    w.patchHere(langSysOffset, script);
    w.u16(0);
    // 0xFFFF means no required feature; RecordsFollowTheTable reads it back.
    w.u16(0xFFFF);
    // Lists the indices 0 to n-1, so the one language system enables every feature given.
    w.u16(static_cast<std::uint32_t>(features.size()));
    for (std::size_t i = 0; i < features.size(); ++i)
        w.u16(static_cast<std::uint32_t>(i));

    const std::size_t featureList = w.size();
    w.patchHere(6, 0);
    w.u16(static_cast<std::uint32_t>(features.size()));
    std::vector<std::size_t> featureOffsets;
    // Two passes: all tag and offset records come first because their count fixes where the
    // feature tables can start; the second pass writes each table and patches its record.
    for (const Feature& f : features) {
        w.tag(f.tag);
        featureOffsets.push_back(w.size());
        w.u16(0);
    }
    for (std::size_t i = 0; i < features.size(); ++i) {
        w.patchHere(featureOffsets[i], featureList);
        // Feature params offset, left at zero.
        w.u16(0);
        w.u16(static_cast<std::uint32_t>(features[i].lookups.size()));
        for (const auto index : features[i].lookups)
            w.u16(index);
    }

    const std::size_t lookupList = w.size();
    w.patchHere(8, 0);
    w.u16(static_cast<std::uint32_t>(lookups.size()));
    std::vector<std::size_t> lookupOffsets;
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        lookupOffsets.push_back(w.size());
        w.u16(0);
    }
    for (std::size_t i = 0; i < lookups.size(); ++i) {
        const std::size_t lookup = w.size();
        // Lookup offsets are relative to the lookup list; subtable offsets below are relative to
        // each lookup table.
        w.patchHere(lookupOffsets[i], lookupList);
        w.u16(lookups[i].type);
        // Lookup flag, zero.
        w.u16(0);
        w.u16(static_cast<std::uint32_t>(lookups[i].subtables.size()));
        std::vector<std::size_t> subtableOffsets;
        for (std::size_t j = 0; j < lookups[i].subtables.size(); ++j) {
            subtableOffsets.push_back(w.size());
            w.u16(0);
        }
        for (std::size_t j = 0; j < lookups[i].subtables.size(); ++j) {
            const Subtable& s = lookups[i].subtables[j];
            const std::size_t subtable = w.size();
            w.patchHere(subtableOffsets[j], lookup);
            w.u16(static_cast<std::uint32_t>(s.format));
            const std::size_t coverageOffset = w.size();
            w.u16(0);
            // The coverage goes after the subtable body, so its offset, relative to the subtable
            // start, is only known once the body is written.
            if (s.format == 1) {
                w.u16(static_cast<std::uint16_t>(s.delta));
            } else {
                w.u16(static_cast<std::uint32_t>(s.substitutes.size()));
                for (const auto g : s.substitutes)
                    w.u16(g);
            }
            w.patchHere(coverageOffset, subtable);
            writeCoverage(w, s.coverage);
        }
    }
    return w.bytes;
}

Subtable deltaSubst(std::vector<std::uint16_t> glyphs, std::int16_t delta)
{
    Subtable s;
    s.format = 1;
    s.coverage.glyphs = std::move(glyphs);
    s.delta = delta;
    return s;
}

Subtable listSubst(Coverage coverage, std::vector<std::uint16_t> substitutes)
{
    Subtable s;
    s.format = 2;
    s.coverage = std::move(coverage);
    s.substitutes = std::move(substitutes);
    return s;
}

Coverage rangeCoverage(std::vector<std::array<std::uint16_t, 3>> ranges)
{
    Coverage c;
    c.format = 2;
    c.ranges = std::move(ranges);
    return c;
}

// Stands for substitute() returning false. It is a long so that -1 and every u16 substitute
// compare in one type.
constexpr long none = -1;

//! The table without its last `count` bytes.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> table, std::size_t count)
{
    // count must not exceed the size, or the size_t subtraction wraps.
    table.resize(table.size() - count);
    return table;
}

// For example, sequence(1000, 20) gives 1000 up to 1019.
std::vector<std::uint16_t> sequence(std::uint16_t first, std::uint16_t count)
{
    std::vector<std::uint16_t> v;
    for (std::uint16_t i = 0; i < count; ++i)
        v.push_back(std::uint16_t(first + i));
    return v;
}

bool load(GsubTable& table, const std::vector<std::uint8_t>& bytes)
{
    // An exactly sized heap copy, so a read past the end is caught.
    std::vector<std::uint8_t> copy(bytes);
    return table.load(copy.data(), copy.size());
}

} // namespace

TEST(GsubTable, Substitutions)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> table;
        bool loads;
        std::vector<std::pair<std::uint16_t, long>> glyphs; // glyph, substitute or none
    };
    // Traces: with vrt2 tried before vert, glyph 10 gets 10 + 200 = 210 and glyph 11, only in
    // vert, gets 111. The feature listing {1, 0} over one lookup skips index 1 and gives 10 + 1.
    // Delta 5 on 65533 wraps to 2. Range 30..39 starts at index 10, so glyph 35 takes
    // substitutes[15] = 1015. The cut of 2 bytes removes the glyph count of the last,
    // unknown-format coverage, yet the first subtable still maps 30 to 31.
    const Case cases[] = {
        {"version 1.1 is rejected",
         buildGsub({{"vert", {0}}}, {{1, {deltaSubst({10}, 5)}}}, 0x00010001), false, {{10, none}}},
        {"vrt2 before vert, vert for what vrt2 lacks",
         buildGsub({{"vert", {0}}, {"vrt2", {1}}},
                   {{1, {deltaSubst({10, 11}, 100)}}, {1, {deltaSubst({10}, 200)}}}),
         true, {{10, 210}, {11, 111}, {12, none}}},
        {"lookup index equal to the count is skipped",
         buildGsub({{"vert", {1, 0}}}, {{1, {deltaSubst({10}, 1)}}}), true, {{10, 11}}},
        {"lookups of other types are skipped",
         buildGsub({{"vert", {0, 1}}}, {{4, {deltaSubst({10}, 1)}}, {1, {deltaSubst({10}, 2)}}}), true,
         {{10, 12}}},
        {"features of other tags do nothing",
         buildGsub({{"liga", {0}}, {"vkna", {0}}}, {{1, {deltaSubst({10}, 1)}}}), true, {{10, none}}},
        {"format 1 delta -5 and a wrapping delta 5",
         buildGsub({{"vert", {0, 1}}}, {{1, {deltaSubst({100}, -5)}}, {1, {deltaSubst({65533}, 5)}}}), true,
         {{100, 95}, {65533, 2}, {99, none}}},
        {"format 2 over coverage format 2 ranges",
         buildGsub({{"vert", {0}}},
                   {{1, {listSubst(rangeCoverage({{10, 19, 0}, {30, 39, 10}}), sequence(1000, 20))}}}),
         true, {{10, 1000}, {19, 1009}, {35, 1015}, {25, none}, {40, none}}},
        {"format 2 shorter than its coverage leaves the tail alone",
         buildGsub({{"vert", {0}}}, {{1, {listSubst(Coverage{1, {10, 11, 12}, {}}, {50, 51})}}}), true,
         {{10, 50}, {11, 51}, {12, none}}},
        {"second subtable of a lookup",
         buildGsub({{"vert", {0}}}, {{1, {deltaSubst({10}, 1), deltaSubst({20}, 2)}}}), true,
         {{10, 11}, {20, 22}}},
        {"unknown subtable and coverage formats are not kept",
         buildGsub({{"vert", {0}}}, {{1, {Subtable{3, Coverage{1, {10}, {}}, 1, {}},
                                           Subtable{1, Coverage{3, {20}, {}}, 1, {}}, deltaSubst({30}, 1)}}}),
         true, {{10, none}, {20, none}, {30, 31}}},
        {"a coverage of unknown format that ends the table drops only its subtable",
         cut(buildGsub({{"vert", {0}}}, {{1, {deltaSubst({30}, 1), Subtable{1, Coverage{3, {}, {}}, 1, {}}}}}), 2),
         true, {{30, 31}}},
    };
    for (const Case& c : cases) {
        GsubTable table;
        // Loads c.table in place, without the exact-size copy that load() makes.
        EXPECT_EQ(table.load(c.table.data(), c.table.size()), c.loads) << c.name;
        for (const auto& [glyph, expected] : c.glyphs) {
            std::uint32_t out = 0;
            const bool found = table.substitute(glyph, out);
            // Folds found and out into one value, so a missing substitute and a wrong one both
            // show in the same comparison.
            EXPECT_EQ(found ? long(out) : none, expected) << c.name << ", glyph " << glyph;
        }
    }
}

TEST(GsubTable, RecordsFollowTheTable)
{
    GsubTable table;
    // The vrt2 feature lists lookups 0 and 1; lookup 1 has type 7, so its record is kept but its
    // subtable is not parsed.
    ASSERT_TRUE(load(table, buildGsub({{"vert", {0}}, {"vrt2", {0, 1}}},
                                      {{1, {deltaSubst({10}, 1)}}, {7, {deltaSubst({10}, 1)}}})));
    ASSERT_EQ(table.scripts().size(), 1u);
    EXPECT_EQ(table.scripts()[0].tag, glyphkit::gsubTag('k', 'a', 'n', 'a'));
    ASSERT_EQ(table.scripts()[0].langSys.size(), 1u);
    EXPECT_EQ(table.scripts()[0].langSys[0].requiredFeatureIndex, 0xFFFF);
    // Two, because buildGsub's language system lists every feature.
    EXPECT_EQ(table.scripts()[0].langSys[0].featureIndexCount, 2);
    ASSERT_EQ(table.features().size(), 2u);
    EXPECT_EQ(table.features()[1].lookupListIndices, (std::vector<std::uint16_t>{0, 1}));
    ASSERT_EQ(table.lookups().size(), 2u);
    EXPECT_EQ(table.lookups()[0].subtables.size(), 1u);
    // The count comes from the lookup header even though the subtables vector stays empty.
    EXPECT_EQ(table.lookups()[1].subtableCount, 1);
    EXPECT_TRUE(table.lookups()[1].subtables.empty()) << "only single substitutions are parsed";
}

TEST(GsubTable, MalformedTablesGiveNoVerticalForms)
{
    const std::vector<std::uint8_t> good =
        buildGsub({{"vert", {0}}}, {{1, {listSubst(rangeCoverage({{10, 19, 0}}), sequence(1000, 10))}}});
    GsubTable table;
    ASSERT_TRUE(load(table, good));

    // Every truncation cuts into the last coverage: refused, never read past.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const std::vector<std::uint8_t> prefix(good.begin(), good.begin() + long(length));
        EXPECT_FALSE(load(table, prefix)) << "length " << length;
        std::uint32_t out = 0;
        EXPECT_FALSE(table.substitute(10, out)) << "length " << length;
    }

    // The lookup list offset from header bytes 8 and 9, big-endian.
    const std::size_t lookupList = std::size_t(good[8] << 8 | good[9]);
    struct Case {
        const char* name;
        std::size_t position; // of a u16 to overwrite
        std::uint16_t value;
    };
    // The 0xFFF0 offsets point far past a table of a few dozen bytes; a count of 0x7FFF needs
    // 65534 bytes of offsets. The subtable count sits 4 bytes into the lookup table, after the
    // list's count and its one offset, then the type and flag.
    const Case cases[] = {
        {"script list beyond the end", 4, 0xFFF0},
        {"feature list beyond the end", 6, 0xFFF0},
        {"lookup list beyond the end", 8, 0xFFF0},
        {"lookup count beyond the end", lookupList, 0x7FFF},
        {"subtable count beyond the end", lookupList + 4 + 4, 0x7FFF},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.position] = std::uint8_t(c.value >> 8);
        bad[c.position + 1] = std::uint8_t(c.value);
        EXPECT_FALSE(load(table, bad)) << c.name;
    }
    // A null pointer with a nonzero size is refused.
    EXPECT_FALSE(table.load(nullptr, 100));
}

TEST(GsubTable, SharedOffsetsCannotInflateTheRecords)
{
    // n lookups share one lookup of 2000 subtables that share one coverage
    // of 2000 glyphs: a few kilobytes naming n x 4 million glyph ids.
    const auto build = [](std::uint32_t lookups) {
        // Layout: a 10-byte header, empty script and feature lists at 10 and 12, and the lookup
        // list at 14. Every offset names the one table that follows its array.
        Writer w;
        w.u32(0x00010000);
        w.u16(10); // script list: empty
        w.u16(12); // feature list: empty
        w.u16(14);
        w.u16(0);
        w.u16(0);
        w.u16(lookups); // lookup list at 14
        for (std::uint32_t i = 0; i < lookups; ++i)
            w.u16(2 + 2 * lookups); // all at the one lookup after the list
        w.u16(1);
        w.u16(0);
        w.u16(2000);
        for (int i = 0; i < 2000; ++i)
            w.u16(6 + 2 * 2000); // all at the one subtable after the lookup
        w.u16(1);
        // The subtable is format, coverage offset and delta, 6 bytes, so its coverage starts at 6.
        w.u16(6); // coverage right after the subtable
        // Delta 1.
        w.u16(1);
        w.u16(1);
        w.u16(2000);
        for (std::uint32_t i = 0; i < 2000; ++i)
            w.u16(i);
        return w.bytes;
    };
    GsubTable table;
    // One lookup names 2000 x 2000 = 4 million glyph ids and still loads; 20 lookups name 80
    // million and load refuses the table.
    EXPECT_TRUE(load(table, build(1)));
    std::uint32_t out = 0;
    // The coverage holds glyphs 0 to 1999, so 2000 is just outside it.
    EXPECT_FALSE(table.substitute(2000, out));
    EXPECT_FALSE(load(table, build(20)));
}
