/*
 * Checks TextureProxy::updateRelativePath, which rewrites relative_path from full_path and a
 * project root. The first table pins down the rules with plain paths. A result starting with ./
 * appears only when the image lies strictly below the root by whole, case-sensitive components;
 * otherwise the full path is used, and an empty root leaves the old value alone. The second test
 * builds real folders and symbolic links in a temporary directory to check where linked folders
 * are compared.
 */
#include "project/TextureProxy.h"

#include "app/TextConversion.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <string>

TEST(TextureProxy, RelativePathIsComputedComponentByComponent)
{
    struct Case {
        const char* name;
        const wchar_t* root;
        const wchar_t* full;
        const wchar_t* relative;
    };
    // The sibling case shows a shared text prefix is not enough, and the parent case gets its full
    // path rather than a ../ form. The root itself does not count as lying below the root.
    const Case cases[] = {
        {"inside", L"/d/proj", L"/d/proj/img/a.png", L"./img/a.png"},
        {"directly inside", L"/d/proj", L"/d/proj/a.png", L"./a.png"},
        {"root with separator", L"/d/proj/", L"/d/proj/img/a.png", L"./img/a.png"},
        {"root with dot-dot", L"/d/x/../proj", L"/d/proj/img/a.png", L"./img/a.png"},
        {"outside", L"/d/proj", L"/e/a.png", L"/e/a.png"},
        {"sibling with a common prefix", L"/d/proj", L"/d/project2/a.png", L"/d/project2/a.png"},
        {"parent of the root", L"/d/proj/img", L"/d/proj/a.png", L"/d/proj/a.png"},
        {"case differs", L"/d/Proj", L"/d/proj/a.png", L"/d/proj/a.png"},
        {"the root itself", L"/d/proj", L"/d/proj", L"/d/proj"},
        {"filesystem root", L"/", L"/d/a.png", L"./d/a.png"},
        {"non-ASCII", L"/d/pr\u00f6j", L"/d/pr\u00f6j/\u00e4.png", L"./\u00e4.png"},
        {"empty root keeps the old value", L"", L"/d/proj/a.png", L"kept"},
    };
    for (const Case& c : cases) {
        TextureProxy record;
        record.full_path = c.full;
        // Seeded so the empty-root case can show the field untouched.
        record.relative_path = L"kept";
        TextureProxy::updateRelativePath(record, c.root);
        EXPECT_EQ(record.relative_path, c.relative) << c.name;
    }
}

TEST(TextureProxy, LinkedFoldersAreComparedWhereTheyReallyLie)
{
    namespace fs = boost::filesystem;
    // Each % becomes a random character, giving the run its own folder, which remove_all deletes
    // at the end.
    const fs::path dir = fs::temp_directory_path() / fs::unique_path("velmo-proxy-%%%%-%%%%-%%%%");
    fs::create_directories(dir / "real" / "proj" / "img");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "real" / "proj", dir / "link");
    // current.png is a link to a file that is never created; only the link's own name matters
    // here.
    fs::create_symlink(dir / "elsewhere" / "v3.png", dir / "real" / "proj" / "current.png");
    const auto text = [](const fs::path& path) { return narrowToWide(path.string()); };
    struct Case {
        const char* name;
        fs::path root;
        fs::path full;
        std::wstring relative;
    };
    // The third case shows that the image's own link is not followed: it stays ./current.png
    // instead of pointing into elsewhere.
    const Case cases[] = {
        {"root through the link", dir / "link", dir / "real" / "proj" / "img" / "a.png", L"./img/a.png"},
        {"image through the link", dir / "real" / "proj", dir / "link" / "img" / "a.png", L"./img/a.png"},
        {"a linked image keeps its own name", dir / "real" / "proj", dir / "link" / "current.png", L"./current.png"},
        {"outside stays full", dir / "link", dir / "elsewhere" / "v3.png", text(dir / "elsewhere" / "v3.png")},
    };
    for (const Case& c : cases) {
        TextureProxy record;
        record.full_path = text(c.full);
        TextureProxy::updateRelativePath(record, text(c.root));
        EXPECT_EQ(record.relative_path, c.relative) << c.name;
    }
    fs::remove_all(dir);
}
