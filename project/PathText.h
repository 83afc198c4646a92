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
//! Where path really lies: absolute, every symbolic link resolved (its own
//! last part too) as far as the parts exist, the rest lexically normal;
//! absoluteNormalPath(path) when that cannot be read.
boost::filesystem::path realPath(const boost::filesystem::path& path);
//! The folder the file at path really lies in: the folder of the file a
//! symbolic link points to, not the link's.
boost::filesystem::path realFolder(const boost::filesystem::path& file);
//! "" when path names a regular file (links followed), else why not: no such
//! file, a dangling link, a loop of links, a directory, a FIFO, ... Never
//! opens the file, so a FIFO cannot block it.
std::string whyNotARegularFile(const boost::filesystem::path& path);
//! Whether nothing is at path: no such file, or a symbolic link to nothing.
bool nothingAt(const boost::filesystem::path& path);
