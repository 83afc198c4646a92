#pragma once

#include <string>
#include <vector>

//! Behind every file action: projects, images, symbol lists, reports, captures.
//! The one instance is ResourceManagerImpl's singleton.
class ResourceManager {
public:
    static ResourceManager& instance();

    virtual ~ResourceManager() = default;

    //! Keeps the files named on the command line.
    virtual void setStartupFiles(const std::vector<std::wstring>& files) = 0;
    //! Opens the kept files by their extension, then lays out and focuses.
    virtual void openStartupFiles() = 0;
    //! Sets "project.path" (the file as named, a link kept) and "project.root"
    //! (the folder the file really lies in, which the images' relative paths
    //! are taken against) for an existing project file, or empties them.
    virtual void setProjectPath(const wchar_t* path) = 0;
    //! Prompts, then replaces the scene with the chosen project.
    virtual void openProject() = 0;
    //! Saves to "project.path", by the name the project was given (its links
    //! and ".." as given, each held to the writer's rules anew); while that
    //! is empty, as saveProjectAs.
    virtual void saveProject() = 0;
    //! Prompts, saves there and makes it the current project.
    virtual void saveProjectAs() = 0;
    //! Empties the scene and the project paths; images and symbols stay.
    virtual void newProject() = 0;
    //! Prompts, then adds the image.
    virtual void openImage() = 0;
    //! Adds the image at path (a relative one taken against the current directory).
    virtual void loadImage(const std::wstring& path) = 0;
    //! Drops the images no canvas uses.
    virtual void resetImages() = 0;
    //! Prompts, then reads the symbol list.
    virtual void openSymbolList() = 0;
    //! Reads the symbol list at path if the file exists.
    virtual void loadSymbolList(const std::wstring& path) = 0;
    //! Prompts, then writes the symbol list.
    virtual void saveSymbolList() = 0;
    //! Prompts, writes the report to the log, then to the file.
    virtual void exportReport() = 0;
    //! Prompts, then asks the main loop for a capture of the view.
    virtual void captureImage() = 0;
};
