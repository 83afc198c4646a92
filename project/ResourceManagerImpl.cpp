#include "project/ResourceManagerImpl.h"

#include "platform/Singleton.h"
#include "project/FlashySerializer.h"

// Operations not built yet do nothing.

ResourceManager& ResourceManager::instance() { return platform::Singleton<ResourceManagerImpl>::Instance(); }

ResourceManagerImpl::ResourceManagerImpl() : ResourceManagerImpl(std::make_shared<FlashySerializer>()) {}

ResourceManagerImpl::ResourceManagerImpl(std::shared_ptr<Serializer> serializer)
    : serializer_(std::move(serializer)) {}

void ResourceManagerImpl::setStartupFiles(const std::vector<std::wstring>& files)
{
    if (&files != &startupFiles_)
        startupFiles_ = files;
}

void ResourceManagerImpl::openStartupFiles() {}
void ResourceManagerImpl::setProjectPath(const wchar_t*) {}
void ResourceManagerImpl::openProject() {}
void ResourceManagerImpl::saveProject() {}
void ResourceManagerImpl::saveProjectAs() {}
void ResourceManagerImpl::newProject() {}
void ResourceManagerImpl::openImage() {}
void ResourceManagerImpl::loadImage(const std::wstring&) {}
void ResourceManagerImpl::resetImages() {}
void ResourceManagerImpl::openSymbolList() {}
void ResourceManagerImpl::loadSymbolList(const std::wstring&) {}
void ResourceManagerImpl::saveSymbolList() {}
void ResourceManagerImpl::exportReport() {}
void ResourceManagerImpl::captureImage() {}
