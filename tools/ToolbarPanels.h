#pragma once

// The toolbar window's own panels: the display-mode buttons and the symbol list.
// (The edit-type and tool buttons belong to MyGuiTool.)

#include "app/Signals.h"

#include <cstddef>
#include <memory>

class ListBoxAdaptor;
class RadioButtonsAdaptor;
namespace irr::gui { class IGUIButton; }

//! The display-mode buttons 313, 314, 315 (exclusive): source, target or
//! morphed image on every canvas.
class LayerTool {
public:
    //! Wraps the three buttons and gives them their icons.
    LayerTool();
    LayerTool(const LayerTool&) = delete;
    LayerTool& operator=(const LayerTool&) = delete;

    //! Sets the display mode of the pressed button on every canvas; another id does nothing.
    void onButton(irr::gui::IGUIButton* button);

    const std::shared_ptr<RadioButtonsAdaptor>& buttons() const { return buttons_; }

private:
    static constexpr int ids_[3] = {313, 314, 315};
    std::shared_ptr<RadioButtonsAdaptor> buttons_;
};

//! The symbol list box (451): refilled from the symbol registry whenever its
//! names change. The registry connections end with this object.
class LocationLabelTool {
public:
    //! Connects to the symbol registry (created if needed); the list stays empty until the names change.
    LocationLabelTool();
    LocationLabelTool(const LocationLabelTool&) = delete;
    LocationLabelTool& operator=(const LocationLabelTool&) = delete;

    //! The list box's adaptor; set by the builder right after construction.
    void setList(const std::shared_ptr<ListBoxAdaptor>& list) { list_ = list; }
    //! Empties the list box and adds every registry name in order; nothing without a list box.
    void refill();

private:
    std::shared_ptr<ListBoxAdaptor> list_;
    ConnectionHolder connections_;
};

//! One button of a group: its icon files under "icons/simple" and its tooltip.
struct ButtonIcons {
    int id;
    const char* normal;
    const char* pressed;
    const wchar_t* tip;
};

//! The edit-type buttons, in group order (500, 501, 502, 900, 901, 902, 505).
extern const ButtonIcons editTypeButtons[7];
//! The tool buttons, in group order (904, 905, 907).
extern const ButtonIcons toolButtons[3];
//! The display-mode buttons, in group order (313, 314, 315).
extern const ButtonIcons displayModeButtons[3];

//! Gives each listed button of the group its icons and tooltip, found by id,
//! so a button the layout lacks shifts no icon onto its neighbour.
void setGroupIcons(RadioButtonsAdaptor& group, const ButtonIcons* buttons, std::size_t count);
template <std::size_t N>
void setGroupIcons(RadioButtonsAdaptor& group, const ButtonIcons (&buttons)[N])
{
    setGroupIcons(group, buttons, N);
}

//! The edit type an edit-type button stands for ("dest", ..., "canvas"), or null for another id.
const wchar_t* editTypeOfButton(int id);
//! The display mode a display-mode button stands for, or -1 for another id.
int displayModeOfButton(int id);
