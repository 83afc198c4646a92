#pragma once

// A headless scene seen through an orthographic camera, and box-shaped scene
// nodes for the pick and render tests.

#include "markers/Collidable.h"
#include "platform/NullDevice.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITriangleSelector.h>
#include <IrrlichtDevice.h>

#include <gtest/gtest.h>

#include <functional>

//! A node that is only its box, with a bounding-box triangle selector (what
//! the engine's ray test needs to see it). Owned by its parent.
class BoxNode : public irr::scene::ISceneNode {
public:
    BoxNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id,
            const irr::core::aabbox3df& box, const irr::core::vector3df& position)
        : irr::scene::ISceneNode(parent, manager, id, position)
        , box_(box)
    {
        irr::scene::ITriangleSelector* selector = manager->createTriangleSelectorFromBoundingBox(this);
        setTriangleSelector(selector);
        selector->drop();
    }
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

private:
    irr::core::aabbox3df box_;
};

//! A pickable box that counts its picks.
class PickNode : public BoxNode, public Collidable {
public:
    PickNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, irr::s32 id,
             const irr::core::aabbox3df& box, const irr::core::vector3df& position)
        : BoxNode(parent, manager, id, box, position)
    {
        setNode(this);
    }
    void onPick(const irr::core::line3df& ray, const irr::core::vector3df& hit,
                const irr::core::position2d<irr::s32>& screen) override
    {
        ++picks;
        lastHit = hit;
        lastScreen = screen;
        lastRay = ray;
        if (whenPicked) {
            const std::function<void()> action = whenPicked; // may destroy this node
            action();
        }
    }
    void onPickLost() override
    {
        ++lost;
        if (whenLost) {
            const std::function<void()> action = whenLost;
            action();
        }
    }

    int picks = 0;
    int lost = 0;
    irr::core::vector3df lastHit;
    irr::core::position2d<irr::s32> lastScreen;
    irr::core::line3df lastRay;
    std::function<void()> whenPicked;
    std::function<void()> whenLost;
};

//! 640 x 480 pixels, 100 pixels per world unit, world (0, 0) at pixel (320, 240),
//! the camera at z = -10 looking along +z with y up.
class OrthoScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = platform::createNullDevice(irr::core::dimension2du(640, 480));
        ASSERT_TRUE(device_);
        scene_ = device_->getSceneManager();
        camera_ = scene_->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, -10), irr::core::vector3df(0, 0, 0));
        irr::core::matrix4 projection;
        projection.buildProjectionMatrixOrthoLH(6.4f, 4.8f, 1.f, 100.f);
        camera_->setProjectionMatrix(projection, true);
        frame();
    }

    //! Node positions and the camera's frustum brought up to date.
    void frame() { scene_->drawAll(); }

    static irr::core::position2d<irr::s32> pixelOf(irr::f32 x, irr::f32 y)
    {
        return {static_cast<irr::s32>(320 + 100 * x), static_cast<irr::s32>(240 - 100 * y)};
    }

    //! A node under the scene root; borrowed (the scene owns it).
    template <class Node>
    Node* add(irr::s32 id, const irr::core::aabbox3df& box, const irr::core::vector3df& position,
              irr::scene::ISceneNode* parent = nullptr)
    {
        Node* node = new Node(parent ? parent : scene_->getRootSceneNode(), scene_, id, box, position);
        node->drop();
        return node;
    }

    platform::EngineRef<irr::IrrlichtDevice> device_;
    irr::scene::ISceneManager* scene_ = nullptr;
    irr::scene::ICameraSceneNode* camera_ = nullptr;
};
