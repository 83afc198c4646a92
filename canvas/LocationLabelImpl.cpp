/*
 * Implements a canvas location label as an Irrlicht static text under a given parent, keeping its
 * text in a SymbolEntry and a canvas anchor point beside it. Hover and leave signals from a
 * StaticTextAdaptor switch the background colour and the GUI focus. Without a GUI environment at
 * construction text_ stays null: text and anchor are still stored, but the GUI calls do nothing.
 */
#include "canvas/LocationLabelImpl.h"

#include "app/App.h"
#include "project/SymbolEntry.h"
#include "tools/StaticTextAdaptor.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IrrlichtDevice.h>

namespace {

// ARGB colours: half-transparent white at rest, opaque white under the pointer.
const irr::video::SColor idleBackground(0x80FFFFFF);
const irr::video::SColor hoverBackground(0xFFFFFFFF);

int lastElementId = 10000;

irr::gui::IGUIEnvironment* guiEnvironment()
{
    irr::IrrlichtDevice* device = App::instance().device();
    return device ? device->getGUIEnvironment() : nullptr;
}

} // namespace

LocationLabelImpl::LocationLabelImpl(irr::gui::IGUIElement* parent) : entry_(std::make_shared<SymbolEntry>(L"")), anchor_(0, 0, 0)
{
    // An id is taken even when no element is made.
    const int id = ++lastElementId;
    irr::gui::IGUIEnvironment* env = guiEnvironment();
    if (!env)
        return;
    text_.reset(env->addStaticText(L"", irr::core::recti(0, 0, 1, 1), false, false, parent, id, false));
    // A label layer lies off the screen: the screen alone clips the label,
    // placed in screen pixels.
    text_->setNotClipped(true);
    setScreenPosition(irr::core::position2di(0, 0));
    text_->setDrawBackground(true);
    text_->setBackgroundColor(idleBackground);
    text_->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);

    // The adaptor, and so these handlers, exist only when text_ does, which is why the hover
    // handlers need no null check.
    adaptor_ = std::make_shared<StaticTextAdaptor>(text_.get());
    connections_.add(adaptor_->focused_.connect([](irr::gui::IGUIStaticText*) {}));
    connections_.add(adaptor_->focusLost_.connect([](irr::gui::IGUIStaticText*) {}));
    connections_.add(adaptor_->hovered_.connect([this](irr::gui::IGUIStaticText*) { onHovered(); }));
    connections_.add(adaptor_->left_.connect([this](irr::gui::IGUIStaticText*) { onLeft(); }));
}

LocationLabelImpl::~LocationLabelImpl()
{
    if (text_)
        text_->remove();
}

bool LocationLabelImpl::isVisible() const { return text_ && text_->isVisible(); }

void LocationLabelImpl::setVisible(bool visible)
{
    if (text_)
        text_->setVisible(visible);
}

void LocationLabelImpl::setCanvasPosition(const irr::core::vector3df& position) { anchor_ = position; }

void LocationLabelImpl::setScreenPosition(const irr::core::position2d<irr::s32>& position)
{
    if (!text_)
        return;
    const irr::gui::IGUIElement* parent = text_->getParent();
    // Converts screen pixels to the parent's frame: a parent at (-100000, -100000) turns screen
    // (10, 20) into (100010, 100020).
    const irr::core::position2di at = parent ? position - parent->getAbsolutePosition().UpperLeftCorner : position;
    // Called every frame: an unmoved label is not laid out again.
    if (text_->getRelativePosition().UpperLeftCorner != at)
        text_->setRelativePosition(at);
}

const irr::core::vector3df& LocationLabelImpl::getCanvasPosition() const { return anchor_; }

void LocationLabelImpl::setText(const std::wstring& text)
{
    // The name is stored first, so getText works without a GUI.
    entry_->setName(text);
    irr::gui::IGUIEnvironment* env = guiEnvironment();
    if (!text_ || !env)
        return;
    text_->setText(entry_->name().c_str());
    // With no skin or default font the text is set but the size stays unchanged.
    irr::gui::IGUIFont* font = env->getSkin() ? env->getSkin()->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    if (!font)
        return;
    const irr::core::dimension2du size = font->getDimension(entry_->name().c_str());
    const irr::core::vector2di corner = text_->getRelativePosition().UpperLeftCorner;
    // Sized to the text plus 4 pixels each way, keeping the corner: 40 x 12 text at (5, 5) gives
    // (5, 5)-(49, 21).
    text_->setRelativePosition(irr::core::recti(corner.X, corner.Y, corner.X + static_cast<irr::s32>(size.Width) + 4,
                                                corner.Y + static_cast<irr::s32>(size.Height) + 4));
}

const std::wstring& LocationLabelImpl::getText() const { return entry_->name(); }

void LocationLabelImpl::setOverrideFont(irr::gui::IGUIFont* font)
{
    if (text_)
        text_->setOverrideFont(font);
}

void LocationLabelImpl::onHovered()
{
    text_->setBackgroundColor(hoverBackground);
    if (irr::gui::IGUIEnvironment* env = guiEnvironment())
        env->setFocus(text_.get());
}

void LocationLabelImpl::onLeft()
{
    text_->setBackgroundColor(idleBackground);
    if (irr::gui::IGUIEnvironment* env = guiEnvironment())
        env->removeFocus(text_.get());
}

std::unique_ptr<LocationLabelImpl> createLocationLabel(irr::gui::IGUIElement* parent)
{
    return std::make_unique<LocationLabelImpl>(parent);
}

std::shared_ptr<SymbolAttribute> makeSymbolAttribute(irr::gui::IGUIElement* parent)
{
    // The unique pointer converts to a shared SymbolAttribute owning the same label.
    return createLocationLabel(parent);
}
