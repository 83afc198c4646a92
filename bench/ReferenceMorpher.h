#pragma once

#include "canvas/ThinPlateSplineMorpher.h"

#include <vector>

class MorphablePlane;

//! The morpher as it was before the factors were kept between solves: every
//! load builds and factors the whole system in world units. Kept unchanged so
//! that the benchmark measures the old and the new code side by side.
class ReferenceMorpher {
public:
    //! Replaces the anchors and solves; false when the system was refused.
    bool load(const std::vector<MorphAnchor>& anchors);
    ThinPlateSplineMorpher::Point morphPoint(const ThinPlateSplineMorpher::Point& p) const;
    void applyToMesh(const MorphablePlane& source, MorphablePlane& destination) const;
    double affine(int axis, int term) const { return affine_[axis][term]; }

private:
    std::vector<MorphAnchor> anchors_;
    double affine_[2][3] = {};
    bool fitted_ = false;
};
