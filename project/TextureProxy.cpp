#include "project/TextureProxy.h"

#include "project/PathText.h"

namespace fs = boost::filesystem;

namespace {

//! "./" + the parts of full after root, or "" when full does not lie under root.
std::wstring relativeUnder(const fs::path& root, const fs::path& full)
{
    auto f = full.begin();
    for (const fs::path& part : root) {
        if (part == "." || part.empty())
            continue;
        if (f == full.end() || *f != part)
            return {};
        ++f;
    }
    if (f == full.end())
        return {};
    std::wstring relative = L".";
    for (; f != full.end(); ++f)
        relative += L"/" + wideFromPath(*f);
    return relative;
}

} // namespace

void TextureProxy::updateRelativePath(TextureProxy& record, const std::wstring& root)
{
    if (root.empty())
        return;
    const fs::path rootPath = systemNormalPath(pathFromWide(root));
    const fs::path full = systemNormalPath(pathFromWide(record.full_path));
    std::wstring relative = relativeUnder(rootPath, full);
    // Spelled through a linked folder: compared where both really lie (the
    // image's own name kept, a link in its place is the user's choice).
    if (relative.empty())
        relative = relativeUnder(realPath(rootPath), realFolder(full) / full.filename());
    record.relative_path = relative.empty() ? record.full_path : relative;
}
