#pragma once

#include <irrTypes.h>
#include <position2d.h>
#include <vector3d.h>

#include <memory>
#include <string>

namespace irr::gui { class IGUIElement; class IGUIFont; }

//! A symbol label as the attribute collections hold it: a short text shown
//! next to a point. Its owner places the anchor in canvas coordinates; the
//! renderer moves it on screen every frame. Its text is a name of the symbol
//! registry.
class SymbolAttribute {
public:
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    //! The anchor, in the owning node's canvas coordinates.
    virtual void setCanvasPosition(const irr::core::vector3df& position) = 0;
    //! Moves the label's upper-left corner to this screen pixel, keeping its size.
    virtual void setScreenPosition(const irr::core::position2d<irr::s32>& position) = 0;
    virtual const irr::core::vector3df& getCanvasPosition() const = 0;
    //! Shows the text and adds it to the registry's names (when new and not empty).
    virtual void setText(const std::wstring& text) = 0;
    //! Exactly the text last set.
    virtual const std::wstring& getText() const = 0;
    virtual ~SymbolAttribute() = default;
    //! The font to draw with; null returns to the skin's font. Borrowed (the label grabs it).
    virtual void setOverrideFont(irr::gui::IGUIFont* font) = 0;
};

//! A new label (createLocationLabel) under parent (borrowed; the GUI root when
//! null), owned by the returned pointer.
std::shared_ptr<SymbolAttribute> makeSymbolAttribute(irr::gui::IGUIElement* parent = nullptr);
