#pragma once

// Wide program text to file-system paths and back, as UTF-8 whatever the
// locale.

#include <boost/filesystem/path.hpp>

#include <string>

//! path as the system reads it: a run of slashes is one, at the start too.
//! Boost's POSIX rules take a leading "//x" for a network name; the kernel
//! reads it as "/x".
boost::filesystem::path systemSpelling(const boost::filesystem::path& path);
//! text as a path, spelled as the system reads it (systemSpelling).
boost::filesystem::path pathFromWide(const std::wstring& text);
std::wstring wideFromPath(const boost::filesystem::path& path);
//! The file the system means by path, absolute (against the current
//! directory; a relative path stays relative when that cannot be read) and
//! without "." parts. A ".." leaves the folder before it where that folder
//! really lies, as the system reads it: "g/lnk/../p.xml" with g/lnk a link
//! to g2/deep is g2/p.xml. Links elsewhere keep their spelling (the last
//! part stays a link). Where a folder before a ".." cannot be looked up
//! (missing, not a folder, not searchable) the rest is kept as given, so
//! the system's own lookup says why.
boost::filesystem::path systemNormalPath(const boost::filesystem::path& path);
//! Where path really lies: systemNormalPath(path) with every symbolic link
//! resolved (its own last part too) as far as the parts exist.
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
