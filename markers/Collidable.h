#pragma once

#include <irrTypes.h>
#include <line3d.h>
#include <position2d.h>
#include <vector3d.h>

#include <boost/intrusive/list_hook.hpp>

namespace irr::scene { class ISceneNode; }

//! The pickable part of a scene node. Building one links it at the tail of
//! CollidableRegistry's list (making the registry on first use); destroying
//! it unlinks it.
//!
//! What an owning node does:
//! - derives from Collidable beside its engine scene-node base and gives the
//!   engine constructor its pick id: canvas 4, control points 8, point
//!   markers 16, grid marker 32 (the registry's masks select by these bits);
//! - gives itself a triangle selector (the engine's ray test skips nodes
//!   without one) and then calls setNode(this) (joinPickByBoundingBox in
//!   markers/SceneNodeSupport.h does both, with a bounding-box selector);
//! - overrides onPick: converts the hit point into its own local
//!   coordinates, lets its attribute accept a CanvasAttributePicker there,
//!   and posts cev::EvFocused with its named-access hook.
//! onPick may post events that destroy any node, its own included: the
//! registry touches nothing of the object once onPick has been called.
class Collidable {
public:
    Collidable();
    Collidable(const Collidable&) = delete;
    Collidable& operator=(const Collidable&) = delete;

    //! This frame's ray hit the node: ray and hit point in world coordinates,
    //! screen in window pixels. Called on every frame the cursor stays over
    //! the node. Does nothing by default.
    virtual void onPick(const irr::core::line3df& ray, const irr::core::vector3df& hit,
                        const irr::core::position2d<irr::s32>& screen);
    //! The previous pick hit this object and this one did not. Does nothing
    //! by default.
    virtual void onPickLost();
    //! Leaves the registry.
    virtual ~Collidable();

    //! The node whose ray hits count for this object (borrowed; null until
    //! set, and a null node is never matched).
    void setNode(irr::scene::ISceneNode* node) { node_ = node; }
    irr::scene::ISceneNode* node() const { return node_; }
    //! True while this object is the one the last pick hit.
    bool picked() const { return picked_ != 0; }

private:
    friend class CollidableRegistry;
    typedef boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> Hook;

    //! A member hook, so that a node may also sit in other intrusive lists
    //! through base hooks (the canvas does).
    Hook hook_;
    irr::u8 picked_ = 0;
    irr::scene::ISceneNode* node_ = nullptr;
};
