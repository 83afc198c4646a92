#pragma once

// Screen pixels and world points onto the x/y plane of a canvas child node.
// Shared by the control-point, grid-marker and point-marker nodes.

#include <irrTypes.h>
#include <line3d.h>
#include <vector2d.h>
#include <vector3d.h>

namespace irr::scene { class ISceneNode; }

//! The x/y of a world point in node's local coordinates; (0, 0) when node's
//! absolute transformation cannot be inverted.
irr::core::vector2df worldToNodeLocal(const irr::core::vector3df& world, const irr::scene::ISceneNode* node);

//! Where ray meets the plane through node's absolute position with normal
//! (0, 0, 1), in node's local x/y. False, out untouched, for a ray that runs
//! parallel to the plane (or all but: the meeting point would be noise) or
//! has no length.
bool intersectNodePlane(const irr::core::line3df& ray, const irr::scene::ISceneNode* node,
                        irr::core::vector2df& out);

//! The ray through a screen pixel from node's active camera, met with node's
//! plane (intersectNodePlane). False without an active camera.
bool projectScreenToNode(irr::s32 x, irr::s32 y, irr::scene::ISceneNode* node, irr::core::vector2df& out);

//! projectScreenToNode at the last cursor position (MouseState).
bool projectCursorToNode(irr::scene::ISceneNode* node, irr::core::vector2df& out);
