#pragma once

#include <memory>

class ImageSourceManager;
class ListBoxAdaptor;
class StaticTextAdaptor;
namespace irr::gui { class IGUIListBox; }

//! Keeps the image list box in step with the loaded images (their unique
//! names, in load order) and shows a tooltip with the chosen image's name and
//! path beside it. Built and wired by the main window builder.
class ImageListBox {
public:
    //! list: the list box (600); tooltip: the static text it shows the tooltip in.
    ImageListBox(std::shared_ptr<ListBoxAdaptor> list, std::shared_ptr<StaticTextAdaptor> tooltip);
    ImageListBox(const ImageListBox&) = delete;
    ImageListBox& operator=(const ImageListBox&) = delete;

    //! Clears the list box, then adds the manager's image names in order.
    void refill(const ImageSourceManager* manager);
    //! Shows `"name" path="relative path"` beside the selected entry, on top;
    //! with no entry selected it hides the tooltip instead.
    void showTooltip(irr::gui::IGUIListBox* box);
    //! Hides the tooltip.
    void hideTooltip(irr::gui::IGUIListBox* box);
    //! Connects the list box's selection change and mouse leave to the two
    //! tooltip slots; centres the tooltip's text.
    void connectHooks();

private:
    std::shared_ptr<ListBoxAdaptor> list_;
    std::shared_ptr<StaticTextAdaptor> tooltip_;
};
