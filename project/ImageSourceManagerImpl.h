#pragma once

#include "project/ImageSourceManager.h"

#include <boost/filesystem/path.hpp>

#include <ostream>

namespace irr::video { class ITexture; }

class ImageSourceManagerImpl : public ImageSourceManager {
public:
    void removeUnused() override;
    void setProjectRoot(const std::wstring& root) override;
    const std::vector<std::wstring>& imageNames() const override { return uniqueNames_; }
    std::wstring pathOf(const std::wstring& uniqueName) const override;
    std::shared_ptr<TextureProxy> loadImage(const std::wstring& base, const std::wstring& path) override;
    std::shared_ptr<TextureProxy> find(const std::wstring& uniqueName) const override;
    void setSceneManager(irr::scene::ISceneManager* sceneManager) override;
    void releaseDevice() override;
    std::shared_ptr<TextureProxy> keepMissing(const std::wstring& base, const std::wstring& path) override;
    std::vector<std::shared_ptr<TextureProxy>> missingImages() const override;
    void holdMissing(const std::vector<std::shared_ptr<TextureProxy>>& records) override;
    void removeLoadedAfter(std::size_t count) override;

    //! shortName if no record uses it, else shortName + "_#" + a number one
    //! above the highest among the records of that short name, raised
    //! further while any record's unique name has it.
    std::wstring makeUniqueName(const std::wstring& shortName) const;

private:
    void rebuildNames();
    //! Removes the record's texture from the driver (so its memory goes);
    //! true when there was one.
    bool releaseTexture(TextureProxy& record);
    static void returnFreedMemory();
    //! The driver's texture named path: the cached one, or one made from the
    //! pixels Velmo decoded from the file; null with why on refusal.
    irr::video::ITexture* textureOf(const boost::filesystem::path& path, std::string& why) const;

    std::vector<std::shared_ptr<TextureProxy>> records_;
    irr::scene::ISceneManager* sceneManager_ = nullptr; // borrowed
    std::vector<std::wstring> uniqueNames_;
    std::vector<std::weak_ptr<TextureProxy>> missing_;
    std::vector<std::shared_ptr<TextureProxy>> heldMissing_; //!< listed by a project, maybe used by none
};

//! The decimal number after the last "#" of name (the whole rest must
//! convert), else fallback.
int hashNumber(const std::wstring& name, int fallback);
//! Orders records by hashNumber(unique_name, -1).
bool lessByHashNumber(const std::shared_ptr<TextureProxy>& a, const std::shared_ptr<TextureProxy>& b);
//! Writes text as UTF-8 and flushes out.
void writeNarrow(const std::wstring& text, std::ostream& out);
