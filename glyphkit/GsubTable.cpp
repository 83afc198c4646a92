/*
 * Parses the bytes of an OpenType GSUB table into script, feature and lookup records, and answers
 * vertical substitutions from them. Every read goes through Reader, which checks bounds and
 * charges the memory the records will take to one budget. Its error is sticky: once a read fails,
 * all later reads fail too and load returns false. load parses into a fresh table and moves it
 * into place only when the reader ended without error. substitute tries the 'vrt2' features, then
 * the 'vert' ones, and follows their lookup indices into single-substitution lookups, whose
 * subtables map a covered glyph by a delta or through a list.
 */
#include "glyphkit/GsubTable.h"

#include <algorithm>

namespace glyphkit {

namespace {

// Memory the parsed records of one table may take. Far above any real font,
// low enough that a hostile table cannot make the reader eat the machine
// (records may share offsets, so a small table can name huge arrays).
constexpr std::size_t maxRecordBytes = std::size_t(64) << 20;

//! Big-endian reads at absolute offsets, each checked against the length.
//! A failed read sets the reader's error; the parse gives up at once.
class Reader {
public:
    // Keeps only a pointer to the bytes, so the buffer must live while the parse runs.
    Reader(const std::uint8_t* bytes, std::size_t length) : bytes_(bytes), length_(length) {}

    bool ok() const { return ok_; }

    std::uint16_t u16(std::size_t offset)
    {
        // An out-of-range read returns 0 and sets the error; callers check ok() rather than the
        // value.
        if (!fits(offset, 2))
            return 0;
        return std::uint16_t((bytes_[offset] << 8) | bytes_[offset + 1]);
    }

    std::uint32_t u32(std::size_t offset)
    {
        if (!fits(offset, 4))
            return 0;
        return (std::uint32_t(bytes_[offset]) << 24) | (std::uint32_t(bytes_[offset + 1]) << 16) |
               (std::uint32_t(bytes_[offset + 2]) << 8) | std::uint32_t(bytes_[offset + 3]);
    }

    //! Checks that count records of recordSize bytes start at offset, and
    //! charges what they take in memory (count x memorySize) to the budget.
    bool array(std::size_t offset, std::size_t count, std::size_t recordSize, std::size_t memorySize)
    {
        // Memory is charged before bounds are checked. Every caller passes a 16-bit count, so the
        // products stay small.
        return charge(count * memorySize) && fits(offset, count * recordSize);
    }

    bool charge(std::size_t bytes)
    {
        // The budget is one running total for the whole table, not a limit per array.
        recordBytes_ += bytes;
        if (recordBytes_ > maxRecordBytes)
            ok_ = false;
        return ok_;
    }

private:
    bool fits(std::size_t offset, std::size_t size)
    {
        // Written as size > length_ - offset so that offset + size cannot wrap. Once ok_ is false,
        // every later check fails too.
        if (ok_ && (offset > length_ || size > length_ - offset))
            ok_ = false;
        return ok_;
    }

    const std::uint8_t* bytes_;
    std::size_t length_;
    std::size_t recordBytes_ = 0;
    bool ok_ = true;
};

void readScripts(Reader& in, std::size_t listOffset, std::vector<GsubScriptRecord>& scripts)
{
    // Script records are 6 bytes: a 4-byte tag and a 2-byte offset counted from the script list.
    const std::uint16_t count = in.u16(listOffset);
    if (!in.array(listOffset + 2, count, 6, sizeof(GsubScriptRecord)))
        return;
    scripts.resize(count);
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        const std::size_t record = listOffset + 2 + i * 6;
        GsubScriptRecord& script = scripts[i];
        script.tag = in.u32(record);
        // Script offsets count from the script list; LangSys offsets count from their script
        // table.
        const std::size_t scriptOffset = listOffset + in.u16(record + 4);
        script.defaultLangSysOffset = in.u16(scriptOffset);
        script.langSysCount = in.u16(scriptOffset + 2);
        // Returning here leaves scripts partly filled, but the reader's error makes load discard
        // them.
        if (!in.array(scriptOffset + 4, script.langSysCount, 6, sizeof(GsubLangSysRecord)))
            return;
        script.langSys.resize(script.langSysCount);
        for (std::size_t j = 0; j < script.langSysCount && in.ok(); ++j) {
            const std::size_t langRecord = scriptOffset + 4 + j * 6;
            GsubLangSysRecord& lang = script.langSys[j];
            lang.tag = in.u32(langRecord);
            const std::size_t langOffset = scriptOffset + in.u16(langRecord + 4);
            lang.lookupOrder = in.u16(langOffset);
            lang.requiredFeatureIndex = in.u16(langOffset + 2);
            // Only the LangSys header is read; its feature indices are skipped.
            lang.featureIndexCount = in.u16(langOffset + 4);
        }
    }
}

void readFeatures(Reader& in, std::size_t listOffset, std::vector<GsubFeatureRecord>& features)
{
    const std::uint16_t count = in.u16(listOffset);
    if (!in.array(listOffset + 2, count, 6, sizeof(GsubFeatureRecord)))
        return;
    features.resize(count);
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        const std::size_t record = listOffset + 2 + i * 6;
        GsubFeatureRecord& feature = features[i];
        feature.tag = in.u32(record);
        const std::size_t featureOffset = listOffset + in.u16(record + 4);
        feature.featureParamsOffset = in.u16(featureOffset);
        feature.lookupIndexCount = in.u16(featureOffset + 2);
        if (!in.array(featureOffset + 4, feature.lookupIndexCount, 2, 2))
            return;
        feature.lookupListIndices.resize(feature.lookupIndexCount);
        // No ok() check is needed in this loop: array() has just proved that every index lies
        // within the bytes.
        for (std::size_t j = 0; j < feature.lookupIndexCount; ++j)
            feature.lookupListIndices[j] = in.u16(featureOffset + 4 + j * 2);
    }
}

std::shared_ptr<const GsubCoverage> readCoverage(Reader& in, std::size_t offset)
{
    const std::uint16_t format = in.u16(offset);
    if (format != 1 && format != 2)
        return nullptr; // unknown layout: only this subtable goes, even if it ends the table
    const std::uint16_t count = in.u16(offset + 2);
    if (format == 1) {
        // Format 1 lists the covered glyphs; a glyph's coverage index is its place in the list.
        if (!in.array(offset + 4, count, 2, 2))
            return nullptr;
        std::vector<std::uint16_t> glyphs(count);
        for (std::size_t i = 0; i < count; ++i)
            glyphs[i] = in.u16(offset + 4 + i * 2);
        return std::make_shared<GsubCoverageFormat1>(std::move(glyphs));
    }
    if (format == 2) {
        // Format 2 ranges are 6 bytes: first glyph, last glyph, and the coverage index of the
        // first.
        if (!in.array(offset + 4, count, 6, sizeof(GsubCoverageFormat2::Range)))
            return nullptr;
        std::vector<GsubCoverageFormat2::Range> ranges(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t range = offset + 4 + i * 6;
            ranges[i] = {in.u16(range), in.u16(range + 2), in.u16(range + 4)};
        }
        return std::make_shared<GsubCoverageFormat2>(std::move(ranges));
    }
    return nullptr;
}

std::shared_ptr<const GsubSingleSubst> readSingleSubst(Reader& in, std::size_t offset)
{
    // The subtable and its coverage, with their allocations.
    if (!in.charge(sizeof(GsubSingleSubst) + sizeof(GsubCoverageFormat2) + 64))
        return nullptr;
    // Each call allocates anew even when lookups share one subtable offset. The fixed charge above
    // bounds how often a small table can make that happen.
    auto subst = std::make_shared<GsubSingleSubst>();
    subst->format = in.u16(offset);
    // An unknown format drops only this subtable: it returns null without setting the reader's
    // error.
    if (subst->format != 1 && subst->format != 2)
        return nullptr;
    // The coverage offset counts from the subtable's start.
    const std::size_t coverageOffset = offset + in.u16(offset + 2);
    if (subst->format == 1) {
        subst->deltaGlyphId = static_cast<std::int16_t>(in.u16(offset + 4));
    } else {
        const std::uint16_t count = in.u16(offset + 4);
        if (!in.array(offset + 6, count, 2, 2))
            return nullptr;
        subst->substitutes.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            subst->substitutes[i] = in.u16(offset + 6 + i * 2);
    }
    // Catches a failed read of the delta or the list, which the format check alone would miss.
    if (!in.ok())
        return nullptr;
    subst->coverage = readCoverage(in, coverageOffset);
    if (!subst->coverage)
        return nullptr;
    return subst;
}

void readLookups(Reader& in, std::size_t listOffset, std::vector<GsubLookup>& lookups)
{
    const std::uint16_t count = in.u16(listOffset);
    // Lookup list entries are 2-byte offsets counted from the lookup list, and each GsubLookup is
    // charged in full.
    if (!in.array(listOffset + 2, count, 2, sizeof(GsubLookup)))
        return;
    lookups.resize(count);
    for (std::size_t i = 0; i < count && in.ok(); ++i) {
        const std::size_t lookupOffset = listOffset + in.u16(listOffset + 2 + i * 2);
        GsubLookup& lookup = lookups[i];
        lookup.lookupType = in.u16(lookupOffset);
        lookup.lookupFlag = in.u16(lookupOffset + 2);
        lookup.subtableCount = in.u16(lookupOffset + 4);
        // Lookups of other types keep their header but get no subtables. A failed array check also
        // lands here, and the loop's ok() test then ends the parse.
        if (!in.array(lookupOffset + 6, lookup.subtableCount, 2,
                      sizeof(std::shared_ptr<const GsubSingleSubst>)) || lookup.lookupType != 1)
            continue;
        for (std::size_t j = 0; j < lookup.subtableCount && in.ok(); ++j) {
            // Subtable offsets count from the lookup table.
            const std::size_t subtableOffset = lookupOffset + in.u16(lookupOffset + 6 + j * 2);
            // A null subtable (unknown format or coverage) is left out, so subtables.size() can be
            // smaller than subtableCount.
            if (auto subst = readSingleSubst(in, subtableOffset))
                lookup.subtables.push_back(std::move(subst));
        }
    }
}

} // namespace

int GsubCoverageFormat1::indexOf(std::uint32_t glyph) const
{
    // Linear search. The coverage index is the glyph's position, so in the list [3, 8, 12] glyph 8
    // has index 1.
    const auto it = std::find(glyphs_.begin(), glyphs_.end(), glyph);
    return it == glyphs_.end() ? -1 : static_cast<int>(it - glyphs_.begin());
}

int GsubCoverageFormat2::indexOf(std::uint32_t glyph) const
{
    // Example: a range with start 10, end 20 and startCoverageIndex 5 gives glyph 13 the index 8.
    // The first matching range wins, and a glyph above 65535 never matches.
    for (const Range& range : ranges_) {
        if (range.start <= glyph && glyph <= range.end)
            return static_cast<int>(range.startCoverageIndex + (glyph - range.start));
    }
    return -1;
}

bool GsubSingleSubst::apply(std::uint32_t glyph, std::uint32_t& out) const
{
    const int index = coverage ? coverage->indexOf(glyph) : -1;
    if (index < 0)
        return false;
    if (format == 1) {
        // The delta wraps modulo 65536: glyph 5 with delta -10 gives 65531.
        out = (glyph + static_cast<std::uint32_t>(std::int32_t(deltaGlyphId))) & 0xFFFFu;
        return true;
    }
    // A coverage index past the end of the substitutes list substitutes nothing.
    if (format == 2 && static_cast<std::size_t>(index) < substitutes.size()) {
        out = substitutes[static_cast<std::size_t>(index)];
        return true;
    }
    return false;
}

bool GsubTable::load(const std::uint8_t* bytes, std::size_t length)
{
    *this = GsubTable();
    // The reset above makes every failure from here on leave the table empty.
    if (!bytes)
        return false;
    Reader in(bytes, length);
    const std::uint32_t version = in.u32(0);
    // 0x00010000 is version 1.0, with major and minor in the two 16-bit halves.
    if (!in.ok() || version != 0x00010000u)
        return false;
    // Parsing into a local table keeps partial records from ever reaching *this.
    GsubTable table;
    table.version_ = version;
    table.scriptListOffset_ = in.u16(4);
    table.featureListOffset_ = in.u16(6);
    table.lookupListOffset_ = in.u16(8);
    if (in.ok())
        readScripts(in, table.scriptListOffset_, table.scripts_);
    if (in.ok())
        readFeatures(in, table.featureListOffset_, table.features_);
    if (in.ok())
        readLookups(in, table.lookupListOffset_, table.lookups_);
    if (!in.ok())
        return false;
    *this = std::move(table);
    return true;
}

bool GsubTable::substitute(std::uint32_t glyph, std::uint32_t& out) const
{
    // 'vrt2' is tried in full first; 'vert' is tried only when no 'vrt2' lookup substitutes the
    // glyph.
    return substituteWithFeature(gsubTag('v', 'r', 't', '2'), glyph, out) ||
           substituteWithFeature(gsubTag('v', 'e', 'r', 't'), glyph, out);
}

bool GsubTable::substituteWithFeature(std::uint32_t tag, std::uint32_t glyph, std::uint32_t& out) const
{
    // A lookup that found nothing once finds nothing again: each is tried at
    // most once per tag, however many features list it.
    std::vector<bool> tried(lookups_.size(), false);
    // Several features can carry the same tag, and all of them are searched in table order. The
    // first lookup that substitutes wins.
    for (const GsubFeatureRecord& feature : features_) {
        if (feature.tag != tag)
            continue;
        for (const std::uint16_t index : feature.lookupListIndices) {
            // An index past the lookup list is ignored rather than treated as an error.
            if (index >= lookups_.size() || tried[index])
                continue;
            tried[index] = true;
            const GsubLookup& lookup = lookups_[index];
            // Lookups of other types have no subtables, so they are passed over.
            if (lookup.lookupType == 1 && applyLookup(lookup, glyph, out))
                return true;
        }
    }
    return false;
}

bool GsubTable::applyLookup(const GsubLookup& lookup, std::uint32_t glyph, std::uint32_t& out)
{
    // Subtables are tried in order, and the first one that covers the glyph decides. out is left
    // untouched when none does.
    for (const auto& subtable : lookup.subtables) {
        if (subtable->apply(glyph, out))
            return true;
    }
    return false;
}

} // namespace glyphkit
