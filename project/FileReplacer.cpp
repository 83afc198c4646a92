#include "project/FileReplacer.h"

#include "project/PathText.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <unistd.h>

namespace fs = boost::filesystem;
using boost::system::error_code;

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

namespace {

//! True when anything, even a dangling link, has that name.
bool nameTaken(const fs::path& path)
{
    error_code error;
    return fs::symlink_status(path, error).type() != fs::file_not_found;
}

void removeQuietly(const fs::path& path)
{
    error_code error;
    fs::remove(path, error);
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

void systemRename(const fs::path& from, const fs::path& to, error_code& error) { fs::rename(from, to, error); }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

FileReplacer::Outcome failed(FileReplacer::Outcome outcome, const std::string& reason, bool hadPrevious)
{
    outcome.failure = reason + (hadPrevious ? "; the previous file is kept unchanged" : "; nothing was written");
    return outcome;
}

//! The temporary file filled and on the disk, or false with why.
bool fillTemporary(const fs::path& temporary, const FileReplacer::Writer& write, std::string& reason)
{
    bool written = false;
    try {
        written = write(temporary, reason);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (written && !isRegularFile(temporary))
        reason = "no file was made";
    else if (written && !syncToDisk(temporary, false))
        reason = std::string("it could not be forced to the disk: ") + std::strerror(errno);
    else if (written)
        return true;
    if (reason.empty())
        reason = "the content could not be written";
    if (!isDirectory(temporary))
        removeQuietly(temporary);
    return false;
}

} // namespace

bool writeWholeFile(const fs::path& path, const std::string& bytes, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "the disk took no more bytes";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) { // EINVAL: a device that keeps nothing to sync
        reason = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

FileReplacer::FileReplacer(Rename rename)
    : rename_(rename ? std::move(rename) : Rename(&systemRename))
{
}

FileReplacer::Outcome FileReplacer::replace(const Path& path, const std::string& bytes) const
{
    return replace(path, [&bytes](const Path& temporary, std::string& reason) {
        return writeWholeFile(temporary, bytes, reason);
    });
}

FileReplacer::Outcome FileReplacer::replace(const Path& path, const Writer& write, const std::string& backupStamp) const
{
    Outcome outcome;
    outcome.target = absoluteNormalPath(path);
    const fs::path& target = outcome.target;
    if (path.empty() || !target.has_filename() || !isDirectory(target.parent_path()))
        return failed(outcome, "no such folder", false);
    const bool hadTarget = nameTaken(target);
    if (hadTarget && !isRegularFile(target))
        return failed(outcome, "not a regular file", true);

    // A ".save" left by an earlier crash goes; anything else in the way stops the write.
    const fs::path temporary = target.string() + ".save";
    if (nameTaken(temporary)) {
        error_code error;
        if (isDirectory(temporary) || !fs::remove(temporary, error) || error)
            return failed(outcome, quoted(temporary) + " is in the way", hadTarget);
    }
    std::string reason;
    if (!fillTemporary(temporary, write, reason))
        return failed(outcome, reason, hadTarget);
    if (hadTarget) {
        error_code error;
        fs::permissions(temporary, fs::status(target, error).permissions(), error);
    }

    if (hadTarget && !backupStamp.empty()) {
        const std::string stamped = target.string() + "." + backupStamp;
        outcome.backup = stamped;
        for (int n = 1; nameTaken(outcome.backup); ++n)
            outcome.backup = stamped + "-" + std::to_string(n);
        error_code error;
        rename_(target, outcome.backup, error);
        if (error) {
            removeQuietly(temporary);
            outcome.backup.clear();
            return failed(outcome, "no backup: " + error.message(), true);
        }
    }
    error_code error;
    rename_(temporary, target, error);
    if (error) {
        if (!outcome.backup.empty()) {
            error_code restoreError;
            rename_(outcome.backup, target, restoreError);
            if (restoreError) {
                // Both contents are whole, under names the user is told.
                outcome.failure = error.message() + "; the previous file is now " + quoted(outcome.backup) +
                                  " and the new content is in " + quoted(temporary);
                return outcome;
            }
        }
        removeQuietly(temporary);
        outcome.backup.clear();
        return failed(outcome, error.message(), hadTarget);
    }
    syncToDisk(target.parent_path(), true);
    outcome.written = true;
    return outcome;
}
