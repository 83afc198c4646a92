#pragma once

#include <aabbox3d.h>
#include <rect.h>

//! Grows box in place by ratio x its extent on every side, per axis. A
//! negative ratio leaves it unchanged.
void padBox(irr::core::aabbox3df& box, irr::f32 ratio);

//! The x/y extent of box as a rectangle, upper-left <= lower-right.
irr::core::rectf boxToRect(const irr::core::aabbox3df& box);

//! The bounding volume of a canvas or canvas child: the tight box around
//! what it holds, and that box padded by ratio. padded is always recomputed
//! from tight; growth never accumulates.
struct PaddedBoundingBox {
    irr::core::aabbox3df tight{0, 0, 0, 0, 0, 0};
    irr::core::aabbox3df padded{0, 0, 0, 0, 0, 0};
    irr::f32 ratio = 0;

    void reset(const irr::core::aabbox3df& box, irr::f32 newRatio);
    void addInternalPoint(irr::f32 x, irr::f32 y, irr::f32 z);
    void addInternalBox(const irr::core::aabbox3df& box);
    irr::core::rectf getPaddedRect() const;
};
