/*
 * Exercises the once-only registration helper behind node hooks, the sharing of one dispatcher
 * bridge by every hook of a type, and the dropping of connections left by accessors that have been
 * destroyed. Counter is a hook type local to this file, so the bridge for it is added during the
 * second test rather than earlier. TestNode supplies the value hook for the last test.
 */
#include "app/NodeHook.h"

#include "TestNode.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A hook type of its own, so its registration happens inside the test.
struct Counter {
    int value = 5;
    struct Hook : NodeHook<Hook, ValueAccessor<int>, Counter> {
        using NodeHook::NodeHook;
        void attach(AccessorType& accessor)
        {
            connect(accessor.get_, [this] { return owner()->value; });
        }
    };
};

} // namespace

TEST(NodeHook, RegistersOnceAndRetriesAfterAThrow)
{
    struct Case {
        const char* name;
        bool throws;
        int runsAfterTwoCalls;
        bool doneAfter;
    };
    const Case cases[] = {
        {"registration succeeds: runs once", false, 1, true},
        {"registration throws: the next call retries", true, 2, false},
    };
    // Each case calls registerOnce twice: a throwing registration has to leave done false so the
    // second call runs it again, giving two runs, while a succeeding one sets done and the second
    // call skips it, giving one.
    for (const Case& c : cases) {
        bool done = false;
        int runs = 0;
        auto registration = [&] {
            ++runs;
            if (c.throws)
                throw std::runtime_error("no memory");
        };
        for (int call = 0; call < 2; ++call) {
            if (c.throws)
                EXPECT_THROW(bridge_detail::registerOnce(done, registration), std::runtime_error) << c.name;
            else
                bridge_detail::registerOnce(done, registration);
        }
        EXPECT_EQ(runs, c.runsAfterTwoCalls) << c.name;
        EXPECT_EQ(done, c.doneAfter) << c.name;
    }
}

TEST(NodeHook, FirstHookOfItsTypeRegistersTheBridgeForAll)
{
    static bool firstRun = true; // under --gtest_repeat the bridge already exists
    const std::size_t before = DoubleDispatcher::instance().bridgeCount();
    Counter first;
    Counter::Hook firstHook(&first);
    // Only the first run of this test in a process sees the count grow by one; later repetitions
    // find the bridge already registered and expect no growth.
    const std::size_t after = before + (firstRun ? 1 : 0);
    firstRun = false;
    EXPECT_EQ(DoubleDispatcher::instance().bridgeCount(), after);

    Counter second;
    second.value = 9;
    Counter::Hook secondHook(&second);
    EXPECT_EQ(DoubleDispatcher::instance().bridgeCount(), after);
    // Each hook reads its own owner, 9 through the second and 5 through the first, even though
    // both go through the one shared bridge.
    EXPECT_EQ(ValueAccessor<int>(&secondHook).get_(), 9);
    EXPECT_EQ(ValueAccessor<int>(&firstHook).get_(), 5);
}

TEST(NodeHook, ConnectionsOfDeadAccessorsAreDropped)
{
    TestNode node;
    // Each pass makes an accessor, writes through it and destroys it; ValueHook::attach makes two
    // connections per accessor, so without dropping the dead ones the list would reach 200 after
    // 100 passes instead of staying at two.
    for (int i = 0; i < 100; ++i) {
        ValueAccessor<int> accessor(&node.valueHook);
        accessor.set_(i);
    }
    EXPECT_EQ(node.value, 99);
    EXPECT_LE(node.valueHook.connections().size(), 2u) << "one accessor's worth at most";
}
