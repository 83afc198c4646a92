#pragma once

// Finding engine GUI elements by layout id, with the kind check the adaptors
// make. Every pointer returned is borrowed: the GUI environment owns the element.

#include <EGUIElementTypes.h>

#include <cstddef>
#include <iterator>

namespace irr::gui {
class IGUIButton;
class IGUICheckBox;
class IGUIComboBox;
class IGUIContextMenu;
class IGUIEditBox;
class IGUIElement;
class IGUIFileOpenDialog;
class IGUIListBox;
class IGUIScrollBar;
class IGUIStaticText;
class IGUITabControl;
class IGUIWindow;
} // namespace irr::gui

//! The element with this id anywhere below the GUI root of the App's device;
//! null when there is no device or no such element.
irr::gui::IGUIElement* findGuiElement(int id);

//! findGuiElement, then the kind check: null unless the element's engine type
//! is one of `accepted`. A typed check (reportMismatch) writes the line
//! "TYPE MISMATCH..." to standard output for an element of another type; a
//! silent check says nothing.
irr::gui::IGUIElement* findGuiElement(int id, const irr::gui::EGUI_ELEMENT_TYPE* accepted, std::size_t count,
                                      bool reportMismatch);

//! The engine types an element interface stands for, and how a lookup checks them.
template <class Element>
struct GuiElementKind;

template <irr::gui::EGUI_ELEMENT_TYPE... Types>
struct TypedGuiElementKind {
    static constexpr irr::gui::EGUI_ELEMENT_TYPE types[] = {Types...};
    static constexpr bool reportMismatch = true;
};

template <irr::gui::EGUI_ELEMENT_TYPE... Types>
struct SilentGuiElementKind {
    static constexpr irr::gui::EGUI_ELEMENT_TYPE types[] = {Types...};
    static constexpr bool reportMismatch = false;
};

// clang-format off
template <> struct GuiElementKind<irr::gui::IGUIStaticText> : TypedGuiElementKind<irr::gui::EGUIET_STATIC_TEXT> {};
template <> struct GuiElementKind<irr::gui::IGUIEditBox> : TypedGuiElementKind<irr::gui::EGUIET_EDIT_BOX> {};
template <> struct GuiElementKind<irr::gui::IGUIListBox> : TypedGuiElementKind<irr::gui::EGUIET_LIST_BOX> {};
template <> struct GuiElementKind<irr::gui::IGUIComboBox> : TypedGuiElementKind<irr::gui::EGUIET_COMBO_BOX> {};
template <> struct GuiElementKind<irr::gui::IGUIButton> : TypedGuiElementKind<irr::gui::EGUIET_BUTTON> {};
template <> struct GuiElementKind<irr::gui::IGUICheckBox> : TypedGuiElementKind<irr::gui::EGUIET_CHECK_BOX> {};
template <> struct GuiElementKind<irr::gui::IGUIFileOpenDialog> : TypedGuiElementKind<irr::gui::EGUIET_FILE_OPEN_DIALOG> {};
template <> struct GuiElementKind<irr::gui::IGUITabControl> : TypedGuiElementKind<irr::gui::EGUIET_TAB_CONTROL> {};
template <> struct GuiElementKind<irr::gui::IGUIScrollBar> : TypedGuiElementKind<irr::gui::EGUIET_SCROLL_BAR> {};
template <> struct GuiElementKind<irr::gui::IGUIWindow> : SilentGuiElementKind<irr::gui::EGUIET_WINDOW, irr::gui::EGUIET_MESSAGE_BOX> {};
template <> struct GuiElementKind<irr::gui::IGUIContextMenu> : SilentGuiElementKind<irr::gui::EGUIET_CONTEXT_MENU, irr::gui::EGUIET_MENU> {};
// clang-format on

//! The element with this id as an `Element`, checked as GuiElementKind says;
//! null when missing or of another kind. Include the engine header of
//! `Element` where this is used.
template <class Element>
Element* findGuiElement(int id)
{
    using Kind = GuiElementKind<Element>;
    return dynamic_cast<Element*>(
        findGuiElement(id, Kind::types, std::size(Kind::types), Kind::reportMismatch));
}
