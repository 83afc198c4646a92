/*
 * Tracks the pickable objects in an intrusive list and maps the scene node under a screen point
 * back to its owner. pick casts one ray from the active camera, tries the two masks in turn, and
 * marks and notifies the first listed owner of the node hit; dropLostPicks then notifies each
 * other marked owner. Owners are matched only by the node pointer they set, so an object whose
 * node is still null is never hit.
 */
#include "markers/CollidableRegistry.h"

#include "app/App.h"
#include "platform/Singleton.h"

#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <algorithm>

CollidableRegistry& CollidableRegistry::instance()
{
    return platform::Singleton<CollidableRegistry>::Instance();
}

CollidableRegistry::~CollidableRegistry() { list_.clear(); }

bool CollidableRegistry::pick(const irr::core::position2d<irr::s32>& screen)
{
    irr::IrrlichtDevice* device = App::instance().device();
    return pick(device ? device->getSceneManager() : nullptr, screen);
}

bool CollidableRegistry::pick(irr::scene::ISceneManager* scene, const irr::core::position2d<irr::s32>& screen)
{
    // The node the last ray test returned: only ever compared, since onPick
    // may have destroyed it.
    const irr::scene::ISceneNode* lastHit = nullptr;
    bool hit = false;
    irr::scene::ISceneCollisionManager* collisions = scene ? scene->getSceneCollisionManager() : nullptr;
    if (!list_.empty() && collisions && scene->getActiveCamera()) {
        const irr::core::line3df ray = collisions->getRayFromScreenCoordinates(screen);
        // toolMask gets a turn only when the fixedMask test finds no node, or finds a node that no
        // listed object owns.
        for (const irr::s32 mask : {fixedMask, toolMask}) {
            irr::core::vector3df point;
            irr::core::triangle3df triangle;
            irr::scene::ISceneNode* node = collisions->getSceneNodeAndCollisionPointFromRay(
                ray, point, triangle, mask, root, !includeDebugObjects);
            // Overwritten by each mask's test, so a miss under toolMask leaves null here even if
            // fixedMask hit an unowned node.
            lastHit = node;
            if (!node)
                continue;
            const List::iterator owner =
                std::find_if(list_.begin(), list_.end(), [node](const Collidable& c) { return c.node_ == node; });
            if (owner == list_.end())
                continue;
            owner->picked_ = 1;
            hit = true;
            owner->onPick(ray, point, screen); // may destroy any node: touch nothing after it
            break;
        }
    }
    // Also runs when no ray was cast, so a scene without a camera drops every mark.
    dropLostPicks(lastHit);
    return hit;
}

void CollidableRegistry::dropLostPicks(const irr::scene::ISceneNode* hitNode)
{
    for (;;) {
        const List::iterator lost = std::find_if(list_.begin(), list_.end(), [hitNode](const Collidable& c) {
            return c.picked_ && c.node_ != hitNode;
        });
        if (lost == list_.end())
            return;
        lost->picked_ = 0;
        lost->onPickLost();
    }
}
