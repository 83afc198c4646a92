#pragma once

// A headless App for the tests of the nodes laid over a canvas (control
// points, markers): a stand-in canvas with a 2 x 2 box, seen by an
// orthographic camera at 100 pixels per world unit, world (0, 0) at pixel
// (640, 512), y up (the App's null device is 1280 x 1024).

#include "app/App.h"
#include "app/DispatchableParam.h"
#include "tests/app/HeadlessAppTest.h"
#include "tools/MouseState.h"

#include <ICameraSceneNode.h>
#include <IGUIEnvironment.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IrrlichtDevice.h>

#include <boost/signals2/connection.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

//! The canvas's part for a marker node: its parent with a 2 x 2 box.
class StandInCanvas : public irr::scene::ISceneNode {
public:
    StandInCanvas(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 4)
    {
    }
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    irr::core::aabbox3df box_{-1, -1, -0.01f, 1, 1, 0.01f};
};

class MarkerNodeTest : public HeadlessAppTest {
protected:
    void SetUp() override
    {
        scene_ = App::instance().device()->getSceneManager();
        canvas_ = new StandInCanvas(scene_->getRootSceneNode(), scene_);
        canvas_->drop();
        lookAlong(irr::core::vector3df(0, 0, 1));
    }
    void TearDown() override
    {
        scene_->clear();
        App::instance().device()->getGUIEnvironment()->clear();
    }

    //! Makes the active camera an orthographic one 10 units back from the
    //! origin, looking along direction; settle() brings it into effect.
    void lookAlong(const irr::core::vector3df& direction)
    {
        irr::scene::ICameraSceneNode* camera = scene_->addCameraSceneNode(
            nullptr, irr::core::vector3df(0, 0, 0) - direction * 10, irr::core::vector3df(0, 0, 0));
        irr::core::matrix4 projection;
        projection.buildProjectionMatrixOrthoLH(12.8f, 10.24f, 1.f, 100.f);
        camera->setProjectionMatrix(projection, true);
    }

    //! Brings positions and the camera's frustum up to date.
    void settle() { scene_->drawAll(); }

    //! The pixel over a world point, seen along z.
    static irr::core::position2di pixelOf(const irr::core::vector2df& p)
    {
        return {static_cast<irr::s32>(640 + 100 * p.X), static_cast<irr::s32>(512 - 100 * p.Y)};
    }
    static void moveMouse(const irr::core::position2di& at)
    {
        mouseState().x = at.X;
        mouseState().y = at.Y;
    }
    //! Puts the cursor over a world point (the node planes sit in front of z 0,
    //! which an orthographic view along z does not change).
    static void moveMouseTo(const irr::core::vector2df& p) { moveMouse(pixelOf(p)); }

    static void expectNear(const irr::core::vector2df& actual, const irr::core::vector2df& expected,
                           const std::string& what, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
        EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
    }

    irr::scene::ISceneManager* scene_ = nullptr;
    StandInCanvas* canvas_ = nullptr;
};

//! One marker node of type Node under the stand-in canvas at depth z, bent by
//! a known morph, 100 pixels a canvas unit, its moved_ and changed_ counted.
template <class Node>
class MarkerNodeFixture : public MarkerNodeTest {
protected:
    using Morph = irr::core::vector2df (*)(const irr::core::vector2df&);

    MarkerNodeFixture(irr::f32 z, Morph morph)
        : z_(z)
        , morph_(morph)
    {
    }

    void SetUp() override
    {
        MarkerNodeTest::SetUp();
        node_ = Node::create(canvas_, scene_);
        node_->setPosition(irr::core::vector3df(0, 0, z_));
        node_->drop();
        settle();
        using irr::core::vector2df;
        held_.push_back(node_->morphPoint_.connect(morph_));
        held_.push_back(node_->canvasToPixel_.connect([](const vector2df& p) { return p * 100.f; }));
        held_.push_back(node_->pixelToCanvas_.connect([](const vector2df& p) { return p / 100.f; }));
        held_.push_back(node_->moved_.connect([this] { ++moved_; }));
        held_.push_back(node_->changed_.connect([this] { ++changed_; }));
    }
    void TearDown() override
    {
        held_.clear();
        MarkerNodeTest::TearDown();
    }

    DispatchableParamBase* hook(const wchar_t* name) const { return node_->find(name); }
    //! The per-frame pick hitting the node at a local point.
    void pickAt(const irr::core::vector2df& p) { node_->onPick({}, irr::core::vector3df(p.X, p.Y, z_), {}); }

    Node* node_ = nullptr;
    int moved_ = 0;
    int changed_ = 0;
    std::vector<boost::signals2::scoped_connection> held_;

private:
    irr::f32 z_;
    Morph morph_;
};
