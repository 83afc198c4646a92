#pragma once

// A reader of an OpenType glyph-substitution (GSUB) table that keeps what the
// vertical forms need: the features and the single-substitution lookups.
// Self-contained (no FreeType, no engine) so that it can be fuzzed on its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace glyphkit {

//! A table tag ('vert') as the big-endian u32 the table stores.
constexpr std::uint32_t gsubTag(char a, char b, char c, char d)
{
    return (std::uint32_t(std::uint8_t(a)) << 24) | (std::uint32_t(std::uint8_t(b)) << 16) |
           (std::uint32_t(std::uint8_t(c)) << 8) | std::uint32_t(std::uint8_t(d));
}

struct GsubLangSysRecord {
    std::uint32_t tag = 0;
    std::uint16_t lookupOrder = 0;
    std::uint16_t requiredFeatureIndex = 0;
    std::uint16_t featureIndexCount = 0; // the indices themselves are not read
};

struct GsubScriptRecord {
    std::uint32_t tag = 0;
    std::uint16_t defaultLangSysOffset = 0;
    std::uint16_t langSysCount = 0;
    std::vector<GsubLangSysRecord> langSys;
};

struct GsubFeatureRecord {
    std::uint32_t tag = 0;
    std::uint16_t featureParamsOffset = 0;
    std::uint16_t lookupIndexCount = 0;
    std::vector<std::uint16_t> lookupListIndices;
};

//! The glyphs a subtable applies to.
class GsubCoverage {
public:
    virtual ~GsubCoverage() = default;
    //! The glyph's coverage index, or -1 when the glyph is not covered.
    virtual int indexOf(std::uint32_t glyph) const = 0;
};

class GsubCoverageFormat1 : public GsubCoverage {
public:
    explicit GsubCoverageFormat1(std::vector<std::uint16_t> glyphs) : glyphs_(std::move(glyphs)) {}
    int indexOf(std::uint32_t glyph) const override;

private:
    std::vector<std::uint16_t> glyphs_;
};

class GsubCoverageFormat2 : public GsubCoverage {
public:
    struct Range {
        std::uint16_t start;
        std::uint16_t end;
        std::uint16_t startCoverageIndex;
    };
    explicit GsubCoverageFormat2(std::vector<Range> ranges) : ranges_(std::move(ranges)) {}
    int indexOf(std::uint32_t glyph) const override;

private:
    std::vector<Range> ranges_;
};

//! One single-substitution subtable (format 1: delta; format 2: glyph list).
struct GsubSingleSubst {
    std::uint16_t format = 0;
    std::shared_ptr<const GsubCoverage> coverage;
    std::int16_t deltaGlyphId = 0;              // format 1
    std::vector<std::uint16_t> substitutes;     // format 2

    //! Sets out and returns true when this subtable substitutes the glyph.
    bool apply(std::uint32_t glyph, std::uint32_t& out) const;
};

struct GsubLookup {
    std::uint16_t lookupType = 0;
    std::uint16_t lookupFlag = 0;
    std::uint16_t subtableCount = 0;
    //! Only single substitutions of formats 1 and 2 with a known coverage are kept.
    std::vector<std::shared_ptr<const GsubSingleSubst>> subtables;
};

//! The parsed table. Empty (substitutes nothing) until load() succeeds.
class GsubTable {
public:
    //! Parses the table's bytes (copied; the buffer may go afterwards).
    //! Returns false, leaving the table empty, for a version other than 1.0,
    //! any offset or count that reaches outside the bytes, or a table whose
    //! records would exceed a sane size.
    bool load(const std::uint8_t* bytes, std::size_t length);

    //! The vertical substitute of a glyph from 'vrt2', else from 'vert'.
    bool substitute(std::uint32_t glyph, std::uint32_t& out) const;

    bool empty() const { return lookups_.empty() && features_.empty(); }
    const std::vector<GsubScriptRecord>& scripts() const { return scripts_; }
    const std::vector<GsubFeatureRecord>& features() const { return features_; }
    const std::vector<GsubLookup>& lookups() const { return lookups_; }

private:
    bool substituteWithFeature(std::uint32_t tag, std::uint32_t glyph, std::uint32_t& out) const;
    static bool applyLookup(const GsubLookup& lookup, std::uint32_t glyph, std::uint32_t& out);

    std::uint32_t version_ = 0;
    std::uint16_t scriptListOffset_ = 0;
    std::uint16_t featureListOffset_ = 0;
    std::uint16_t lookupListOffset_ = 0;
    std::vector<GsubScriptRecord> scripts_;
    std::vector<GsubFeatureRecord> features_;
    std::vector<GsubLookup> lookups_;
};

} // namespace glyphkit
