/*
 * Tests ValueAccessor<int> against TestNode's value hook: it reads and writes the node's field; it
 * reads 0 and changes nothing when its hook is null, belongs to another accessor kind or has been
 * destroyed; and either the accessor or the node may be destroyed first.
 */
#include "app/ValueAccessor.h"

#include "TestNode.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ValueAccessor, ReadsAndWritesThroughItsHook)
{
    TestNode node;
    node.value = 3;
    ValueAccessor<int> accessor(&node.valueHook);
    EXPECT_EQ(accessor.get_(), 3);
    accessor.set_(42);
    EXPECT_EQ(node.value, 42);
    EXPECT_EQ(accessor.get_(), 42);
}

TEST(ValueAccessor, UnconnectedReadsDefaultAndWritesNothing)
{
    enum class Hook { Null, OfListAccessor, OfNamedAccessor, Destroyed };
    struct Case {
        const char* name;
        Hook hook;
    };
    const Case cases[] = {
        {"null hook", Hook::Null},
        {"hook of a list accessor", Hook::OfListAccessor},
        {"hook of a named accessor", Hook::OfNamedAccessor},
        {"hook destroyed", Hook::Destroyed},
    };
    for (const Case& c : cases) {
        auto node = std::make_unique<TestNode>();
        node->value = 3;
        DispatchableParamBase* hook = nullptr;
        // Hooks made for ListAccessor and NamedAccessorAccessor do not serve a ValueAccessor<int>,
        // so those accessors stay unconnected, like the null one.
        if (c.hook == Hook::OfListAccessor)
            hook = &node->namesHook;
        else if (c.hook == Hook::OfNamedAccessor)
            hook = &node->namedAccessHook;
        else if (c.hook == Hook::Destroyed)
            hook = &node->valueHook;
        ValueAccessor<int> accessor(hook);
        // The node is reset only after the accessor has connected, so this case covers a hook
        // dying under a live accessor.
        if (c.hook == Hook::Destroyed)
            node.reset();
        EXPECT_EQ(accessor.get_(), 0) << c.name;
        accessor.set_(42);
        // With the node gone there is no field left to check the write against.
        if (node) {
            EXPECT_EQ(node->value, 3) << c.name;
        }
    }
}

TEST(ValueAccessor, EachSideMayDieFirst)
{
    TestNode node;
    {
        auto first = std::make_unique<ValueAccessor<int>>(&node.valueHook);
        ValueAccessor<int> second(&node.valueHook);
        first->set_(1);
        // Destroying the first accessor must not cut the second one's connections to the same
        // hook.
        first.reset();
        second.set_(2);
        EXPECT_EQ(second.get_(), 2) << "the other accessor keeps working";
    }
    EXPECT_EQ(node.value, 2);
    EXPECT_EQ(ValueAccessor<int>(&node.valueHook).get_(), 2) << "the node serves a new accessor";

    auto shortLived = std::make_unique<TestNode>();
    ValueAccessor<int> survivor(&shortLived->valueHook);
    shortLived.reset();
    survivor.set_(5);
    // After its node dies, the accessor falls back to the default 0 and set_ goes nowhere.
    EXPECT_EQ(survivor.get_(), 0);
}
