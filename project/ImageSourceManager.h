#pragma once

#include "app/Signals.h"
#include "project/TextureProxy.h"

#include <memory>

#include <string>
#include <vector>

namespace irr::scene { class ISceneManager; }

//! Loads the images of the project once each as engine textures, names them
//! uniquely, keeps their paths relative to the project root and reports
//! every change. Main thread only.
class ImageSourceManager {
public:
    //! The one registry (made on first use; a use after exit-time
    //! destruction throws "Dead Reference Detected").
    static ImageSourceManager& instance();

    //! Fired with the registry after a new image is loaded and after every
    //! removeUnused() and setProjectRoot(), changed or not; never after a
    //! failed load or one that found an existing record.
    Signal<void(const ImageSourceManager*)> changed_;
    //! Fired once a decode that can hold the window for seconds (by the work
    //! its file asks for) was announced on "RES" ("DECODING: ...", a line
    //! FailureNotice takes too), before it starts: the window draws the line.
    Signal<void()> longDecode_;
    //! Fired once an announced decode has ended, loaded or failed.
    Signal<void()> longDecodeEnded_;

    //! Drops every record that only the registry holds, and its texture from
    //! the video driver, so that the image's memory is returned.
    virtual void removeUnused() = 0;
    //! Recomputes every record's relative path against root.
    virtual void setProjectRoot(const std::wstring& root) = 0;
    //! The unique names in load order.
    virtual const std::vector<std::wstring>& imageNames() const = 0;
    //! The relative path of the image with that unique name, or "".
    virtual std::wstring pathOf(const std::wstring& uniqueName) const = 0;
    //! The record of the image at path (a relative path, with "./" or
    //! without, is taken under base, failing that the file of that name in
    //! base; the current directory only when base is ""): an existing one for
    //! the same file, or a new one; empty on failure, which is logged on
    //! "RES" with why. Needs the scene manager. Velmo decodes the
    //! file itself (PNG, JPEG or BMP, by content, within size limits) and
    //! hands the driver the pixels: a damaged file is refused, never crashes.
    virtual std::shared_ptr<TextureProxy> loadImage(const std::wstring& base, const std::wstring& path) = 0;
    //! The first record with exactly that unique name, or empty.
    virtual std::shared_ptr<TextureProxy> find(const std::wstring& uniqueName) const = 0;
    //! The scene manager whose video driver loads the textures (borrowed).
    virtual void setSceneManager(irr::scene::ISceneManager* sceneManager) = 0;
    //! Lets go of the scene manager and of every record (their textures
    //! belong to its driver), before the device is dropped; later loads fail
    //! until a scene manager is set again. Fires nothing.
    virtual void releaseDevice() = 0;

    //! A record for an image that could not be loaded (no texture, not among
    //! the names), so that whoever shows it keeps its name and path and a save
    //! writes them back. While somebody holds it, its relative path follows
    //! setProjectRoot. The live record of the same file when there is one,
    //! else a new one, logged on "RES" ("MISSING" when nothing is there, else
    //! what is there); the registry only watches it.
    virtual std::shared_ptr<TextureProxy> keepMissing(const std::wstring& base, const std::wstring& path) = 0;
    //! The records of keepMissing that somebody still holds, oldest first.
    virtual std::vector<std::shared_ptr<TextureProxy>> missingImages() const = 0;
    //! Holds keepMissing records as a loaded image that nothing uses is held:
    //! a save lists them until removeUnused lets go of those nobody else holds.
    virtual void holdMissing(const std::vector<std::shared_ptr<TextureProxy>>& records) = 0;
    //! Drops the records loaded after the first count that only the registry
    //! holds (undoing loads whose users are gone), and their textures from the
    //! video driver as removeUnused does; fires changed_ when it dropped any.
    virtual void removeLoadedAfter(std::size_t count) = 0;

    virtual ~ImageSourceManager() = default;
};
