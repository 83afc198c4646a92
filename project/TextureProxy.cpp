#include "project/TextureProxy.h"

#include "project/PathText.h"

namespace fs = boost::filesystem;

void TextureProxy::updateRelativePath(TextureProxy& record, const std::wstring& root)
{
    if (root.empty())
        return;
    const fs::path rootPath = absoluteNormalPath(pathFromWide(root));
    const fs::path full = absoluteNormalPath(pathFromWide(record.full_path));

    auto f = full.begin();
    for (const fs::path& part : rootPath) {
        if (part == "." || part.empty())
            continue;
        if (f == full.end() || *f != part) {
            record.relative_path = record.full_path;
            return;
        }
        ++f;
    }
    if (f == full.end()) {
        record.relative_path = record.full_path;
        return;
    }
    std::wstring relative = L".";
    for (; f != full.end(); ++f)
        relative += L"/" + wideFromPath(*f);
    record.relative_path = relative;
}
