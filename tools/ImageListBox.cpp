/*
 * Keeps a list box filled from ImageSourceManager's image names and drives a tooltip static text
 * from the list adaptor's selection-change and mouse-leave signals. connectHooks wires the two
 * tooltip slots and centres the tooltip's text. refill is called with the manager each time its
 * image set changes. Every method returns quietly when an adaptor is null or wraps no element.
 */
#include "tools/ImageListBox.h"

#include "project/ImageSourceManager.h"
#include "tools/ListBoxAdaptor.h"
#include "tools/StaticTextAdaptor.h"

#include <IGUIListBox.h>
#include <IGUIStaticText.h>

#include <string>
#include <utility>

ImageListBox::ImageListBox(std::shared_ptr<ListBoxAdaptor> list, std::shared_ptr<StaticTextAdaptor> tooltip)
    : list_(std::move(list)), tooltip_(std::move(tooltip))
{
}

void ImageListBox::refill(const ImageSourceManager* manager)
{
    // Either adaptor may be null or may wrap no element; in both cases refill leaves the GUI
    // untouched.
    irr::gui::IGUIListBox* box = list_ ? list_->element() : nullptr;
    if (!box || !manager)
        return;
    // Clearing first keeps names from a previous load or a reset from staying behind or appearing
    // twice.
    box->clear();
    for (const std::wstring& name : manager->imageNames())
        box->addItem(name.c_str());
}

void ImageListBox::showTooltip(irr::gui::IGUIListBox* box)
{
    irr::gui::IGUIStaticText* tip = tooltip_ ? tooltip_->element() : nullptr;
    if (!box || !tip)
        return;
    const irr::s32 index = box->getSelected();
    // getSelected gives -1 with nothing selected; the upper bound also catches an index beyond the
    // current item count.
    if (index < 0 || static_cast<irr::u32>(index) >= box->getItemCount()) {
        tip->setVisible(false);
        return;
    }
    const std::wstring name = box->getListItem(static_cast<irr::u32>(index));
    // The path comes from ImageSourceManager::instance(), not from the manager last passed to
    // refill.
    const std::wstring text =
        L"\"" + name + L"\" path=\"" + ImageSourceManager::instance().pathOf(name) + L"\"";
    tip->setVisible(true);
    tip->setText(text.c_str());
    // Rows are taken to be 17.5 pixels high.
    const irr::core::recti list = box->getAbsolutePosition();
    const irr::s32 left = list.LowerRightCorner.X;
    // Worked example: for index 4, top is the list's top plus int(17.5 * 4 - 1) = 69 pixels. The
    // left edge is the list's right edge. These absolute list coordinates are used directly as the
    // tooltip's relative position.
    const irr::s32 top = list.UpperLeftCorner.Y + static_cast<irr::s32>(17.5f * static_cast<float>(index) - 1.f);
    // The box is the text's size padded by 10 pixels across and 4 pixels down.
    tip->setRelativePosition(irr::core::recti(left, top, left + tip->getTextWidth() + 10,
                                              top + tip->getTextHeight() + 4));
    // Raising it within its parent draws it over the list and the other siblings.
    if (irr::gui::IGUIElement* parent = tip->getParent())
        parent->bringToFront(tip);
}

void ImageListBox::hideTooltip(irr::gui::IGUIListBox*)
{
    if (irr::gui::IGUIStaticText* tip = tooltip_ ? tooltip_->element() : nullptr)
        tip->setVisible(false);
}

void ImageListBox::connectHooks()
{
    // Both adaptors are ours, so these connections end with us.
    if (list_) {
        list_->changed_.connect([this](irr::gui::IGUIListBox* box) { showTooltip(box); });
        list_->left_.connect([this](irr::gui::IGUIListBox* box) { hideTooltip(box); });
    }
    if (irr::gui::IGUIStaticText* tip = tooltip_ ? tooltip_->element() : nullptr)
        tip->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
}
