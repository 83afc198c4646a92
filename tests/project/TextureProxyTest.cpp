#include "project/TextureProxy.h"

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
        record.relative_path = L"kept";
        TextureProxy::updateRelativePath(record, c.root);
        EXPECT_EQ(record.relative_path, c.relative) << c.name;
    }
}
