/*
 * Makes the off-screen parent element for labels on first use, makes a new one once the GUI has
 * dropped the last, and removes it when the layer dies.
 */
#include "canvas/LabelLayer.h"

#include "app/App.h"

#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IrrlichtDevice.h>

namespace {

const irr::core::recti farOffTheScreen(-100000, -100000, -99999, -99999);

} // namespace

LabelLayer::LabelLayer() = default;

LabelLayer::~LabelLayer()
{
    if (element_)
        element_->remove();
}

irr::gui::IGUIElement* LabelLayer::element()
{
    // An element without a parent was removed from the GUI, so a new one is made.
    if (element_ && element_->getParent())
        return element_.get();
    irr::IrrlichtDevice* device = App::instance().device();
    if (!device) {
        element_.reset();
        return nullptr;
    }
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    // The root holds one reference and the layer the one the constructor made.
    element_.reset(
        new irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, farOffTheScreen),
        false);
    return element_.get();
}
