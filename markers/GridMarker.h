#pragma once

#include "markers/CanvasAttributeBase.h"
#include "markers/GridEdge.h"

#include <irrTypes.h>
#include <line2d.h>
#include <rect.h>

#include <memory>
#include <vector>

//! A user-drawn grid: axis-parallel lines that all end on one boundary
//! rectangle, and the list of their crossings. None of the operations fires
//! a signal; the owning node does that.
//!
//! After every operation that recomputes the boundary, the boundary's x range
//! is spanned by the vertical lines and its y range by the horizontal ones,
//! and every line runs from one side of the boundary to the other. A line is
//! vertical when its ends differ in y when it is added.
class GridMarker : public CanvasAttributeBase {
public:
    enum Flag : irr::s32 {
        Pickable = 0x10, //!< the picker may mark lines
    };

    VELMO_VISITABLE()

    //! Replaces every line (held edges survive where they are held), then
    //! updateBoundary.
    void setLines(const std::vector<irr::core::line2df>& lines);
    //! Appends one line; recomputes nothing.
    void addLine(const irr::core::line2df& line);
    //! Appends a vertical and a horizontal line through (x, y) spanning the
    //! current boundary; recomputes the crossings only.
    void addCross(irr::f32 x, irr::f32 y);
    //! Removes selected lines, first in list order first, while the first
    //! selected line's orientation keeps more than two lines; then
    //! updateBoundary if any went. Returns how many were removed.
    irr::s32 removeSelected();
    //! Removes every line and crossing; the boundary keeps its value.
    void clear();
    //! Recomputes the boundary from the lines, stretches the lines to it and
    //! recomputes the crossings. An orientation without lines takes its range
    //! from the other lines' own extent; with no lines the boundary stays.
    void updateBoundary();
    //! Rebuilds the crossings: by vertical line, then by horizontal line.
    void updateIntersections();
    void clearSelectedHorizontal();
    void clearSelectedVertical();
    //! Clears every selected flag (picked flags stay).
    void clearAllSelected();
    //! Clears every picked flag.
    void clearPicked();

    //! The lines, in insertion order.
    std::vector<std::shared_ptr<GridEdge>> edges;
    //! Where the lines cross; rebuilt from the lines.
    std::vector<GridIntersection> intersections;
    irr::core::rectf boundary{0, 0, 0, 0};
    //! Flag bits.
    irr::s32 flags = 0;
};
