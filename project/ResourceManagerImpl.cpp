#include "project/ResourceManagerImpl.h"

#include "app/PropertyStore.h"
#include "platform/Singleton.h"
#include "project/FlashySerializer.h"
#include "project/ImageSourceManager.h"
#include "project/PathText.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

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

namespace {

// The extension as the command line gives it, compared exactly.
bool isImageFile(const std::wstring& path)
{
    static const wchar_t* const extensions[] = {L".jpg", L".JPG", L".png", L".PNG", L".bmp", L".BMP"};
    const std::wstring::size_type dot = path.rfind(L'.');
    if (dot == std::wstring::npos)
        return false;
    const std::wstring extension = path.substr(dot);
    return std::any_of(std::begin(extensions), std::end(extensions),
                       [&](const wchar_t* known) { return extension == known; });
}

// Loads the image under the project root if the path exists; a missing one
// is ignored silently. The registry keeps the record.
void addImageSource(const std::wstring& path)
{
    boost::system::error_code error;
    if (!boost::filesystem::exists(pathFromWide(path), error))
        return;
    ImageSourceManager::instance().loadImage(PropertyStore::instance().getString(L"project.root"), path);
}

} // namespace

void ResourceManagerImpl::openStartupFiles()
{
    for (const std::wstring& file : startupFiles_)
        if (isImageFile(file))
            loadImage(file);
}
void ResourceManagerImpl::setProjectPath(const wchar_t*) {}
void ResourceManagerImpl::openProject() {}
void ResourceManagerImpl::saveProject() {}
void ResourceManagerImpl::saveProjectAs() {}
void ResourceManagerImpl::newProject() {}
void ResourceManagerImpl::openImage() {}
void ResourceManagerImpl::loadImage(const std::wstring& path) { addImageSource(path); }
void ResourceManagerImpl::resetImages() {}
void ResourceManagerImpl::openSymbolList() {}
void ResourceManagerImpl::loadSymbolList(const std::wstring&) {}
void ResourceManagerImpl::saveSymbolList() {}
void ResourceManagerImpl::exportReport() {}
void ResourceManagerImpl::captureImage() {}
