/*
 * Tests SignalManager's registry of named signals. Callers asking for one name share a single
 * signal while any of them holds it, and a signal that every holder has released comes back new
 * and empty. Asking for a name under the wrong signal type yields a null pointer and leaves the
 * existing signal untouched. Each name maps to its own signal.
 */
#include "app/SignalManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

irr::SEvent::SMouseInput mouseAt(irr::s32 x, irr::s32 y)
{
    irr::SEvent::SMouseInput mouse{};
    mouse.X = x;
    mouse.Y = y;
    return mouse;
}

} // namespace

TEST(SignalManager, HeldSignalIsShared)
{
    const auto fired = SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG");
    const auto listened = SignalManager::getSignal<MouseInputSignal>("MOUSE_DOWN_EVENT_TAG");
    ASSERT_TRUE(fired);
    EXPECT_EQ(fired, listened);
    int seenX = 0;
    ConnectionHolder connections;
    connections.add(listened->connect([&](const irr::SEvent::SMouseInput& mouse) { seenX = mouse.X; }));
    (*fired)(mouseAt(42, 7));
    EXPECT_EQ(seenX, 42);
}

TEST(SignalManager, ReleasedSignalComesBackFresh)
{
    int calls = 0;
    auto wheel = SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG");
    wheel->connect([&](const irr::SEvent::SMouseInput&) { ++calls; });
    // Once the only holder resets, the old signal is gone, which shows the manager keeps no owning
    // reference to it.
    const std::weak_ptr<MouseInputSignal> old = wheel;
    wheel.reset();
    EXPECT_TRUE(old.expired());

    wheel = SignalManager::getSignal<MouseInputSignal>("MOUSE_WHEEL_EVENT_TAG");
    ASSERT_TRUE(wheel);
    // The rebuilt signal carries none of the old slots, so firing it leaves calls at 0.
    EXPECT_TRUE(wheel->empty());
    (*wheel)(mouseAt(0, 0));
    EXPECT_EQ(calls, 0);
}

TEST(SignalManager, TypeClashGivesEmptyPointer)
{
    // getSignal with no name gives the same key signal as the name KEY_EVENT_TAG does.
    const auto key = SignalManager::getSignal<KeyInputSignal>();
    ASSERT_TRUE(key);
    // KEY_EVENT_TAG already belongs to a key signal, so asking for it as a mouse signal yields
    // null rather than replacing it.
    EXPECT_FALSE(SignalManager::getSignal<MouseInputSignal>("KEY_EVENT_TAG"));
    EXPECT_EQ(SignalManager::getSignal<KeyInputSignal>("KEY_EVENT_TAG"), key);
    EXPECT_EQ(SignalManager::getSignal<KeyInputSignal>(), key);
}

TEST(SignalManager, SixNamesAreSixSignals)
{
    // Five mouse names plus the key signal checked at the end make the six in the test's name.
    const char* names[] = {"MOUSE_DOWN_EVENT_TAG", "MOUSE_UP_EVENT_TAG", "MOUSE_DRAG_EVENT_TAG",
                           "MOUSE_MOVE_EVENT_TAG", "MOUSE_WHEEL_EVENT_TAG"};
    std::vector<std::shared_ptr<MouseInputSignal>> held;
    for (const char* name : names) {
        held.push_back(SignalManager::getSignal<MouseInputSignal>(name));
        EXPECT_TRUE(held.back()) << name;
    }
    for (std::size_t i = 0; i < held.size(); ++i)
        for (std::size_t j = i + 1; j < held.size(); ++j)
            EXPECT_NE(held[i], held[j]) << names[i] << " " << names[j];
    EXPECT_TRUE(SignalManager::getSignal<KeyInputSignal>());
}
