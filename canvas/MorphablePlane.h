#pragma once

#include <S3DVertex.h>
#include <irrArray.h>

//! A flat, subdivided mesh of a canvas: three indices per triangle into the
//! plane's own copy of its vertices. (The attribute base, flags, opacity, mesh
//! buffer and selector come with the canvas attribute model.)
class MorphablePlane {
public:
    irr::core::array<irr::u16> indices_;
    irr::core::array<irr::video::S3DVertex> vertices_;
};
