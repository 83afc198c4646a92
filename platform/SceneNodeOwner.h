#pragma once

// Shared ownership of an engine scene node without breaking the engine's own
// reference count: other holders (the parent, an animator, a tool) may still
// have grabbed the node, so it is never deleted directly.

#include <ISceneNode.h>

#include <memory>

namespace platform {

//! Takes over the creation reference of node (made with new or a create*
//! call). Releasing the last copy takes the node out of the scene and drops
//! that reference; the node dies then unless someone else still grabs it.
//! A null node gives an empty pointer.
template <class Node>
std::shared_ptr<Node> shareSceneNode(Node* node)
{
    if (!node)
        return nullptr;
    return std::shared_ptr<Node>(node, [](Node* held) {
        held->remove();
        held->drop();
    });
}

} // namespace platform
