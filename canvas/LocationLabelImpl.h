#pragma once

#include "app/Signals.h"
#include "canvas/SymbolAttribute.h"
#include "platform/EngineRef.h"

#include <memory>

namespace irr::gui { class IGUIElement; class IGUIStaticText; }
class StaticTextAdaptor;
class SymbolEntry;

//! A symbol label: one GUI static text with a half-white background that
//! turns opaque and takes the GUI focus while hovered, and the label's entry
//! in the symbol registry. The text sits under the given parent (borrowed; a
//! collection's LabelLayer) or on the GUI root, placed in screen pixels and
//! clipped only by the screen. Element ids count up from 10001, one per
//! label made. Without an engine device the label has no element and keeps
//! only its text and anchor.
class LocationLabelImpl : public SymbolAttribute {
public:
    explicit LocationLabelImpl(irr::gui::IGUIElement* parent = nullptr);
    //! Removes the static text from its parent, if it still has one (a search
    //! of the parent's children), then leaves the registry.
    ~LocationLabelImpl() override;

    bool isVisible() const override;
    void setVisible(bool visible) override;
    void setCanvasPosition(const irr::core::vector3df& position) override;
    //! Places the text's upper-left corner at that screen pixel, wherever its parent lies.
    void setScreenPosition(const irr::core::position2d<irr::s32>& position) override;
    const irr::core::vector3df& getCanvasPosition() const override;
    //! Renames the entry, shows its name and sizes the element to the text
    //! (skin's default font) plus 4 pixels each way, keeping its upper-left corner.
    void setText(const std::wstring& text) override;
    const std::wstring& getText() const override;
    void setOverrideFont(irr::gui::IGUIFont* font) override;

    //! The label's element: held by the label (grabbed), so valid while the
    //! label lives even after the GUI environment let go of it; null without a device.
    irr::gui::IGUIStaticText* staticText() const { return text_.get(); }

private:
    void onHovered();
    void onLeft();

    platform::EngineRef<irr::gui::IGUIStaticText> text_;
    std::shared_ptr<StaticTextAdaptor> adaptor_;
    std::shared_ptr<SymbolEntry> entry_;
    irr::core::vector3df anchor_;
    ConnectionHolder connections_;
};

//! A new label under parent (the GUI root when null), owned by the caller.
std::unique_ptr<LocationLabelImpl> createLocationLabel(irr::gui::IGUIElement* parent = nullptr);
