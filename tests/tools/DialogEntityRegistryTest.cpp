/*
 * Checks that the shared DialogEntityRegistry returns the entity last registered under a name. A
 * released entity is no longer found, and unknown, empty or null names give null. makeInstance
 * hands back the same object each time.
 */
#include "tools/DialogEntityRegistry.h"

#include "app/DispatchableParam.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An empty entity type, enough to be registered and compared.
struct Entity : DispatchableParam<Entity> {};

} // namespace

TEST(DialogEntityRegistry, FindsLiveEntitiesByNameOnly)
{
    DialogEntityRegistry& registry = DialogEntityRegistry::makeInstance();
    auto first = std::make_shared<Entity>();
    auto second = std::make_shared<Entity>();
    auto dying = std::make_shared<Entity>();
    registry.registerEntity(L"registryTest.a", first);
    registry.registerEntity(L"registryTest.a", second);
    registry.registerEntity(L"registryTest.gone", dying);
    dying.reset();

    EXPECT_EQ(registry.findEntity(L"registryTest.a"), second) << "a second registration replaces the first";
    EXPECT_EQ(registry.findEntity(L"registryTest.gone"), nullptr) << "the registry does not keep a dialog alive";
    for (const wchar_t* name : {L"edge", L"lmarker", L"none", L"default", L""})
        EXPECT_EQ(registry.findEntity(name), nullptr);
    EXPECT_EQ(registry.findEntity(nullptr), nullptr);
    EXPECT_EQ(&DialogEntityRegistry::makeInstance(), &registry);
}
