/*
 * Shared helpers for the camera and canvas-manager tests: a cursor whose relative position the
 * test sets, a canvas that only reports a fixed bounding box, and builders for mouse input and
 * key-release records. Everything else the interfaces require is either a no-op or a fixed answer.
 */
#pragma once

// Small stand-ins shared by the camera and canvas-manager tests.

#include "app/NamedAccess.h"
#include "canvas/CanvasNode.h"

#include <ICursorControl.h>
#include <IEventReceiver.h>

//! A cursor that stays where the test puts it.
class FakeCursor : public irr::gui::ICursorControl {
public:
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    // Only the relative (0 to 1) position is kept. The pixel setters do nothing and getPosition
    // always answers (0, 0), so only getRelativePosition follows what the test sets.
    void setPosition(const irr::core::position2d<irr::f32>& pos) override { relative_ = pos; }
    void setPosition(irr::f32 x, irr::f32 y) override { relative_.set(x, y); }
    void setPosition(const irr::core::position2d<irr::s32>&) override {}
    void setPosition(irr::s32, irr::s32) override {}
    const irr::core::position2d<irr::s32>& getPosition() override { return pixel_; }
    irr::core::position2d<irr::f32> getRelativePosition() override { return relative_; }
    void setReferenceRect(irr::core::rect<irr::s32>* = 0) override {}

private:
    // Starts at the centre of the window.
    irr::core::position2d<irr::f32> relative_{0.5f, 0.5f};
    irr::core::position2d<irr::s32> pixel_{0, 0};
};

//! A canvas that is nothing but its box.
class BoxCanvas : public CanvasNode {
public:
    BoxCanvas(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, const irr::core::aabbox3df& box)
        : CanvasNode(parent, manager), box_(box)
    {
    }
    void render() override {}
    // The box given at construction is the only state. The marker getters return null, and
    // getNamedAccess returns a default-constructed table.
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    void setDisplayMode(const irr::s32&) override {}
    void setEditMode(irr::s32) override {}
    void clearEditMode() override {}
    void setPixelOrigin(irr::s32) override {}
    PointMarkerNode* getPointMarkerNode() override { return nullptr; }
    GridMarkerNode* getGridMarkerNode() override { return nullptr; }
    ControlPointNode* getControlPointNode() override { return nullptr; }
    NamedAccess& getNamedAccess() override { return table_; }
    void refresh() override {}
    void loadImage(ImageRequest) override {}
    void setGeometry(const irr::core::rectf&, const irr::core::dimension2di&) override {}
    void setPixelSize(const irr::core::dimension2di&) override {}
    void copyFrom(const CanvasNode*) override {}

private:
    irr::core::aabbox3df box_;
    NamedAccess table_;
};

// Every field not set here is zeroed by the value-initialisation, so button states and the shift
// flag are clear; wheel defaults to 0.
inline irr::SEvent::SMouseInput mouseInput(irr::EMOUSE_INPUT_EVENT kind, bool control, irr::f32 wheel = 0.f)
{
    irr::SEvent::SMouseInput input{};
    input.Event = kind;
    input.Control = control;
    input.Wheel = wheel;
    return input;
}

// A key-up record with only the key and the control flag set; all other fields are zero.
inline irr::SEvent::SKeyInput keyRelease(irr::EKEY_CODE key, bool control)
{
    irr::SEvent::SKeyInput input{};
    input.Key = key;
    input.PressedDown = false;
    input.Control = control;
    return input;
}
