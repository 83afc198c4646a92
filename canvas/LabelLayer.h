#pragma once

#include "platform/EngineRef.h"

namespace irr::gui { class IGUIElement; }

//! The GUI element that the labels of one collection sit under: a plain,
//! empty element on the GUI root that draws only its labels. It lies far off
//! the screen (an element has at least one pixel, and the pointer must never
//! find it there); its labels place themselves in screen pixels and are not
//! clipped by it. Removing it from the root lets go of all its labels'
//! elements in one pass over its own children, where each label on the root
//! would cost a search of the root's children.
class LabelLayer {
public:
    LabelLayer();
    LabelLayer(const LabelLayer&) = delete;
    LabelLayer& operator=(const LabelLayer&) = delete;
    //! Removes the element from the GUI; labels still alive keep their own
    //! elements, then outside the GUI.
    ~LabelLayer();

    //! The parent for new labels (borrowed; the layer grabs it), made on
    //! first use. A fresh one when the GUI let go of the last (cleared, or a
    //! new engine device). Null without an engine device.
    irr::gui::IGUIElement* element();

private:
    platform::EngineRef<irr::gui::IGUIElement> element_;
};
