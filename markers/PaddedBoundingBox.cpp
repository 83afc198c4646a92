/*
 * Supports the padded bounding volume: padBox grows a box by a share of its own extent, and
 * boxToRect flattens it to x/y. PaddedBoundingBox re-pads a copy of tight after every growth.
 */
#include "markers/PaddedBoundingBox.h"

using irr::core::aabbox3df;
using irr::core::rectf;
using irr::core::vector3df;

void padBox(aabbox3df& box, irr::f32 ratio)
{
    // For example, a box x 0..10 with ratio 0.1 gives d.X = 1, so x becomes -1..11; an axis of
    // zero extent stays flat.
    const vector3df d = (box.MaxEdge - box.MinEdge) * ratio;
    const vector3df high = box.MaxEdge + d;
    const vector3df low = box.MinEdge - d;
    box.addInternalPoint(high);
    box.addInternalPoint(low);
}

rectf boxToRect(const aabbox3df& box)
{
    rectf r(box.MinEdge.X, box.MinEdge.Y, box.MaxEdge.X, box.MaxEdge.Y);
    r.repair();
    return r;
}

void PaddedBoundingBox::reset(const aabbox3df& box, irr::f32 newRatio)
{
    tight = box;
    padded = box;
    ratio = newRatio;
    padBox(padded, ratio);
}

void PaddedBoundingBox::addInternalPoint(irr::f32 x, irr::f32 y, irr::f32 z)
{
    tight.addInternalPoint(x, y, z);
    padded = tight;
    padBox(padded, ratio);
}

void PaddedBoundingBox::addInternalBox(const aabbox3df& box)
{
    tight.addInternalPoint(box.MaxEdge);
    tight.addInternalPoint(box.MinEdge);
    padded = tight;
    padBox(padded, ratio);
}

rectf PaddedBoundingBox::getPaddedRect() const { return boxToRect(padded); }
