#pragma once

namespace irr::scene { class ISceneManager; }

//! Loads, lists and names the images of the project.
class ImageSourceManager {
public:
    static ImageSourceManager& instance();
    virtual ~ImageSourceManager() = default;

    //! The scene manager whose video driver loads the textures (borrowed).
    virtual void setSceneManager(irr::scene::ISceneManager* sceneManager) = 0;
};
