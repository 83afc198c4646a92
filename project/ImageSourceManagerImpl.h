#pragma once

#include "project/ImageSourceManager.h"

class ImageSourceManagerImpl : public ImageSourceManager {
public:
    void setSceneManager(irr::scene::ISceneManager* sceneManager) override;

private:
    irr::scene::ISceneManager* sceneManager_ = nullptr;
};
