#pragma once

#include <SColor.h>
#include <aabbox3d.h>

namespace irr::scene { class ISceneNode; }
namespace irr::video { class SMaterial; }

class Collidable;
class SymbolCollection;

//! The engine plumbing the canvas and the nodes laid over it share.

//! Gives node a triangle selector of its bounding box (none while node has
//! no scene manager), then makes node the one whose ray hits pickable takes.
void joinPickByBoundingBox(irr::scene::ISceneNode& node, Collidable& pickable);

//! An OnRegisterSceneNode body: while node is visible, registers it for the
//! transparent pass; then the engine's step (the children).
void registerInTransparentPass(irr::scene::ISceneNode& node);

//! An OnRegisterSceneNode step: moves each label over its anchor on screen.
//! Labels are GUI elements, shown whether or not the engine draws node, so
//! they are placed here, before culling: a node off screen takes them along.
void placeLabels(irr::scene::ISceneNode& node, SymbolCollection& labels);

//! The parent's box, so a child is hit over the whole canvas; an empty box
//! without a parent.
const irr::core::aabbox3df& parentBoundingBox(const irr::scene::ISceneNode& node);

//! While node's debug data include the bounding box: first, then second,
//! drawn in node's frame with material (in their colours).
void drawDebugBoxes(const irr::scene::ISceneNode& node, const irr::video::SMaterial& material,
                    const irr::core::aabbox3df& first, irr::video::SColor firstColour,
                    const irr::core::aabbox3df& second, irr::video::SColor secondColour);
