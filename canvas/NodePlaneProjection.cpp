/*
 * Maps world points and screen pixels onto a node's local x/y plane. A screen pixel becomes a
 * camera ray, and the ray meets the world plane through the node's position. The hit is then taken
 * into the node's frame by the inverse absolute transformation, and z is dropped.
 */
#include "canvas/NodePlaneProjection.h"

#include "tools/MouseState.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <matrix4.h>
#include <plane3d.h>

#include <cmath>

using irr::core::vector2df;
using irr::core::vector3df;

vector2df worldToNodeLocal(const vector3df& world, const irr::scene::ISceneNode* node)
{
    irr::core::matrix4 inverse;
    if (!node->getAbsoluteTransformation().getInverse(inverse))
        return vector2df(0.f, 0.f);
    vector3df local = world;
    inverse.transformVect(local);
    return vector2df(local.X, local.Y);
}

bool intersectNodePlane(const irr::core::line3df& ray, const irr::scene::ISceneNode* node, vector2df& out)
{
    const vector3df direction = ray.getVector();
    // The normal is world z, not the node's rotated z.
    const irr::core::plane3df plane(node->getAbsolutePosition(), vector3df(0.f, 0.f, 1.f));
    // A grazing ray meets the plane somewhere far off and meaningless.
    const irr::f32 length = direction.getLength();
    // The test is relative to the ray's length. Direction (1000, 0, 0.0005) has a dot product of
    // 0.0005 against a limit of 0.001 and is refused.
    if (length == 0.0 || std::fabs(plane.Normal.dotProduct(direction)) <= 1e-6f * length)
        return false;
    vector3df hit;
    if (!plane.getIntersectionWithLine(ray.start, direction, hit))
        return false;
    out = worldToNodeLocal(hit, node);
    return true;
}

bool projectScreenToNode(irr::s32 x, irr::s32 y, irr::scene::ISceneNode* node, vector2df& out)
{
    irr::scene::ISceneManager* scene = node->getSceneManager();
    // The ray needs all three: the scene manager, its active camera and its collision manager.
    if (!scene || !scene->getActiveCamera() || !scene->getSceneCollisionManager())
        return false;
    const irr::core::line3df ray = scene->getSceneCollisionManager()->getRayFromScreenCoordinates(
        irr::core::position2di(x, y), scene->getActiveCamera());
    return intersectNodePlane(ray, node, out);
}

bool projectCursorToNode(irr::scene::ISceneNode* node, vector2df& out)
{
    const MouseState& mouse = mouseState();
    return projectScreenToNode(mouse.x, mouse.y, node, out);
}
