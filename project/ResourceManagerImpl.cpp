#include "project/ResourceManagerImpl.h"

#include "app/App.h"
#include "app/CaptureRequest.h"
#include "app/LogChannel.h"
#include "app/PropertyStore.h"
#include "canvas/CanvasManager.h"
#include "markers/CameraManager.h"
#include "platform/Singleton.h"
#include "project/FileReplacer.h"
#include "project/FlashySerializer.h"
#include "project/ImageSourceManager.h"
#include "project/PathText.h"
#include "project/ReportToolImpl.h"
#include "project/WrittenFileLine.h"
#include "tools/PathPicker.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/exceptions.hpp>

#include <algorithm>
#include <exception>
#include <string>


namespace fs = boost::filesystem;
using boost::system::error_code;

ResourceManager& ResourceManager::instance() { return platform::Singleton<ResourceManagerImpl>::Instance(); }

namespace {

const wchar_t* const projectRootKey = L"project.root";
const wchar_t* const projectPathKey = L"project.path";

std::wstring setting(const wchar_t* key)
{
    try {
        return PropertyStore::instance().getString(key);
    } catch (const boost::property_tree::ptree_error&) {
        return {};
    }
}

void setSetting(const wchar_t* key, const std::wstring& value) { PropertyStore::instance().setString(key, value); }

fs::path prompt(bool open, const wchar_t* description, const wchar_t* pattern)
{
    return PathPicker::instance().prompt(open, description, pattern);
}

//! Where the project file at path lives: the folder its images are taken
//! from (where the file really lies, the folder of a link's target) and the
//! absolute name the system reads path as (a link stays a link, so a save
//! goes through it), or nothing when the folder does not exist. A bare
//! "a.xml" lies in the current directory.
bool projectLocation(const fs::path& path, fs::path& root, fs::path& file)
{
    if (path.empty())
        return false;
    const fs::path meant = systemNormalPath(path);
    if (!meant.has_filename() || !isDirectory(meant.parent_path()))
        return false;
    root = realFolder(path);
    file = meant;
    return true;
}

//! path made absolute against the current directory, as given otherwise: its
//! links and ".." are left to the writer's lookup, which holds each to its rules.
fs::path absoluteName(const fs::path& path)
{
    boost::system::error_code error;
    const fs::path start = path.is_absolute() ? fs::path() : fs::current_path(error);
    return error ? path : start / path;
}

//! Makes file the current project; the images' paths follow the new root,
//! so the next save stores them relative to the file's own folder.
void setProjectLocation(const std::wstring& root, const std::wstring& file)
{
    setSetting(projectRootKey, root);
    setSetting(projectPathKey, file);
    ImageSourceManager::instance().setProjectRoot(root);
}

void setProjectLocation(const fs::path& root, const fs::path& file)
{
    setProjectLocation(wideFromPath(root), wideFromPath(file));
}

void addImageSource(const fs::path& path)
{
    if (path.empty())
        return; // the prompt was cancelled
    const std::string why = whyNotARegularFile(path);
    if (!why.empty()) {
        VELMO_LOG_FAILURE("RES", "FAILED: \"" << path.string() << "\": " << why);
        return;
    }
    // A name typed or given on the command line is the start directory's.
    ImageSourceManager::instance().loadImage(setting(projectRootKey), wideFromPath(systemNormalPath(path)));
}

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



} // namespace

ResourceManagerImpl::ResourceManagerImpl() : ResourceManagerImpl(std::make_shared<FlashySerializer>()) {}

ResourceManagerImpl::ResourceManagerImpl(std::shared_ptr<Serializer> serializer,
                                         std::shared_ptr<ReportTool> reportTool, Clock clock,
                                         FileReplacer::Operations fileOperations)
    : serializer_(std::move(serializer))
    , reportTool_(reportTool ? std::move(reportTool) : std::make_shared<ReportToolImpl>())
    , clock_(clock ? std::move(clock) : Clock([] { return std::time(nullptr); }))
    , replacer_(std::move(fileOperations))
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
        const fs::path path = pathFromWide(file);
        switch (kindByExtension(path)) {
        case FileKind::Project: projects.push_back(path); break;
        case FileKind::Image: images.push_back(path); break;
        case FileKind::SymbolList: symbolLists.push_back(path); break;
        case FileKind::Other: break;
        }
    }
    if (!projects.empty())
        openStartupProject(projects.front());
    for (const fs::path& image : images)
        loadImage(wideFromPath(image));
    for (const fs::path& symbolList : symbolLists)
        loadSymbolList(wideFromPath(symbolList));

    const std::wstring projectPath = setting(projectPathKey);
    if (!projectPath.empty() && isRegularFile(pathFromWide(projectPath)) && !serializer_->loadProject(projectPath)) {
        // Not current: a later save must not replace the unreadable file.
        VELMO_LOG_FAILURE("RES", "OPEN FAILED: \"" << pathFromWide(projectPath).string() << "\" cannot be read");
        setProjectLocation(std::wstring(), std::wstring());
    }
    relayoutAndFocus();
}

void ResourceManagerImpl::openStartupProject(const fs::path& path)
{
    setProjectPath(wideFromPath(path).c_str());
    if (!setting(projectPathKey).empty())
        return;
    const std::string why = whyNotARegularFile(path);
    VELMO_LOG_FAILURE("RES", "OPEN FAILED: \"" << systemNormalPath(path).string()
                                                << "\": " << (why.empty() ? "no such folder" : why));
}

void ResourceManagerImpl::setProjectPath(const wchar_t* path)
{
    const fs::path file = pathFromWide(path ? path : L"");
    fs::path root, full;
    if (isRegularFile(file) && projectLocation(file, root, full))
        makeCurrent(root, full, absoluteName(file));
    else
        setProjectLocation(std::wstring(), std::wstring());
}

void ResourceManagerImpl::openProject()
{
    const fs::path chosen = prompt(true, L"Project File", L"*.xml");
    if (chosen.empty())
        return;
    fs::path root, file;
    if (!isRegularFile(chosen) || !projectLocation(chosen, root, file)) {
        VELMO_LOG_FAILURE("RES", "OPEN FAILED: \"" << chosen.string() << "\" is not a file");
        return;
    }
    // The current canvases go only once the file has been read: a file that
    // cannot be read leaves the scene and the project paths as they were.
    std::vector<CanvasNode*> previous;
    CanvasManager& canvases = CanvasManager::instance();
    canvases.forEachCanvas([&previous](CanvasNode* canvas) { previous.push_back(canvas); });
    if (!serializer_->loadProject(wideFromPath(file))) {
        VELMO_LOG_FAILURE("RES", "OPEN FAILED: \"" << file.string() << "\" cannot be read; the current project stays");
        return;
    }
    for (CanvasNode* canvas : previous)
        canvases.removeCanvas(canvas);
    makeCurrent(root, file, absoluteName(chosen));
    relayoutAndFocus();
}

void ResourceManagerImpl::saveProject()
{
    // A project that has no file yet is saved where the user says.
    const std::wstring path = setting(projectPathKey);
    if (path.empty())
        saveProjectAs();
    else
        saveWithBackup(path == projectName_.path ? projectName_.given : path);
}

void ResourceManagerImpl::saveProjectAs()
{
    const fs::path chosen = prompt(false, L"Project File", L"*.xml");
    if (chosen.empty())
        return;
    fs::path root, file;
    if (!projectLocation(chosen, root, file)) {
        VELMO_LOG_FAILURE("RES", "SAVE FAILED: \"" << chosen.string() << "\": no such folder");
        return;
    }
    const std::wstring previousRoot = setting(projectRootKey);
    const std::wstring previousPath = setting(projectPathKey);
    const ProjectName previousName = projectName_;
    // Current before writing, so that image paths are stored relative to the new folder.
    makeCurrent(root, file, absoluteName(chosen));
    if (saveWithBackup(projectName_.given).empty()) {
        setProjectLocation(previousRoot, previousPath);
        projectName_ = previousName;
    }
}

void ResourceManagerImpl::newProject()
{
    CanvasManager& canvases = CanvasManager::instance();
    canvases.releaseAll();
    canvases.relayout(nullptr);
    setProjectLocation(std::wstring(), std::wstring());
}

void ResourceManagerImpl::openImage() { addImageSource(prompt(true, L"Image File", L"*.jpg;*.png;*.bmp")); }

void ResourceManagerImpl::loadImage(const std::wstring& path) { addImageSource(pathFromWide(path)); }

void ResourceManagerImpl::resetImages() { ImageSourceManager::instance().removeUnused(); }

void ResourceManagerImpl::openSymbolList()
{
    loadSymbolList(wideFromPath(prompt(true, L"Symbol List File", L"*.txt")));
}

void ResourceManagerImpl::loadSymbolList(const std::wstring& path)
{
    if (path.empty())
        return;
    const fs::path file = systemNormalPath(pathFromWide(path));
    if (!isRegularFile(file))
        VELMO_LOG_FAILURE("RES", "OPEN FAILED: \"" << file.string() << "\" is not a file");
    else if (!serializer_->loadSymbolList(wideFromPath(file)))
        VELMO_LOG_FAILURE("RES", "OPEN FAILED: \"" << file.string() << "\" cannot be read");
}

// The writers log why a file could not be written.
void ResourceManagerImpl::saveSymbolList()
{
    const fs::path chosen = prompt(false, L"Symbol List File", L"*.txt");
    if (!chosen.empty())
        serializer_->saveSymbolList(wideFromPath(chosen));
}

void ResourceManagerImpl::exportReport()
{
    const fs::path chosen = prompt(false, L"Report File", L"*.txt");
    reportTool_->writeToLog();
    if (!chosen.empty())
        reportTool_->writeToFile(wideFromPath(chosen));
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
    const fs::path file = pathFromWide(path);
    // The serializer's lines name the file meant, as the writer's do.
    const std::wstring meant = wideFromPath(systemNormalPath(file));
    const auto writeProject = [this, &meant](std::string& bytes, std::string& reason) {
        if (serializer_->projectBytes(meant, bytes))
            return true;
        reason = "the project could not be written";
        return false;
    };
    const FileReplacer::Outcome outcome = replacer_.replace(file, writeProject, timestamp(clock_()));
    if (!outcome.written) {
        VELMO_LOG_FAILURE("RES", "SAVE FAILED: \"" << outcome.target.string() << "\": " << outcome.failure);
        return {};
    }
    logWrittenFile(outcome, true);
    return wideFromPath(outcome.target);
}

void ResourceManagerImpl::makeCurrent(const fs::path& root, const fs::path& file, const fs::path& name)
{
    setProjectLocation(root, file);
    projectName_ = {wideFromPath(file), wideFromPath(name)};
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
