#pragma once

// Archive forms of the engine's value types: plain structs of class version 0.
//   vector2d<float>:  x, y
//   line2d<float>:    start, end (vector2d)
//   rect<float>:      upper_left_corner, lower_right_corner (vector2d)
//   dimension2d<int>: width, height

#include <dimension2d.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <boost/serialization/nvp.hpp>

namespace boost {
namespace serialization {

template <class Archive>
void serialize(Archive& archive, irr::core::vector2d<float>& point, const unsigned int)
{
    archive& make_nvp("x", point.X);
    archive& make_nvp("y", point.Y);
}

template <class Archive>
void serialize(Archive& archive, irr::core::line2d<float>& line, const unsigned int)
{
    archive& make_nvp("start", line.start);
    archive& make_nvp("end", line.end);
}

template <class Archive>
void serialize(Archive& archive, irr::core::rect<float>& rectangle, const unsigned int)
{
    archive& make_nvp("upper_left_corner", rectangle.UpperLeftCorner);
    archive& make_nvp("lower_right_corner", rectangle.LowerRightCorner);
}

template <class Archive>
void serialize(Archive& archive, irr::core::dimension2d<int>& size, const unsigned int)
{
    archive& make_nvp("width", size.Width);
    archive& make_nvp("height", size.Height);
}

} // namespace serialization
} // namespace boost
