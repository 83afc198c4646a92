/*
 * Gives ResourceManager its singleton accessor; startup files are copied into startupFiles_, and
 * opening them does nothing here.
 */
#include "project/ResourceManager.h"

#include "platform/Singleton.h"

ResourceManager& ResourceManager::instance() { return platform::Singleton<ResourceManager>::Instance(); }

void ResourceManager::setStartupFiles(const std::vector<std::wstring>& files) { startupFiles_ = files; }

void ResourceManager::openStartupFiles() {}
