#pragma once

#include <string>

namespace irr::video { class ITexture; }

//! One loaded image, held by shared pointer by the image-source registry and
//! by whatever shows it.
struct TextureProxy {
    //! Absolute, normalised path the image was loaded from.
    std::wstring full_path;
    //! "./" + the rest of full_path when it lies under the project root
    //! (as spelled, or where both really lie through linked folders), else
    //! full_path: what a project file stores.
    std::wstring relative_path;
    //! The file-name part of full_path.
    std::wstring short_name;
    //! short_name made unique among the loaded images; what the rest of the
    //! program calls the image.
    std::wstring unique_name;
    //! Borrowed: the video driver's texture cache owns it.
    irr::video::ITexture* texture = nullptr;

    //! Recomputes relative_path against root, component by component; an
    //! empty root leaves it unchanged.
    static void updateRelativePath(TextureProxy& record, const std::wstring& root);
};
