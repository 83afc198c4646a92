#pragma once

#include "markers/CanvasAttributeBase.h"

#include <line2d.h>

#include <vector>

class GridMarker;

//! A grid marker's lines cut into ten segments each, grouped by line in the
//! grid's order; the owning node carries their ends through the morph.
class SubGridMarker : public CanvasAttributeBase {
public:
    //! Segments per line.
    static constexpr int Divisions = 10;

    VELMO_VISITABLE()

    SubGridMarker() = default;
    //! The straight segments of every line of grid.
    explicit SubGridMarker(const GridMarker& grid);

    std::vector<irr::core::line2df> segments;
};
