#include "project/ImageSourceManagerImpl.h"

#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "platform/Singleton.h"
#include "project/ImageDecoder.h"
#include "project/PathText.h"

#include <IImage.h>
#include <ISceneManager.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include <malloc.h>

namespace fs = boost::filesystem;

namespace {

std::string quoted(const std::wstring& text)
{
    std::ostringstream out;
    out << '"';
    writeNarrow(text, out);
    out << '"';
    return out.str();
}

void logFailed(const std::wstring& path) { VELMO_LOG_FAILURE("RES", "FAILED: " << quoted(path)); }

// The paths tried for a load, in order: the path (a relative one, "./" or
// not, taken under base), then the file of that name in base. Only without a
// base is the current directory a relative path's.
std::vector<fs::path> candidates(const std::wstring& base, const std::wstring& path)
{
    const fs::path basePath = pathFromWide(base);
    const fs::path given = pathFromWide(path);
    const fs::path resolved = systemNormalPath(given.is_absolute() ? given : basePath / given);
    if (base.empty())
        return {resolved};
    return {resolved, systemNormalPath(basePath / resolved.filename())};
}

// The whole file, or false with why. A file larger than the largest image
// Velmo takes (plus room for headers) is refused unread.
bool readFile(const fs::path& path, std::vector<std::uint8_t>& bytes, std::string& why)
{
    const images::Limits limits;
    boost::system::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        why = "its size cannot be read";
        return false;
    }
    if (size > limits.maxPixelBytes + (64u << 20)) {
        why = "the file is too large (" + std::to_string(size >> 20) + " MiB)";
        return false;
    }
    std::ifstream in(path.string(), std::ios::binary);
    bytes.resize(std::size_t(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        why = "the file cannot be read";
        return false;
    }
    return true;
}

// A decode is announced when the work its file asks for reaches this (see
// images::DecodeStart): about 1 s of one core on a quiet machine, several on
// a busy one. A 24-megapixel photo asks for a third of it.
constexpr std::uint64_t longDecodeWork = 1ull << 31;

//! Whether the decode is long, announced on "RES" when it is: the log pane
//! comes up to the line.
bool announceLongDecode(const fs::path& path, std::uint64_t fileBytes, const images::DecodeStart& start)
{
    if (start.work < longDecodeWork)
        return false;
    const std::uint64_t pixelBytes = images::pixelBytes(start.width, start.height, start.layout);
    VELMO_LOG_NOTICE("RES", "DECODING: \"" << path.string() << "\": " << start.width << " x " << start.height
                                             << " pixels (" << (pixelBytes >> 20) << " MiB) from a file of "
                                             << fileBytes << " bytes; this takes a while");
    return true;
}

} // namespace

ImageSourceManager& ImageSourceManager::instance()
{
    return platform::Singleton<ImageSourceManagerImpl>::Instance();
}

int hashNumber(const std::wstring& name, int fallback)
{
    const std::wstring::size_type hash = name.rfind(L'#');
    if (hash == std::wstring::npos)
        return fallback;
    int number = 0;
    if (!boost::conversion::try_lexical_convert(name.substr(hash + 1), number))
        return fallback;
    return number;
}

bool lessByHashNumber(const std::shared_ptr<TextureProxy>& a, const std::shared_ptr<TextureProxy>& b)
{
    return hashNumber(a->unique_name, -1) < hashNumber(b->unique_name, -1);
}

void writeNarrow(const std::wstring& text, std::ostream& out)
{
    out << wideToNarrow(text);
    out.flush();
}

void ImageSourceManagerImpl::setSceneManager(irr::scene::ISceneManager* sceneManager)
{
    sceneManager_ = sceneManager;
}

void ImageSourceManagerImpl::releaseDevice()
{
    // Whoever still holds a record sees no texture rather than a dangling one.
    for (const auto& record : records_)
        record->texture = nullptr;
    records_.clear();
    heldMissing_.clear();
    uniqueNames_.clear();
    sceneManager_ = nullptr;
}

irr::video::ITexture* ImageSourceManagerImpl::textureOf(const fs::path& path, std::string& why) const
{
    irr::video::IVideoDriver* driver = sceneManager_->getVideoDriver();
    const irr::io::path name(path.string().c_str());
    // Loaded before (and dropped from the registry since): the driver still
    // caches it under its path.
    if (irr::video::ITexture* cached = driver->findTexture(name))
        return cached;

    std::vector<std::uint8_t> bytes;
    images::Image image;
    if (!readFile(path, bytes, why))
        return nullptr;
    images::Limits limits;
    bool announced = false;
    limits.started = [this, &path, &bytes, &announced](const images::DecodeStart& start) {
        announced = announceLongDecode(path, bytes.size(), start);
        if (announced)
            longDecode_();
    };
    const bool decoded = images::decodeImage(bytes.data(), bytes.size(), image, why, limits);
    if (announced)
        longDecodeEnded_();
    if (!decoded)
        return nullptr;
    bytes = {};
    const irr::video::ECOLOR_FORMAT format =
        image.layout == images::Layout::Rgb ? irr::video::ECF_R8G8B8 : irr::video::ECF_A8R8G8B8;
    // The engine image borrows the decoded pixels; the texture copies them.
    irr::video::IImage* pixels = driver->createImageFromData(
        format, irr::core::dimension2du(image.width, image.height), image.pixels.data(), true, false);
    if (!pixels) {
        why = "the video driver took no image of it";
        return nullptr;
    }
    driver->setTextureCreationFlag(irr::video::ETCF_NO_ALPHA_CHANNEL, false);
    irr::video::ITexture* texture = driver->addTexture(name, pixels);
    pixels->drop();
    if (!texture)
        why = "the video driver made no texture of it";
    return texture;
}

std::wstring ImageSourceManagerImpl::makeUniqueName(const std::wstring& shortName) const
{
    std::vector<std::shared_ptr<TextureProxy>> same;
    for (const auto& record : records_)
        if (record->short_name == shortName)
            same.push_back(record);
    const auto taken = [this](const std::wstring& name) {
        return std::find(uniqueNames_.begin(), uniqueNames_.end(), name) != uniqueNames_.end();
    };
    if (same.empty() && !taken(shortName))
        return shortName;

    long long number = 0;
    if (!same.empty()) {
        std::stable_sort(same.begin(), same.end(), lessByHashNumber);
        number = hashNumber(same.back()->unique_name, 0);
    }
    // Raised past any name in use, so a file that is itself called like a
    // generated name cannot collide; at most one step per record.
    std::wstring name;
    do {
        ++number;
        name = shortName + L"_#" + std::to_wstring(number);
    } while (taken(name));
    return name;
}

std::shared_ptr<TextureProxy> ImageSourceManagerImpl::loadImage(const std::wstring& base, const std::wstring& path)
{
    const std::vector<fs::path> tried = candidates(base, path);
    fs::path chosen;
    for (const fs::path& candidate : tried) {
        boost::system::error_code error;
        // Regular files only: a directory is skipped, a pipe could block.
        if (fs::is_regular_file(candidate, error)) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.empty()) {
        VELMO_LOG_FAILURE("RES", "FAILED: " << quoted(path) << ": " << whyNotARegularFile(tried.front()));
        return {};
    }
    if (!sceneManager_) {
        logFailed(path);
        return {};
    }

    const std::wstring fullPath = wideFromPath(chosen);
    const std::wstring shortName = wideFromPath(chosen.filename());
    for (const auto& record : records_)
        if (record->full_path == fullPath)
            return record;

    std::string why;
    irr::video::ITexture* texture = textureOf(chosen, why);
    if (!texture) {
        VELMO_LOG_FAILURE("RES", "REFUSED: " << quoted(fullPath) << ": " << why);
        VELMO_LOG_FAILURE("RES", "NOT TEXTURE: " << quoted(fullPath));
        logFailed(path);
        return {};
    }

    std::shared_ptr<TextureProxy> record(new TextureProxy());
    record->full_path = fullPath;
    record->relative_path = fullPath;
    record->short_name = shortName;
    record->unique_name = makeUniqueName(shortName);
    record->texture = texture;
    TextureProxy::updateRelativePath(*record, base);
    records_.push_back(record);
    uniqueNames_.push_back(record->unique_name);
    changed_(this);
    VELMO_LOG("RES", "LOADED: short=" << quoted(record->short_name) << " unique=" << quoted(record->unique_name)
                                      << " path=" << quoted(record->full_path));
    return record;
}

std::shared_ptr<TextureProxy> ImageSourceManagerImpl::find(const std::wstring& uniqueName) const
{
    for (const auto& record : records_)
        if (record->unique_name == uniqueName)
            return record;
    return {};
}

std::wstring ImageSourceManagerImpl::pathOf(const std::wstring& uniqueName) const
{
    const std::shared_ptr<TextureProxy> record = find(uniqueName);
    return record ? record->relative_path : std::wstring();
}

void ImageSourceManagerImpl::removeUnused()
{
    const auto unused = std::stable_partition(records_.begin(), records_.end(), [](const auto& record) {
        return record.use_count() > 1;
    });
    bool released = false;
    for (auto record = unused; record != records_.end(); ++record)
        released = releaseTexture(**record) || released;
    records_.erase(unused, records_.end());
    heldMissing_.erase(std::remove_if(heldMissing_.begin(), heldMissing_.end(),
                                      [](const auto& record) { return record.use_count() == 1; }),
                       heldMissing_.end());
    if (released)
        returnFreedMemory();
    rebuildNames();
    changed_(this);
}

bool ImageSourceManagerImpl::releaseTexture(TextureProxy& record)
{
    irr::video::ITexture* texture = record.texture;
    record.texture = nullptr;
    if (!texture || !sceneManager_)
        return false;
    // The driver's cache holds the texture (its pixels, and the engine's copy
    // of them) until it is removed from it.
    sceneManager_->getVideoDriver()->removeTexture(texture);
    return true;
}

void ImageSourceManagerImpl::returnFreedMemory()
{
    // The allocator keeps freed heap pages for reuse; an image's worth goes
    // back to the system.
    ::malloc_trim(0);
}

void ImageSourceManagerImpl::setProjectRoot(const std::wstring& root)
{
    for (const auto& record : records_)
        TextureProxy::updateRelativePath(*record, root);
    for (const auto& record : missingImages())
        TextureProxy::updateRelativePath(*record, root);
    changed_(this);
}

std::shared_ptr<TextureProxy> ImageSourceManagerImpl::keepMissing(const std::wstring& base, const std::wstring& path)
{
    const fs::path full = candidates(base, path).front();
    for (const std::shared_ptr<TextureProxy>& kept : missingImages())
        if (kept->full_path == wideFromPath(full))
            return kept;
    auto record = std::make_shared<TextureProxy>();
    record->full_path = wideFromPath(full);
    record->relative_path = record->full_path;
    record->short_name = wideFromPath(full.filename());
    record->unique_name = record->short_name;
    TextureProxy::updateRelativePath(*record, base);
    missing_.erase(std::remove_if(missing_.begin(), missing_.end(),
                                  [](const std::weak_ptr<TextureProxy>& kept) { return kept.expired(); }),
                   missing_.end());
    missing_.push_back(record);
    // Only what is not there is missing: a FIFO, a folder or a refused file is said as such.
    if (nothingAt(full)) {
        VELMO_LOG_FAILURE("RES", "MISSING: " << quoted(path) << " (" << quoted(record->full_path)
                                     << "): kept by name and path, shown blank");
    } else {
        const std::string why = whyNotARegularFile(full);
        VELMO_LOG_FAILURE("RES", "UNUSABLE: " << quoted(path) << " (" << quoted(record->full_path)
                                      << "): " << (why.empty() ? "it was refused" : why)
                                      << "; kept by name and path, shown blank");
    }
    return record;
}

std::vector<std::shared_ptr<TextureProxy>> ImageSourceManagerImpl::missingImages() const
{
    std::vector<std::shared_ptr<TextureProxy>> live;
    for (const std::weak_ptr<TextureProxy>& kept : missing_)
        if (std::shared_ptr<TextureProxy> record = kept.lock())
            live.push_back(std::move(record));
    return live;
}

void ImageSourceManagerImpl::holdMissing(const std::vector<std::shared_ptr<TextureProxy>>& records)
{
    for (const std::shared_ptr<TextureProxy>& record : records)
        if (record && std::find(heldMissing_.begin(), heldMissing_.end(), record) == heldMissing_.end())
            heldMissing_.push_back(record);
}

void ImageSourceManagerImpl::removeLoadedAfter(std::size_t count)
{
    if (count >= records_.size())
        return;
    // Their textures go as removeUnused lets them go; a record somebody still
    // shows keeps its texture and its place, so it never shows a dangling one.
    const auto dropped = std::stable_partition(records_.begin() + std::ptrdiff_t(count), records_.end(),
                                               [](const auto& record) { return record.use_count() > 1; });
    if (dropped == records_.end())
        return;
    bool released = false;
    for (auto record = dropped; record != records_.end(); ++record)
        released = releaseTexture(**record) || released;
    records_.erase(dropped, records_.end());
    if (released)
        returnFreedMemory();
    rebuildNames();
    changed_(this);
}

void ImageSourceManagerImpl::rebuildNames()
{
    uniqueNames_.clear();
    for (const auto& record : records_)
        uniqueNames_.push_back(record->unique_name);
}
