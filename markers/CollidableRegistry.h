#pragma once

#include "markers/Collidable.h"

#include <irrTypes.h>
#include <position2d.h>

#include <boost/intrusive/list.hpp>

#include <cstddef>

namespace irr::scene {
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

//! Every live Collidable, in the order they were built; picks the node under
//! the cursor once per frame. Main thread only.
class CollidableRegistry {
public:
    //! Made on first use, destroyed at exit; a use after that throws
    //! std::logic_error("Dead Reference Detected") and the next use makes a
    //! new, empty registry.
    static CollidableRegistry& instance();

    CollidableRegistry() = default;
    CollidableRegistry(const CollidableRegistry&) = delete;
    CollidableRegistry& operator=(const CollidableRegistry&) = delete;
    //! Detaches every object still listed (their destruction is then a no-op).
    ~CollidableRegistry();

    //! pick() on the application's scene; false without an engine device.
    bool pick(const irr::core::position2d<irr::s32>& screen);
    //! Casts the ray through screen (window pixels) from the active camera,
    //! with fixedMask and then with toolMask, and gives the first listed
    //! object whose node the ray hits Collidable::onPick, marking it. Every
    //! other marked object then gets Collidable::onPickLost and loses its
    //! mark. True when an object was hit. An empty registry, a null scene or
    //! no active camera hit nothing.
    bool pick(irr::scene::ISceneManager* scene, const irr::core::position2d<irr::s32>& screen);

    //! Number of listed objects.
    std::size_t size() const { return list_.size(); }

    //! Scene-node id mask of the current edit type; written by the canvas manager.
    irr::s32 toolMask = -1;
    //! Mask tried first; set once at start-up.
    irr::s32 fixedMask = -1;
    //! Debug-object nodes count as hits.
    bool includeDebugObjects = true;
    //! Where the ray test starts (borrowed); null for the whole scene.
    irr::scene::ISceneNode* root = nullptr;

private:
    friend class Collidable;
    typedef boost::intrusive::list<
        Collidable, boost::intrusive::member_hook<Collidable, Collidable::Hook, &Collidable::hook_>,
        boost::intrusive::constant_time_size<false>>
        List;

    void append(Collidable& object) { list_.push_back(object); }
    //! onPickLost to every marked object whose node is not hitNode; the walk
    //! starts afresh after each call, since the call may destroy objects.
    void dropLostPicks(const irr::scene::ISceneNode* hitNode);

    List list_;
};
