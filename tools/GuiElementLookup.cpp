/*
 * Finds GUI elements by id below the device's GUI root, then filters them by the accepted engine
 * types.
 */
#include "tools/GuiElementLookup.h"

#include "app/App.h"

#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <iostream>

irr::gui::IGUIElement* findGuiElement(int id)
{
    irr::IrrlichtDevice* device = App::instance().device();
    if (!device)
        return nullptr;
    irr::gui::IGUIElement* root = device->getSceneManager()->getGUIEnvironment()->getRootGUIElement();
    // The search is recursive (true), so elements nested inside windows or other parents are
    // found.
    return root ? root->getElementFromId(id, true) : nullptr;
}

irr::gui::IGUIElement* findGuiElement(int id, const irr::gui::EGUI_ELEMENT_TYPE* accepted, std::size_t count,
                                      bool reportMismatch)
{
    irr::gui::IGUIElement* element = findGuiElement(id);
    if (!element)
        return nullptr;
    // The match is exact on getType(), so an accepted list with a count of zero rejects every
    // element.
    if (std::find(accepted, accepted + count, element->getType()) != accepted + count)
        return element;
    if (reportMismatch)
        std::cout << "TYPE MISMATCH..." << std::endl;
    return nullptr;
}
