/*
 * Routes each engine GUI event to the first listed adaptor that wraps its caller or element. A
 * fresh GuiEventProcessor picks which of that adaptor's signals fires and reports whether a window
 * close was absorbed.
 */
#include "tools/GuiManager.h"

#include "platform/Singleton.h"
#include "tools/GuiEventProcessor.h"

GuiManager& GuiManager::instance() { return platform::Singleton<GuiManager>::Instance(); }

GuiManager::GuiManager() = default;

GuiManager::~GuiManager() = default; // the list's clear leaves each auto-unlink hook unlinked

bool GuiManager::dispatchEvent(const irr::SEvent::SGUIEvent& event)
{
    for (GuiElementAdaptorBase& adaptor : adaptors_) {
        if (adaptor.wraps(event.Caller) || adaptor.wraps(event.Element)) {
            GuiEventProcessor processor(event);
            adaptor.Accept(processor);
            return processor.absorbed();
        }
    }
    return false;
}
