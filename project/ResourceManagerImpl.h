#pragma once

#include "project/FileReplacer.h"
#include "project/ResourceManager.h"

#include <boost/filesystem/path.hpp>

#include <ctime>
#include <functional>
#include <memory>

class ReportTool;
class Serializer;

//! The resource manager. Owns its serializer and report tool; asks for paths
//! through PathPicker::instance(). Main thread only.
class ResourceManagerImpl : public ResourceManager {
public:
    //! The local time that names backups.
    using Clock = std::function<std::time_t()>;

    //! A FlashySerializer, a ReportToolImpl and the system clock.
    ResourceManagerImpl();
    //! Empty reportTool, clock or file operations: the real ones (the
    //! operations are the file-system steps of a project save).
    explicit ResourceManagerImpl(std::shared_ptr<Serializer> serializer,
                                 std::shared_ptr<ReportTool> reportTool = nullptr, Clock clock = nullptr,
                                 FileReplacer::Operations fileOperations = {});

    void setStartupFiles(const std::vector<std::wstring>& files) override;
    void openStartupFiles() override;
    void setProjectPath(const wchar_t* path) override;
    void openProject() override;
    void saveProject() override;
    void saveProjectAs() override;
    void newProject() override;
    void openImage() override;
    void loadImage(const std::wstring& path) override;
    void resetImages() override;
    void openSymbolList() override;
    void loadSymbolList(const std::wstring& path) override;
    void saveSymbolList() override;
    void exportReport() override;
    void captureImage() override;

    //! Writes the project to path through a FileReplacer (through a link, to
    //! the file it leads to); a file already there is kept under its name plus
    //! "." and the local time (yyyymmddThhmmss, then "-1", "-2", ... when that
    //! name is taken). Returns the absolute path, or "" when nothing was
    //! saved; then the reason and where the previous content is are logged on
    //! "RES".
    std::wstring saveWithBackup(const std::wstring& path);

private:
    //! Makes the project named on the command line current, or says on "RES"
    //! why it cannot be (missing, a folder, ...; the window is told).
    void openStartupProject(const boost::filesystem::path& path);
    //! Makes the project file current: "project.root" is root, "project.path"
    //! file, and name the name it was given, absolute.
    void makeCurrent(const boost::filesystem::path& root, const boost::filesystem::path& file,
                     const boost::filesystem::path& name);
    //! Lays the canvases out afresh and points the camera at all of them.
    void relayoutAndFocus();

    std::shared_ptr<Serializer> serializer_;
    std::shared_ptr<ReportTool> reportTool_;
    std::vector<std::wstring> startupFiles_;
    Clock clock_;
    FileReplacer replacer_;
    //! The name the current project was given (absolute, its links and ".."
    //! as given), which a save hands to the writer so that each link on the
    //! way is held to its rules anew, while "project.path" is still path.
    struct ProjectName {
        std::wstring path;
        std::wstring given;
    };
    ProjectName projectName_;
};
