#pragma once

#include "markers/CanvasAttributeBase.h"

#include <irrTypes.h>
#include <rect.h>
#include <vector3d.h>

#include <boost/intrusive/list.hpp>

#include <vector>

//! One line of the grid frame.
struct GridLine
    : public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
    enum Flag : irr::u8 {
        Edge = 1, //!< one of the four edges of the canvas rectangle
    };

    irr::core::vector3df start;
    irr::core::vector3df end;
    irr::u8 flags = 0;
};

//! The lines of one spacing: vertical ones by x, horizontal ones by y.
struct GridLevel {
    std::vector<GridLine> vertical;
    std::vector<GridLine> horizontal;
};

//! The pixel grid drawn over a canvas: level i holds lines every 10^i image
//! pixels, from the lower-left corner or from the centre, plus the four
//! rectangle edges. Each frame the canvas empties the visible list and
//! selects the lines of one level in view; the renderer draws that list.
class GridFrame : public CanvasAttributeBase {
public:
    typedef boost::intrusive::list<GridLine, boost::intrusive::constant_time_size<false>> LineList;

    //! The rectangle the levels were built for, normalised.
    struct Bounds {
        irr::f64 minX = 0, minY = 0, maxX = 0, maxY = 0;
    };

    //! Largest number of lines per direction in one level; a level that
    //! would need more keeps only its edge lines.
    static constexpr irr::f64 MaxLinesPerDirection = 1 << 18;

    GridFrame() = default;
    ~GridFrame() override;
    GridFrame(const GridFrame&) = delete;
    GridFrame& operator=(const GridFrame&) = delete;

    VELMO_VISITABLE()

    //! Rebuilds every level for the canvas rectangle and its pixel size;
    //! the level count is the floor of the larger natural log of the two
    //! sides. Empties the visible list. Without a positive pixel size or a
    //! finite rectangle there are no levels.
    void buildLevels(const irr::core::rectf& rectangle, irr::s32 width, irr::s32 height, bool centred);
    //! Appends the lines of level that meet view (canvas coordinates) to the
    //! visible list; nothing for a level at or above levelCount().
    void selectLevel(irr::u32 level, const irr::core::rectf& view);
    //! Unlinks every visible line.
    void clearVisible() { visible_.clear(); }
    //! The level for a view that shows visiblePixels image pixels from bottom
    //! to top: the largest spacing that fits five times, within the levels.
    irr::u32 levelFor(irr::f64 visiblePixels) const;

    irr::u32 levelCount() const { return static_cast<irr::u32>(levels_.size()); }
    const GridLevel& level(irr::u32 index) const { return levels_[index]; }
    const LineList& visibleLines() const { return visible_; }
    const Bounds& bounds() const { return bounds_; }

private:
    void buildLevel(GridLevel& level, irr::u32 index, irr::s32 width, bool centred) const;

    LineList visible_;
    std::vector<GridLevel> levels_;
    Bounds bounds_;
};
