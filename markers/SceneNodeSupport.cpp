/*
 * Engine-side helpers shared by the canvas and the nodes laid over it: box-based picking,
 * transparent-pass registration, the parent's box, debug boxes and label placement. Each helper
 * takes the node by reference and reaches the engine through the node's scene manager.
 */
#include "markers/SceneNodeSupport.h"

#include "markers/CanvasAttributeRenderer.h"
#include "markers/Collidable.h"
#include "markers/SymbolCollection.h"

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ITriangleSelector.h>
#include <IVideoDriver.h>
#include <SMaterial.h>

void joinPickByBoundingBox(irr::scene::ISceneNode& node, Collidable& pickable)
{
    if (irr::scene::ISceneManager* manager = node.getSceneManager()) {
        irr::scene::ITriangleSelector* selector = manager->createTriangleSelectorFromBoundingBox(&node);
        node.setTriangleSelector(selector);
        // setTriangleSelector grabs the selector, so dropping the creation reference leaves the
        // node as its only holder.
        selector->drop();
    }
    pickable.setNode(&node);
}

void registerInTransparentPass(irr::scene::ISceneNode& node)
{
    if (node.isVisible())
        node.getSceneManager()->registerNodeForRendering(&node, irr::scene::ESNRP_TRANSPARENT);
    // The qualified call runs the base step, not the node's override, so an override that calls
    // this helper does not recurse.
    node.irr::scene::ISceneNode::OnRegisterSceneNode();
}

const irr::core::aabbox3df& parentBoundingBox(const irr::scene::ISceneNode& node)
{
    // A static is used, so the returned reference stays valid after the call returns.
    static const irr::core::aabbox3df none(0, 0, 0, 0, 0, 0);
    return node.getParent() ? node.getParent()->getBoundingBox() : none;
}

void drawDebugBoxes(const irr::scene::ISceneNode& node, const irr::video::SMaterial& material,
                    const irr::core::aabbox3df& first, irr::video::SColor firstColour,
                    const irr::core::aabbox3df& second, irr::video::SColor secondColour)
{
    if (!(node.isDebugDataVisible() & irr::scene::EDS_BBOX))
        return;
    irr::video::IVideoDriver* driver = node.getSceneManager()->getVideoDriver();
    driver->setMaterial(material);
    // The boxes are in node-local coordinates and are placed by the node's absolute
    // transformation.
    driver->setTransform(irr::video::ETS_WORLD, node.getAbsoluteTransformation());
    driver->draw3DBox(first, firstColour);
    driver->draw3DBox(second, secondColour);
}

void placeLabels(irr::scene::ISceneNode& node, SymbolCollection& labels)
{
    CanvasAttributeRenderer renderer(node.getSceneManager(), node.getAbsoluteTransformation());
    labels.Accept(renderer);
}
