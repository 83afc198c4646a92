#pragma once

#include "project/ResourceManager.h"

#include <memory>

class Serializer;

//! The resource manager. Owns its serializer.
class ResourceManagerImpl : public ResourceManager {
public:
    ResourceManagerImpl();
    explicit ResourceManagerImpl(std::shared_ptr<Serializer> serializer);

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

private:
    std::shared_ptr<Serializer> serializer_;
    std::vector<std::wstring> startupFiles_;
};
