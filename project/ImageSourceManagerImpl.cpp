#include "project/ImageSourceManagerImpl.h"

#include "platform/Singleton.h"

ImageSourceManager& ImageSourceManager::instance()
{
    return platform::Singleton<ImageSourceManagerImpl>::Instance();
}

void ImageSourceManagerImpl::setSceneManager(irr::scene::ISceneManager* sceneManager)
{
    sceneManager_ = sceneManager;
}
