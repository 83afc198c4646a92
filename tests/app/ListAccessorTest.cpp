/*
 * Tests ListAccessor, which reaches a list through a hook on a TestNode and reads or writes its
 * elements by index. A hook that is null, belongs to a value, holds another element type or has
 * been destroyed leaves the accessor unconnected: size 0, empty reads and ignored writes.
 */
#include "app/ListAccessor.h"

#include "TestNode.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ListAccessor, ReadsAndWritesElementsThroughItsHook)
{
    TestNode node;
    ListAccessor<std::wstring> accessor(&node.namesHook);
    ASSERT_EQ(accessor.size_(), 2u);
    EXPECT_EQ(accessor.get_(1), L"b");
    // Writes index 0 only, so index 1 keeps "b".
    accessor.set_(L"z", 0);
    EXPECT_EQ(node.names, (std::vector<std::wstring>{L"z", L"b"}));
}

TEST(ListAccessor, UnconnectedReadsDefaultAndWritesNothing)
{
    enum class Hook { Null, OfValueAccessor, Destroyed };
    struct Case {
        const char* name;
        Hook hook;
    };
    const Case cases[] = {
        {"null hook", Hook::Null},
        {"hook of a value accessor", Hook::OfValueAccessor},
        {"hook destroyed", Hook::Destroyed},
    };
    for (const Case& c : cases) {
        auto node = std::make_unique<TestNode>();
        DispatchableParamBase* hook = nullptr;
        if (c.hook == Hook::OfValueAccessor)
            hook = &node->valueHook;
        else if (c.hook == Hook::Destroyed)
            hook = &node->namesHook;
        ListAccessor<std::wstring> accessor(hook);
        // The node is destroyed after the accessor was built, so the accessor must notice that its
        // hook is gone.
        if (c.hook == Hook::Destroyed)
            node.reset();
        EXPECT_EQ(accessor.size_(), 0u) << c.name;
        EXPECT_EQ(accessor.get_(0), L"") << c.name;
        accessor.set_(L"z", 0);
        // Only a living node can be checked, and its first name must still be "a".
        if (node) {
            EXPECT_EQ(node->names.front(), L"a") << c.name;
        }
    }
}

TEST(ListAccessor, OtherElementTypeOnTheHookStaysUnconnected)
{
    TestNode node;
    // The hook holds wide strings, so a float accessor does not connect.
    ListAccessor<float> accessor(&node.namesHook);
    EXPECT_EQ(accessor.size_(), 0u);
}
