/*
 * Links each new adaptor into the GuiManager list, and keeps the engine elements it answers for.
 */
#include "tools/GuiElementAdaptorBase.h"

#include "tools/GuiManager.h"

#include <IGUIElement.h>

#include <algorithm>

GuiElementAdaptorBase::GuiElementAdaptorBase() { GuiManager::instance().link(*this); }

GuiElementAdaptorBase::~GuiElementAdaptorBase() { unlink(); }

bool GuiElementAdaptorBase::wraps(const irr::gui::IGUIElement* element) const
{
    // A linear search. A null element never matches, and addElement never stores one.
    return element && std::find(elements_.begin(), elements_.end(), element) != elements_.end();
}

void GuiElementAdaptorBase::addElement(irr::gui::IGUIElement* element)
{
    if (element)
        elements_.push_back(element);
}
