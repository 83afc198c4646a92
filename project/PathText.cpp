/*
 * Turns wide text into paths and back, and works out which file the kernel means by a path. Every
 * path first passes systemSpelling, so systemNormalPath and realPath never see runs of slashes.
 * systemNormalPath resolves each ".." against the real folder before it, and realPath then
 * resolves the remaining links with weakly_canonical, keeping the normal path when that fails. The
 * file-type checks only read status.
 */
#include "project/PathText.h"

#include "app/TextConversion.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <iterator>

namespace fs = boost::filesystem;

fs::path systemSpelling(const fs::path& path)
{
    std::string spelled;
    // Keeps a slash only when the last kept character is not one, so "//a///b" becomes "/a/b".
    for (const char c : path.string())
        if (c != '/' || spelled.empty() || spelled.back() != '/')
            spelled += c;
    return spelled;
}

fs::path pathFromWide(const std::wstring& text) { return systemSpelling(wideToNarrow(text)); }

std::wstring wideFromPath(const fs::path& path) { return narrowToWide(path.string()); }

fs::path systemNormalPath(const fs::path& path)
{
    boost::system::error_code error;
    const fs::path spelled = systemSpelling(path);
    const fs::path given = spelled.is_absolute() || spelled.empty() ? spelled : fs::current_path(error) / spelled;
    if (error)
        return spelled;
    fs::path normal;
    auto part = given.begin();
    for (; part != given.end(); ++part) {
        if (*part == "." && std::next(part) != given.end())
            continue; // a last "." (a trailing "/") still asks for a folder
        if (*part != "..") {
            normal /= *part;
            continue;
        }
        // canonical follows the links in the folder built so far. With /a/lnk a link to /b/c,
        // "/a/lnk/../p" becomes "/b" and then "/b/p". A failed lookup breaks out, and the loop
        // below appends the rest as given.
        const fs::path folder = fs::canonical(normal, error);
        if (error || !fs::is_directory(folder, error))
            break;
        normal = folder.has_relative_path() ? folder.parent_path() : folder; // "/.." is "/"
    }
    for (; part != given.end(); ++part)
        normal /= *part;
    return normal;
}

fs::path realPath(const fs::path& path)
{
    const fs::path normal = systemNormalPath(path);
    boost::system::error_code error;
    const fs::path real = fs::weakly_canonical(normal, error);
    return error ? normal : real;
}

fs::path realFolder(const fs::path& file) { return realPath(file).parent_path(); }

std::string whyNotARegularFile(const fs::path& path)
{
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    switch (status.type()) {
    case fs::regular_file: return {};
    case fs::directory_file: return "it is a directory";
    case fs::fifo_file: return "it is a FIFO";
    case fs::socket_file: return "it is a socket";
    case fs::block_file:
    case fs::character_file: return "it is a device";
    case fs::file_not_found: {
        boost::system::error_code linkError;
        // status follows links, so "not found" may mean a dangling link; symlink_status looks at
        // the last part itself.
        if (fs::is_symlink(fs::symlink_status(path, linkError)))
            return "it is a symbolic link to nothing";
        return "there is no such file";
    }
    default: break;
    }
    if (error.value() == ELOOP)
        return "it is a loop of symbolic links";
    return error ? error.message() : "it is not a regular file";
}

bool nothingAt(const fs::path& path)
{
    boost::system::error_code error;
    return fs::status(path, error).type() == fs::file_not_found;
}
