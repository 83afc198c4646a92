#include "project/PathText.h"

#include "app/TextConversion.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

fs::path pathFromWide(const std::wstring& text) { return fs::path(wideToNarrow(text)); }

std::wstring wideFromPath(const fs::path& path) { return narrowToWide(path.string()); }

fs::path absoluteNormalPath(const fs::path& path)
{
    if (path.is_absolute())
        return path.lexically_normal();
    boost::system::error_code error;
    const fs::path current = fs::current_path(error);
    return (error ? path : current / path).lexically_normal();
}
