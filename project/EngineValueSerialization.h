#pragma once

// Archive forms of the engine's value types: plain structs of class version 0.
// Every serialize function of a project file refuses newer stored versions.
//   vector2d<float>:  x, y
//   line2d<float>:    start, end (vector2d)
//   rect<float>:      upper_left_corner, lower_right_corner (vector2d)
//   dimension2d<int>: width, height

#include <dimension2d.h>
#include <line2d.h>
#include <rect.h>
#include <vector2d.h>

#include <typeinfo>

#include <boost/archive/archive_exception.hpp>
#include <boost/core/demangle.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/version.hpp>

namespace project_file {

//! Refuses a stored class version above the program's own for T (the library
//! no longer checks it itself).
template <class T>
void refuseNewerVersion(const unsigned int stored)
{
    if (stored > boost::serialization::version<T>::value)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version,
                                                boost::core::demangle(typeid(T).name()).c_str());
}

} // namespace project_file

namespace boost {
namespace serialization {

template <class Archive>
void serialize(Archive& archive, irr::core::vector2d<float>& point, const unsigned int version)
{
    project_file::refuseNewerVersion<irr::core::vector2d<float>>(version);
    archive& make_nvp("x", point.X);
    archive& make_nvp("y", point.Y);
}

template <class Archive>
void serialize(Archive& archive, irr::core::line2d<float>& line, const unsigned int version)
{
    project_file::refuseNewerVersion<irr::core::line2d<float>>(version);
    archive& make_nvp("start", line.start);
    archive& make_nvp("end", line.end);
}

template <class Archive>
void serialize(Archive& archive, irr::core::rect<float>& rectangle, const unsigned int version)
{
    project_file::refuseNewerVersion<irr::core::rect<float>>(version);
    archive& make_nvp("upper_left_corner", rectangle.UpperLeftCorner);
    archive& make_nvp("lower_right_corner", rectangle.LowerRightCorner);
}

template <class Archive>
void serialize(Archive& archive, irr::core::dimension2d<int>& size, const unsigned int version)
{
    project_file::refuseNewerVersion<irr::core::dimension2d<int>>(version);
    archive& make_nvp("width", size.Width);
    archive& make_nvp("height", size.Height);
}

} // namespace serialization
} // namespace boost
