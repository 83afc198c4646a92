#include "project/ResourceManagerImpl.h"

#include "app/App.h"
#include "app/CaptureRequest.h"
#include "app/LogChannel.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasManager.h"
#include "markers/CameraManager.h"
#include "platform/CurrentDirectory.h"
#include "platform/Singleton.h"
#include "project/FlashySerializer.h"
#include "project/ImageSourceManager.h"
#include "project/PathText.h"
#include "project/ReportToolImpl.h"
#include "tools/PathPicker.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/exceptions.hpp>

#include <algorithm>
#include <exception>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using boost::system::error_code;

ResourceManager& ResourceManager::instance() { return platform::Singleton<ResourceManagerImpl>::Instance(); }

namespace {

const wchar_t* const projectRootKey = L"project.root";
const wchar_t* const projectPathKey = L"project.path";

fs::path fromWide(const std::wstring& text) { return pathFromWide(platform::nativePath(text)); }

std::wstring setting(const wchar_t* key)
{
    try {
        return PropertyStore::instance().getString(key);
    } catch (const boost::property_tree::ptree_error&) {
        return {};
    }
}

void setSetting(const wchar_t* key, const std::wstring& value) { PropertyStore::instance().setString(key, value); }

bool isRegularFile(const fs::path& path)
{
    error_code error;
    return fs::is_regular_file(path, error);
}

bool isDirectory(const fs::path& path)
{
    error_code error;
    return fs::is_directory(path, error);
}

//! True when anything, even a dangling link, has that name.
bool nameTaken(const fs::path& path)
{
    error_code error;
    return fs::symlink_status(path, error).type() != fs::file_not_found;
}

fs::path prompt(bool open, const wchar_t* description, const wchar_t* pattern)
{
    return PathPicker::instance().prompt(open, description, pattern);
}

//! Where the project file at path lives: its absolute folder and full name,
//! or nothing when the folder does not exist. A bare "a.xml" lies in the
//! current directory.
bool projectLocation(const fs::path& path, fs::path& root, fs::path& file)
{
    if (path.empty())
        return false;
    const fs::path absolute = absoluteNormalPath(path);
    if (!absolute.has_filename() || !isDirectory(absolute.parent_path()))
        return false;
    root = absolute.parent_path();
    file = root / absolute.filename();
    return true;
}

void setProjectLocation(const fs::path& root, const fs::path& file)
{
    setSetting(projectRootKey, wideFromPath(root));
    setSetting(projectPathKey, wideFromPath(file));
}

void addImageSource(const fs::path& path)
{
    if (path.empty())
        return; // the prompt was cancelled
    const std::string why = whyNotARegularFile(path);
    if (!why.empty()) {
        VELMO_LOG("RES", "FAILED: \"" << path.string() << "\": " << why);
        return;
    }
    ImageSourceManager::instance().loadImage(setting(projectRootKey), wideFromPath(path));
}

void refreshImageRelativePaths() { ImageSourceManager::instance().setProjectRoot(setting(projectRootKey)); }

enum class FileKind { Project, Image, SymbolList, Other };

FileKind kindByExtension(const fs::path& path)
{
    const std::string extension = path.extension().string();
    for (const char* text : {".xml", ".XML"})
        if (extension == text)
            return FileKind::Project;
    for (const char* text : {".jpg", ".JPG", ".png", ".PNG", ".bmp", ".BMP"})
        if (extension == text)
            return FileKind::Image;
    for (const char* text : {".txt", ".TXT"})
        if (extension == text)
            return FileKind::SymbolList;
    return FileKind::Other;
}

//! yyyymmddThhmmss in local time.
std::string timestamp(std::time_t time)
{
    std::tm local{};
    char text[32] = "";
    if (localtime_r(&time, &local))
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return text;
}

//! Forces the file's content (or a folder's entries) to the disk.
bool syncToDisk(const fs::path& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

void removeQuietly(const fs::path& path)
{
    error_code error;
    fs::remove(path, error);
}

} // namespace

ResourceManagerImpl::ResourceManagerImpl() : ResourceManagerImpl(std::make_shared<FlashySerializer>()) {}

ResourceManagerImpl::ResourceManagerImpl(std::shared_ptr<Serializer> serializer,
                                         std::shared_ptr<ReportTool> reportTool, Clock clock)
    : serializer_(std::move(serializer))
    , reportTool_(reportTool ? std::move(reportTool) : std::make_shared<ReportToolImpl>())
    , clock_(clock ? std::move(clock) : Clock([] { return std::time(nullptr); }))
{
}

void ResourceManagerImpl::setStartupFiles(const std::vector<std::wstring>& files)
{
    if (&files != &startupFiles_)
        startupFiles_ = files;
}

void ResourceManagerImpl::openStartupFiles()
{
    std::vector<fs::path> projects, images, symbolLists;
    for (const std::wstring& file : startupFiles_) {
        const fs::path path = fromWide(file);
        switch (kindByExtension(path)) {
        case FileKind::Project: projects.push_back(path); break;
        case FileKind::Image: images.push_back(path); break;
        case FileKind::SymbolList: symbolLists.push_back(path); break;
        case FileKind::Other: break;
        }
    }
    if (!projects.empty())
        setProjectPath(wideFromPath(projects.front()).c_str());
    for (const fs::path& image : images)
        loadImage(wideFromPath(image));
    for (const fs::path& symbolList : symbolLists)
        loadSymbolList(wideFromPath(symbolList));

    const std::wstring projectPath = setting(projectPathKey);
    if (!projectPath.empty() && isRegularFile(fromWide(projectPath)) && !serializer_->loadProject(projectPath)) {
        // Not current: a later save must not replace the unreadable file.
        VELMO_LOG("RES", "OPEN FAILED: \"" << fromWide(projectPath).string() << "\" cannot be read");
        setSetting(projectRootKey, L"");
        setSetting(projectPathKey, L"");
    }
    relayoutAndFocus();
}

void ResourceManagerImpl::setProjectPath(const wchar_t* path)
{
    setSetting(projectRootKey, L"");
    setSetting(projectPathKey, L"");
    const fs::path file = fromWide(path ? path : L"");
    fs::path root, full;
    if (isRegularFile(file) && projectLocation(file, root, full))
        setProjectLocation(root, full);
}

void ResourceManagerImpl::openProject()
{
    const fs::path chosen = prompt(true, L"Project File", L"*.xml");
    if (chosen.empty())
        return;
    fs::path root, file;
    if (!isRegularFile(chosen) || !projectLocation(chosen, root, file)) {
        VELMO_LOG("RES", "OPEN FAILED: \"" << chosen.string() << "\" is not a file");
        return;
    }
    // The current canvases go only once the file has been read: a file that
    // cannot be read leaves the scene and the project paths as they were.
    std::vector<CanvasNode*> previous;
    CanvasManager& canvases = CanvasManager::instance();
    canvases.forEachCanvas([&previous](CanvasNode* canvas) { previous.push_back(canvas); });
    if (!serializer_->loadProject(wideFromPath(file))) {
        VELMO_LOG("RES", "OPEN FAILED: \"" << file.string() << "\" cannot be read; the current project stays");
        return;
    }
    for (CanvasNode* canvas : previous)
        canvases.removeCanvas(canvas);
    setProjectLocation(root, file);
    relayoutAndFocus();
}

void ResourceManagerImpl::saveProject()
{
    const std::wstring path = setting(projectPathKey);
    if (!path.empty())
        saveWithBackup(path);
}

void ResourceManagerImpl::saveProjectAs()
{
    const fs::path chosen = prompt(false, L"Project File", L"*.xml");
    if (chosen.empty())
        return;
    fs::path root, file;
    if (!projectLocation(chosen, root, file)) {
        VELMO_LOG("RES", "SAVE FAILED: \"" << chosen.string() << "\": no such folder");
        return;
    }
    const std::wstring previousRoot = setting(projectRootKey);
    const std::wstring previousPath = setting(projectPathKey);
    // Current before writing, so that image paths are stored relative to the new folder.
    setProjectLocation(root, file);
    refreshImageRelativePaths();
    if (saveWithBackup(wideFromPath(file)).empty()) {
        setSetting(projectRootKey, previousRoot);
        setSetting(projectPathKey, previousPath);
        refreshImageRelativePaths();
    }
}

void ResourceManagerImpl::newProject()
{
    CanvasManager& canvases = CanvasManager::instance();
    canvases.releaseAll();
    canvases.relayout(nullptr);
    setSetting(projectPathKey, L"");
    setSetting(projectRootKey, L"");
}

void ResourceManagerImpl::openImage() { addImageSource(prompt(true, L"Image File", L"*.jpg;*.png;*.bmp")); }

void ResourceManagerImpl::loadImage(const std::wstring& path) { addImageSource(fromWide(path)); }

void ResourceManagerImpl::resetImages() { ImageSourceManager::instance().removeUnused(); }

void ResourceManagerImpl::openSymbolList()
{
    loadSymbolList(wideFromPath(prompt(true, L"Symbol List File", L"*.txt")));
}

void ResourceManagerImpl::loadSymbolList(const std::wstring& path)
{
    const fs::path file = absoluteNormalPath(fromWide(path));
    if (isRegularFile(file))
        serializer_->loadSymbolList(wideFromPath(file));
}

void ResourceManagerImpl::saveSymbolList()
{
    const fs::path chosen = prompt(false, L"Symbol List File", L"*.txt");
    if (!chosen.empty() && !serializer_->saveSymbolList(wideFromPath(chosen)))
        VELMO_LOG("RES", "SAVE FAILED: \"" << chosen.string() << "\" cannot be written");
}

void ResourceManagerImpl::exportReport()
{
    const fs::path chosen = prompt(false, L"Report File", L"*.txt");
    reportTool_->writeToLog();
    if (chosen.empty())
        return;
    reportTool_->writeToFile(wideFromPath(chosen));
    if (!isRegularFile(chosen))
        VELMO_LOG("RES", "REPORT FAILED: \"" << chosen.string() << "\" cannot be written");
}

void ResourceManagerImpl::captureImage()
{
    const fs::path chosen = prompt(false, L"Captured Image", L"*.png");
    if (chosen.empty())
        return;
    CaptureRequest& request = CaptureRequest::instance();
    request.path = wideFromPath(chosen);
    request.pending = true;
}

std::wstring ResourceManagerImpl::saveWithBackup(const std::wstring& path)
{
    fs::path root, target;
    if (!projectLocation(fromWide(path), root, target)) {
        VELMO_LOG("RES", "SAVE FAILED: \"" << fromWide(path).string() << "\": no such folder");
        return {};
    }
    const auto fail = [&target](const std::string& reason) {
        VELMO_LOG("RES", "SAVE FAILED: \"" << target.string() << "\": " << reason << "; the previous file is kept");
        return std::wstring();
    };
    const bool hadTarget = nameTaken(target);
    if (hadTarget && !isRegularFile(target))
        return fail("not a regular file");

    // A ".save" left by an earlier crash goes; anything else in the way stops the save.
    const fs::path temporary = target.string() + ".save";
    if (nameTaken(temporary)) {
        error_code error;
        if (isDirectory(temporary) || !fs::remove(temporary, error) || error)
            return fail("\"" + temporary.string() + "\" is in the way");
    }

    bool written = false;
    std::string reason = "the project could not be written";
    try {
        written = serializer_->saveProject(wideFromPath(temporary));
    } catch (const std::exception& error) {
        reason += std::string(" (") + error.what() + ")";
    }
    if (!written || !isRegularFile(temporary) || !syncToDisk(temporary, false)) {
        if (!isDirectory(temporary))
            removeQuietly(temporary);
        return fail(reason);
    }

    fs::path backup;
    if (hadTarget) {
        const std::string stamped = target.string() + "." + timestamp(clock_());
        backup = stamped;
        for (int n = 1; nameTaken(backup); ++n)
            backup = stamped + "-" + std::to_string(n);
        error_code error;
        fs::rename(target, backup, error);
        if (error) {
            removeQuietly(temporary);
            return fail("no backup: " + error.message());
        }
    }
    error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        if (hadTarget) {
            error_code restoreError;
            fs::rename(backup, target, restoreError);
        }
        removeQuietly(temporary);
        return fail(error.message());
    }
    syncToDisk(root, true);
    if (hadTarget)
        VELMO_LOG("RES", "SAVED: \"" << target.string() << "\", previous as \"" << backup.string() << "\"");
    else
        VELMO_LOG("RES", "SAVED: \"" << target.string() << "\"");
    return wideFromPath(target);
}

void ResourceManagerImpl::relayoutAndFocus()
{
    CanvasManager& canvases = CanvasManager::instance();
    canvases.relayout(nullptr);
    // With no canvas there is nothing to look at: the camera stays where it is,
    // so the first canvas added later is in view.
    if (canvases.canvasCount() == 0)
        return;
    if (const std::shared_ptr<CameraManager> camera = App::instance().cameraManager())
        camera->focusOn_(canvases.getBounds());
}
