#pragma once

// Wide program text to file-system paths and back, as UTF-8 whatever the
// locale.

#include <boost/filesystem/path.hpp>

#include <string>

boost::filesystem::path pathFromWide(const std::wstring& text);
std::wstring wideFromPath(const boost::filesystem::path& path);
//! path made absolute against the current directory (left as it is when
//! that cannot be read), with "." and ".." resolved lexically.
boost::filesystem::path absoluteNormalPath(const boost::filesystem::path& path);
