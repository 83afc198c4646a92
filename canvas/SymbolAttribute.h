#pragma once

#include <irrTypes.h>
#include <position2d.h>
#include <vector3d.h>

#include <boost/shared_ptr.hpp>

#include <string>

namespace irr::gui { class IGUIFont; }

//! A text label floating next to a control point or point marker: anchored
//! in canvas coordinates, placed on screen by the renderer every frame.
class SymbolAttribute {
public:
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setCanvasPosition(const irr::core::vector3df& anchor) = 0;
    virtual void setScreenPosition(const irr::core::position2d<irr::s32>& upperLeft) = 0;
    virtual const irr::core::vector3df& getCanvasPosition() const = 0;
    virtual void setText(const std::wstring& text) = 0;
    virtual const std::wstring& getText() const = 0;
    virtual ~SymbolAttribute() = default;
    //! Borrowed; the GUI environment keeps fonts alive.
    virtual void setOverrideFont(irr::gui::IGUIFont* font) = 0;
};

//! A new label owned by the returned pointer (defined with the label
//! implementation).
boost::shared_ptr<SymbolAttribute> makeSymbolAttribute();
