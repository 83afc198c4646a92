#pragma once

#include <string>
#include <vector>

//! Behind every file action: projects, images, symbol lists, reports, captures.
class ResourceManager {
public:
    static ResourceManager& instance();

    //! Keeps the files named on the command line.
    void setStartupFiles(const std::vector<std::wstring>& files);
    //! Opens each kept file by its extension.
    void openStartupFiles();

private:
    std::vector<std::wstring> startupFiles_;
};
