#include "project/FlashySerializer.h"

#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "platform/Utf8.h"
#include "project/FileReplacer.h"
#include "project/PathText.h"
#include "project/ProjectArchive.h"
#include "project/ProjectInfo.h"
#include "project/ProjectScene.h"
#include "project/SymbolListFile.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/filesystem/operations.hpp>

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace fs = boost::filesystem;

namespace {

//! The whole file, or false when it cannot be opened or read.
bool readWholeFile(const fs::path& path, std::string& bytes)
{
    boost::system::error_code error;
    if (fs::is_directory(path, error))
        return false;
    std::ifstream in(path.string(), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

bool FlashySerializer::saveProject(std::wstring path)
{
    std::string bytes;
    if (!projectBytes(path, bytes))
        return false;
    const FileReplacer::Outcome outcome = FileReplacer().replace(pathFromWide(path), bytes);
    if (outcome.written)
        return true;
    VELMO_LOG_FAILURE("RES", "NOT SAVED: \"" << wideToNarrow(path) << "\": " << outcome.failure);
    return false;
}

bool FlashySerializer::projectBytes(std::wstring path, std::string& bytes)
{
    std::string reason;
    try {
        ProjectInfo info;
        collectProjectInfo(info);
        // A file that could not be read back is never written.
        const std::string fault = findProjectInfoFault(info);
        if (!fault.empty()) {
            VELMO_LOG_FAILURE("RES", "NOT SAVED: \"" << wideToNarrow(path) << "\" " << fault);
            return false;
        }
        // The archive is finished in memory first, so that what the disk
        // refuses is told by the system's own reason.
        std::wostringstream text;
        writeProjectArchive(text, info);
        bytes = platform::wideToUtf8(text.str());
        return true;
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
        reason = "unknown error";
    }
    VELMO_LOG_FAILURE("RES", "NOT SAVED: \"" << wideToNarrow(path) << "\": " << reason);
    return false;
}

bool FlashySerializer::loadProject(std::wstring path)
{
    try {
        const fs::path file = pathFromWide(path);
        std::string bytes;
        if (!readWholeFile(file, bytes))
            return false;
        // Read and checked whole before anything reaches the scene.
        ProjectInfo info;
        readProjectArchive(bytes, info);
        const std::string fault = findProjectInfoFault(info);
        if (!fault.empty())
            throw ProjectFileError(fault);
        // Images are taken against the folder the file really lies in (a link's target's).
        info.project_dir = wideFromPath(realFolder(file));
        applyProjectInfo(info);
        return true;
    } catch (const std::exception& error) {
        std::cout << boost::current_exception_diagnostic_information() << std::endl;
        VELMO_LOG_FAILURE("RES", "NOT LOADED: \"" << wideToNarrow(path) << "\": " << error.what());
    } catch (...) {
        std::cout << boost::current_exception_diagnostic_information() << std::endl;
        VELMO_LOG_FAILURE("RES", "NOT LOADED: \"" << wideToNarrow(path) << "\": unknown error");
    }
    return false;
}

bool FlashySerializer::loadSymbolList(std::wstring path) { return ::loadSymbolList(path); }

bool FlashySerializer::saveSymbolList(std::wstring path) { return ::saveSymbolList(path); }
