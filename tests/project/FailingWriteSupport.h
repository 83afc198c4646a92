#pragma once

// Writes that fail as on a full disk: while a FileSizeLimit lives, no file of
// this process grows past the limit (the write fails with EFBIG instead of
// ending the process), whoever runs the test, root included.

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/resource.h>

//! The temporary files ("<name>.<random>.save") a failed write left in the
//! folder of path.
inline std::vector<std::string> temporaryFilesBeside(const std::filesystem::path& path)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(path.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        const std::string start = path.filename().string() + ".";
        if (name.size() > start.size() + 5 && name.compare(0, start.size(), start) == 0 &&
            name.compare(name.size() - 5, 5, ".save") == 0)
            found.push_back(name);
    }
    return found;
}

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
