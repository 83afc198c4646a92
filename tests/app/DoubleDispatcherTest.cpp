/*
 * Tests DoubleDispatcher, which gives each participant type an id and runs the callback registered
 * for an accessor and hook pair. Ids come from the singleton and persist across tests, so each
 * test names fresh Participant types, and the test that uses up the table runs in a child process.
 * The cases cover id order, which pairs dispatch, replacing a bridge, including from inside its
 * own callback, static registration, and ids beyond the table.
 */
#include "app/DoubleDispatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

DoubleDispatcher& dispatcher() { return DoubleDispatcher::instance(); }

// Each test names its own participant types, so the ids it sees are new.
template <int Test, int N>
struct Participant : DispatchableParam<Participant<Test, N>> {};

// A hook whose participant base is its second base, as in the property dialogs.
struct DialogBase {
    // The virtual destructor and the member make DialogBase non-empty, so TestDialog's
    // DispatchableParam base lies at a nonzero offset; the static bridge test checks this before
    // relying on it.
    virtual ~DialogBase() = default;
    long long dialogId = 7;
};
struct TestDialog : DialogBase, DispatchableParam<TestDialog> {};
using DialogProxy = Participant<0, 0>;

// Set by bindTestDialog so the test can see which pointer reached the callback.
const TestDialog* boundDialog = nullptr;
int dialogBinds = 0;
void bindTestDialog(DialogProxy*, TestDialog* dialog)
{
    boundDialog = dialog;
    ++dialogBinds;
}
// A namespace-scope object, so the pair is registered during static initialisation, before any
// test runs.
const StaticBridge<DialogProxy, TestDialog> registerTestDialogBridge(&bindTestDialog);

} // namespace

TEST(DoubleDispatcher, TypeIdsAreConsecutiveAndStable)
{
    using A = Participant<1, 0>;
    using B = Participant<1, 1>;
    using C = Participant<1, 2>;
    // Ids are handed out in order of first lookup, and looking a type up again returns the same
    // id.
    const int a = dispatcher().typeId<A>();
    const int b = dispatcher().typeId<B>();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(dispatcher().typeId<A>(), a);
    const A first;
    const A second;
    EXPECT_EQ(first.typeId(), a);
    EXPECT_EQ(second.typeId(), a);
    EXPECT_EQ(dispatcher().typeId<C>(), b + 1) << "looking a type up again must not use an id";
}

TEST(DoubleDispatcher, RegistrationGivesTheHookTheLowerId)
{
    using Accessor = Participant<2, 0>;
    using Hook = Participant<2, 1>;
    // Looking up an unused type first shows which id the dispatcher hands out next.
    const int next = dispatcher().typeId<Participant<2, 2>>() + 1;
    // Registration gives ids to types not yet seen: the hook first, then the accessor.
    dispatcher().registerCallback<Accessor, Hook>([](Accessor*, Hook*) {});
    EXPECT_EQ(dispatcher().typeId<Hook>(), next);
    EXPECT_EQ(dispatcher().typeId<Accessor>(), next + 1);
}

TEST(DoubleDispatcher, DispatchRunsOnlyTheRegisteredPair)
{
    using Accessor = Participant<3, 0>;
    using Hook = Participant<3, 1>;
    int calls = 0;
    Accessor* seenAccessor = nullptr;
    Hook* seenHook = nullptr;
    dispatcher().registerCallback<Accessor, Hook>([&](Accessor* a, Hook* h) {
        ++calls;
        seenAccessor = a;
        seenHook = h;
    });
    Accessor accessor;
    Hook hook;

    struct Case {
        const char* name;
        DispatchableParamBase* accessor;
        DispatchableParamBase* hook;
        bool dispatched;
    };
    // Only accessor-then-hook in the registered order dispatches; null pointers and the reversed
    // order return false without calling.
    const Case cases[] = {
        {"null accessor", nullptr, &hook, false},
        {"null hook", &accessor, nullptr, false},
        {"both null", nullptr, nullptr, false},
        {"pair the other way round", &hook, &accessor, false},
        {"unregistered pair", &accessor, &accessor, false},
        {"registered pair", &accessor, &hook, true},
    };
    for (const Case& c : cases) {
        calls = 0;
        EXPECT_EQ(dispatcher().dispatch(c.accessor, c.hook), c.dispatched) << c.name;
        EXPECT_EQ(calls, c.dispatched ? 1 : 0) << c.name;
    }
    // Only the registered-pair case calls the callback, so these hold its arguments.
    EXPECT_EQ(seenAccessor, &accessor);
    EXPECT_EQ(seenHook, &hook);
}

TEST(DoubleDispatcher, ReRegistrationReplacesAndFreesTheOldBridge)
{
    using Accessor = Participant<4, 0>;
    using Hook = Participant<4, 1>;
    std::vector<char> ran;
    // After the reset, the callback's copy of token is its only owner, so the weak pointer expires
    // exactly when that callback is destroyed.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> oldCallbackState = token;
    dispatcher().registerCallback<Accessor, Hook>([&ran, token](Accessor*, Hook*) { ran.push_back('A'); });
    token.reset();
    const std::size_t bridges = dispatcher().bridgeCount();

    dispatcher().registerCallback<Accessor, Hook>([&ran](Accessor*, Hook*) { ran.push_back('B'); });
    EXPECT_TRUE(oldCallbackState.expired()) << "the replaced bridge and its callback are destroyed";
    // Replacing a bridge keeps the count the same; it does not add one.
    EXPECT_EQ(dispatcher().bridgeCount(), bridges);

    Accessor accessor;
    Hook hook;
    EXPECT_TRUE(dispatcher().dispatch(&accessor, &hook));
    EXPECT_EQ(ran, std::vector<char>{'B'});
}

TEST(DoubleDispatcher, CallbackMayReplaceItsOwnBridge)
{
    using Accessor = Participant<5, 0>;
    using Hook = Participant<5, 1>;
    std::vector<char> ran;
    dispatcher().registerCallback<Accessor, Hook>([&ran](Accessor*, Hook*) {
        ran.push_back('A');
        // Registering from inside the running callback: the first dispatch still finishes the old
        // callback, which pushes 'a', and the second dispatch runs the new one.
        dispatcher().registerCallback<Accessor, Hook>([&ran](Accessor*, Hook*) { ran.push_back('B'); });
        // The replaced bridge, and this callback with its captures, still live.
        ran.push_back('a');
    });

    Accessor accessor;
    Hook hook;
    EXPECT_TRUE(dispatcher().dispatch(&accessor, &hook));
    EXPECT_TRUE(dispatcher().dispatch(&accessor, &hook));
    EXPECT_EQ(ran, (std::vector<char>{'A', 'a', 'B'}));
}

TEST(DoubleDispatcher, StaticBridgeRegistersBeforeMainAndCastsToTheHookItself)
{
    DialogProxy proxy;
    TestDialog dialog;
    // Without this offset, a cast back to the hook that skipped the base adjustment would go
    // unnoticed.
    ASSERT_NE(static_cast<void*>(static_cast<DispatchableParamBase*>(&dialog)), static_cast<void*>(&dialog))
        << "the test needs a participant base that is not at the start of the object";
    dialogBinds = 0;
    // &dialog is converted to its DispatchableParamBase subobject, so the bridge must convert it
    // back for boundDialog to equal &dialog and read dialogId 7.
    EXPECT_TRUE(dispatcher().dispatch(&proxy, &dialog));
    EXPECT_EQ(dialogBinds, 1);
    EXPECT_EQ(boundDialog, &dialog);
    EXPECT_EQ(boundDialog->dialogId, 7);
}

namespace {

template <int N>
using Probe = Participant<100, N>;

template <int... N>
std::vector<std::unique_ptr<DispatchableParamBase>> makeProbes(std::integer_sequence<int, N...>)
{
    std::vector<std::unique_ptr<DispatchableParamBase>> probes;
    (probes.push_back(std::make_unique<Probe<N>>()), ...);
    return probes;
}

template <int AccessorN, int HookN>
bool dispatchesAsItsIdsAllow(const std::vector<std::unique_ptr<DispatchableParamBase>>& probes)
{
    // Registers even when the ids are out of range; dispatch must then return false.
    dispatcher().registerCallback<Probe<AccessorN>, Probe<HookN>>([](Probe<AccessorN>*, Probe<HookN>*) {});
    DispatchableParamBase* accessor = probes[AccessorN].get();
    DispatchableParamBase* hook = probes[HookN].get();
    const bool inTable = accessor->typeId() < DoubleDispatcher::maxTypes && hook->typeId() < DoubleDispatcher::maxTypes;
    return dispatcher().dispatch(accessor, hook) == inTable;
}

// 130 new participant types take ids past the table's rows and columns; only
// pairs inside the table are registered and dispatched.
bool refusesTypesBeyondTheTable()
{
    const auto probes = makeProbes(std::make_integer_sequence<int, 130>());
    // The last probe must lie past the table, or the out-of-range cases would test nothing; the
    // pairs put low and high ids in each position.
    return probes.back()->typeId() >= DoubleDispatcher::maxTypes && dispatchesAsItsIdsAllow<1, 0>(probes) &&
           dispatchesAsItsIdsAllow<129, 0>(probes) && dispatchesAsItsIdsAllow<0, 129>(probes) &&
           dispatchesAsItsIdsAllow<129, 128>(probes);
}

} // namespace

// Runs in a child process, so the ids it uses up do not reach the other tests.
TEST(DoubleDispatcherDeathTest, TypesBeyondTheTableAreRefused)
{
    // The child exits with 0 only if every check holds, and its standard error must match the
    // given text.
    EXPECT_EXIT(std::exit(refusesTypesBeyondTheTable() ? 0 : 1),
                ::testing::ExitedWithCode(0), "beyond the 128 participant types");
}
