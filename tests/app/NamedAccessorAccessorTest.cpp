/*
 * Checks that a named-accessor accessor built on a node's named-access hook reaches that hook and
 * finds hooks in the node's table by key, and that any other hook, or none, leaves both of its
 * calls answering null.
 */
#include "app/NamedAccessorAccessor.h"

#include "TestNode.h"

#include <gtest/gtest.h>

TEST(NamedAccessorAccessor, OpensTheNodeTable)
{
    TestNode node;
    NamedAccessorAccessor table(&node.namedAccessHook);
    EXPECT_EQ(table.target_(), &node.namedAccessHook);
    EXPECT_EQ(table.lookup_(L"names"), &node.namesHook);
    // Lookup matches whole keys only, so "nam", a prefix of "names", finds nothing.
    EXPECT_EQ(table.lookup_(L"nam"), nullptr);

    node.value = 8;
    EXPECT_EQ(ValueAccessor<int>(table.lookup_(L"value")).get_(), 8) << "a hook found by name serves its accessor";
}

TEST(NamedAccessorAccessor, UnconnectedAnswersNull)
{
    TestNode node;
    for (DispatchableParamBase* hook : {static_cast<DispatchableParamBase*>(nullptr),
                                        static_cast<DispatchableParamBase*>(&node.valueHook)}) {
        NamedAccessorAccessor table(hook);
        EXPECT_EQ(table.target_(), nullptr);
        EXPECT_EQ(table.lookup_(L"value"), nullptr);
    }
}
