#pragma once

// The base of the test fixtures that need Velmo's App: each test suite runs
// it on the engine's null driver and releases its device at the end.

#include "app/App.h"
#include "app/PropertyStore.h"

#include <gtest/gtest.h>

class HeadlessAppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PropertyStore::instance().setString(L"app.path", L".");
        ASSERT_TRUE(App::instance().init(irr::video::EDT_NULL));
    }
    static void TearDownTestSuite() { App::instance().releaseDevice(); }
};
