#pragma once

#include <irrTypes.h>
#include <line2d.h>
#include <vector2d.h>

#include <memory>

//! One axis-parallel line of a grid marker.
struct GridEdge {
    irr::core::line2df line;
    irr::u8 selected = 0; //!< 0 or 1
    irr::u8 picked = 0;   //!< 0 or 1, written by the picker
    //! 1: runs along y at constant x (dragged along x); 0: runs along x.
    irr::s32 vertical = 0;

    static bool bothPicked(const GridEdge& a, const GridEdge& b) { return a.picked && b.picked; }
    static bool eitherPicked(const GridEdge& a, const GridEdge& b) { return a.picked || b.picked; }
    static bool bothSelected(const GridEdge& a, const GridEdge& b) { return a.selected && b.selected; }
    static bool eitherSelected(const GridEdge& a, const GridEdge& b) { return a.selected || b.selected; }
};

//! Where a vertical and a horizontal line of a grid marker cross.
struct GridIntersection {
    irr::core::vector2df point;
    std::shared_ptr<GridEdge> verticalEdge;
    std::shared_ptr<GridEdge> horizontalEdge;
};
