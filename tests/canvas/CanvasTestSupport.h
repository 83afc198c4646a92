#pragma once

// A headless application for canvas tests: the App runs on the null driver,
// canvases come from the canvas manager and are released after each test.

#include "app/App.h"
#include "app/ListAccessor.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasManager.h"
#include "canvas/CanvasNodeImpl.h"
#include "canvas/ControlPointNode.h"
#include "project/ImageSourceManager.h"
#include "project/SymbolRegistry.h"
#include "tests/jotter/LogCaptureSupport.h"

#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PropertyStore::instance().setString(L"app.path", L".");
        ASSERT_TRUE(App::instance().init(irr::video::EDT_NULL));
        ImageSourceManager::instance().setSceneManager(App::instance().device()->getSceneManager());
    }
    static void TearDownTestSuite()
    {
        CanvasManager::instance().releaseAll();
        ImageSourceManager::instance().releaseDevice();
        App::instance().releaseDevice();
    }
    void TearDown() override
    {
        CanvasManager::instance().releaseAll();
        CanvasManager::instance().setEditType(L"default");
    }

    //! A canvas of the manager, sized and refreshed as the add-canvas command does.
    static CanvasNodeImpl* addCanvas(irr::s32 width = 100, irr::s32 height = 100)
    {
        std::shared_ptr<CanvasNode> canvas = CanvasManager::instance().createCanvas();
        EXPECT_TRUE(canvas);
        if (!canvas)
            return nullptr;
        canvas->setPixelSize(irr::core::dimension2di(width, height));
        canvas->refresh();
        CanvasManager::instance().relayout(nullptr);
        CanvasManager::instance().setEditType(CanvasManager::instance().editTypeName());
        return dynamic_cast<CanvasNodeImpl*>(canvas.get());
    }

    //! Adds a control point and re-morphs the canvas.
    static void addPoint(CanvasNodeImpl* canvas, irr::core::vector2df origin, irr::core::vector2df dest,
                         const std::wstring& symbol = L"")
    {
        canvas->getControlPointNode()->addControlPoint(origin, dest, symbol);
        canvas->refresh();
    }

    //! The values of a list hook of the canvas table.
    template <class T>
    static std::vector<T> list(CanvasNodeImpl* canvas, const wchar_t* key)
    {
        ListAccessor<T> accessor(canvas->find(key));
        std::vector<T> values;
        for (unsigned long i = 0; i < accessor.size_(); ++i)
            values.push_back(accessor.get_(i));
        return values;
    }

    //! As after a restart: no canvas, no symbol name, no image record.
    static void emptyRegistries()
    {
        CanvasManager::instance().releaseAll();
        SymbolRegistry::instance().prune();
        ImageSourceManager::instance().releaseDevice();
        ImageSourceManager::instance().setSceneManager(App::instance().device()->getSceneManager());
    }

    //! The lines logged on channel while action runs (the channel switched on).
    static std::vector<std::wstring> logged(const char* channel, const std::function<void()>& action)
    {
        return loggedLines(channel, action);
    }
};
