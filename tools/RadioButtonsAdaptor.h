#pragma once

#include "app/Signals.h"
#include "tools/GuiElementAdaptorBase.h"

#include <memory>
#include <vector>

//! Wraps a group of push buttons (typed checks) that act as radio buttons.
//! On EGET_BUTTON_CLICKED from a button of the group (see click()) released_
//! fires for each button raised, then pressed_ for each button pressed; each
//! passes that button. Every event is logged on "GUI". Held by a shared
//! pointer, the group outlives a click whose slot lets go of it.
class RadioButtonsAdaptor : public VisitableAdaptor<RadioButtonsAdaptor>,
                            public std::enable_shared_from_this<RadioButtonsAdaptor> {
public:
    //! Looks each id up in order (addButton); `exclusive` keeps one button down.
    RadioButtonsAdaptor(const std::vector<int>& ids, bool exclusive);

    //! Appends the button with this id; nothing when it is missing, of another
    //! type or already held.
    void addButton(int id);

    //! The radio step for a click on `caller`. States are read as the engine
    //! left them: a push button toggles itself before it reports the click.
    //! Exclusive: `caller` ends down, every other button up; a button that
    //! was down and is raised fires released_, one that was down and stays
    //! down fires pressed_ (so a click on the button that was already down,
    //! which the engine just raised, presses it again silently). Not
    //! exclusive: `caller` keeps its state (pressed_ when down, released_ when
    //! up) and every other button that was down is raised (released_).
    //! All released_ fire before any pressed_.
    void click(irr::gui::IGUIButton* caller);

    //! The buttons held (borrowed), in the order the ids were given.
    const std::vector<irr::gui::IGUIButton*>& buttons() const { return buttons_; }
    bool exclusive() const { return exclusive_; }

    //! A button of the group went (or stayed) down.
    Signal<void(irr::gui::IGUIButton*)> pressed_;
    //! A button of the group went up.
    Signal<void(irr::gui::IGUIButton*)> released_;

private:
    std::vector<irr::gui::IGUIButton*> buttons_;
    bool exclusive_;
};

//! Dresses the button at `index` of the group as an icon: alpha channel on, no
//! text, and the textures "icons/simple/<normal>" and "icons/simple/<pressed>"
//! (from the engine's file system, so the mounted runtime data is searched) as
//! its normal and pressed images. A null name leaves that image alone, a
//! texture that does not load leaves it unset, an index past the group does nothing.
void setButtonIcons(std::size_t index, RadioButtonsAdaptor& adaptor, const char* normal, const char* pressed);
