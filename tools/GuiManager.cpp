#include "tools/GuiManager.h"

#include "platform/Singleton.h"

GuiManager& GuiManager::instance() { return platform::Singleton<GuiManager>::Instance(); }

bool GuiManager::dispatchEvent(const irr::SEvent::SGUIEvent&) { return false; }
