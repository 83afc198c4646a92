#pragma once

#include <ISceneNode.h>

#include <boost/intrusive/list_hook.hpp>

//! One canvas: an engine scene node (pick id 4) that links itself into the
//! canvas manager's display order and unlinks itself when it dies.
class CanvasNode
    : public irr::scene::ISceneNode,
      public boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
public:
    CanvasNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
        : irr::scene::ISceneNode(parent, manager, 4)
    {
    }
};
