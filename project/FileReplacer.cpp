#include "project/FileReplacer.h"

#include "project/PathText.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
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

using Outcome = FileReplacer::Outcome;
using Operations = FileReplacer::Operations;

//! Links followed from the name meant, as the kernel bounds one lookup.
constexpr int linkHopLimit = 40;
//! Random names tried for the temporary file.
constexpr int temporaryNameTries = 100;
//! The highest "-n" tried for a backup within one stamp.
constexpr int backupNumberLimit = 999;
//! What the temporary name adds to the file's name: "." + 6 random + ".save".
constexpr std::size_t temporaryEndingBytes = 12;

std::string systemReason(int error) { return std::strerror(error); }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

//! lstat: true when something has that name; otherwise error is 0 when
//! nothing has it, or why the name could not be looked up.
bool lookUp(const fs::path& path, struct stat& status, int& error)
{
    error = 0;
    if (::lstat(path.c_str(), &status) == 0)
        return true;
    if (errno != ENOENT)
        error = errno;
    return false;
}

void removeQuietly(const fs::path& path)
{
    error_code error;
    fs::remove(path, error);
}

//! "" when folder names a folder, else why not.
std::string whyNoFolder(const fs::path& folder)
{
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no such folder" : systemReason(errno);
    return S_ISDIR(status.st_mode) ? "" : "no such folder";
}

//! The longest file name the folder takes.
std::size_t nameLimit(const fs::path& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

//! name cut to at most bytes bytes, at a UTF-8 character boundary.
std::string cutName(const std::string& name, std::size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

void systemRename(const fs::path& from, const fs::path& to, error_code& error) { fs::rename(from, to, error); }

void systemLink(const fs::path& from, const fs::path& to, error_code& error) { fs::create_hard_link(from, to, error); }

void systemSync(const fs::path& path, error_code& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error.assign(errno, boost::system::system_category());
        return;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) // EINVAL: nothing kept to sync
        error.assign(errno, boost::system::system_category());
    ::close(fd);
}

bool writeAll(int fd, const char* bytes, std::size_t size, std::string& reason)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = n < 0 ? systemReason(errno) : "the disk took no more bytes";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

Outcome failed(Outcome outcome, const std::string& reason, bool hadPrevious)
{
    const std::string through = outcome.file == outcome.target ? "" : "through the link to " + quoted(outcome.file) + ": ";
    outcome.failure = through + reason + (hadPrevious ? "; the previous file is kept unchanged" : "; nothing was written");
    outcome.backup.clear();
    return outcome;
}

//! Follows the symbolic links at file to what they lead to (which may not
//! exist yet); false with why when they go round.
bool followLinks(fs::path& file, std::string& reason)
{
    for (int hop = 0; hop <= linkHopLimit; ++hop) {
        struct stat status;
        int error = 0;
        if (!lookUp(file, status, error) || !S_ISLNK(status.st_mode))
            return true;
        error_code readError;
        const fs::path next = fs::read_symlink(file, readError);
        if (readError) {
            reason = readError.message();
            return false;
        }
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    reason = "its symbolic links go round";
    return false;
}

//! Why the file may not be replaced though it is there, or "". Root passes
//! every access check, so the permission bits are read first.
std::string whyReadOnly(const fs::path& file, const struct stat& status)
{
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "the file is read-only (no one has write permission)";
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return "the file may not be written: " + systemReason(errno);
    return {};
}

//! Gives path the owner, group and permissions in status, as far as the
//! process may (only root gives a file away; a member may change its group).
void takeOwnerAndPermissions(const fs::path& path, const struct stat& status)
{
    // The owner first: a change of owner clears the set-id bits.
    const bool owned = ::chown(path.c_str(), status.st_uid, status.st_gid) == 0 ||
                       ::chown(path.c_str(), static_cast<uid_t>(-1), status.st_gid) == 0;
    static_cast<void>(owned);
    error_code error;
    fs::permissions(path, static_cast<fs::perms>(status.st_mode & 07777), error);
}

std::string randomPart()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string part(6, ' ');
    for (char& letter : part)
        letter = letters[pick(device)];
    return part;
}

//! Creates an empty file beside file under a name no one held:
//! "<name>.<random>.save", the name cut so that the whole fits the folder.
//! Only the owner may read it while a previous file's permissions are to come.
bool makeTemporary(const fs::path& file, bool ownerOnly, fs::path& temporary, std::string& reason)
{
    const fs::path folder = file.parent_path();
    const std::size_t limit = nameLimit(folder);
    const std::string name =
        cutName(file.filename().string(), limit > temporaryEndingBytes ? limit - temporaryEndingBytes : 0);
    for (int attempt = 0; attempt < temporaryNameTries; ++attempt) {
        temporary = folder / (name + "." + randomPart() + ".save");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != EEXIST) {
            reason = "its folder takes no new file: " + systemReason(errno);
            return false;
        }
    }
    reason = "no free name for a temporary file in its folder";
    return false;
}

//! The temporary file filled, or false with why (then it is gone). A writer
//! that leaves it empty wrote nothing, unless empty is the content.
bool fillTemporary(const fs::path& temporary, const FileReplacer::Writer& write, bool emptyIsContent,
                   std::string& reason)
{
    bool written = false;
    try {
        written = write(temporary, reason);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    struct stat status;
    int error = 0;
    const bool there = lookUp(temporary, status, error) && S_ISREG(status.st_mode);
    if (written && (!there || (status.st_size == 0 && !emptyIsContent)))
        reason = "no content was written";
    else if (written)
        return true;
    if (reason.empty())
        reason = "the content could not be written";
    if (there)
        removeQuietly(temporary);
    return false;
}

enum class Copy { Made, Taken, Failed };

bool copyBytes(int in, int out, std::string& reason)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = systemReason(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(out, buffer, static_cast<std::size_t>(n), reason))
            return false;
    }
}

//! Copies file to backup, a name that must be free, with file's owner and
//! permissions (status), forced to the disk.
Copy copyExclusively(const fs::path& file, const struct stat& status, const fs::path& backup,
                     const FileReplacer::Sync& sync, std::string& reason)
{
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        reason = systemReason(errno);
        return Copy::Failed;
    }
    const int out = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        reason = systemReason(error);
        return error == EEXIST ? Copy::Taken : Copy::Failed;
    }
    bool copied = copyBytes(in, out, reason);
    ::close(in);
    if (::close(out) != 0 && copied) {
        reason = systemReason(errno);
        copied = false;
    }
    if (copied) {
        takeOwnerAndPermissions(backup, status);
        error_code error;
        sync(backup, error);
        if (!error)
            return Copy::Made;
        reason = "it could not be forced to the disk: " + error.message();
    }
    removeQuietly(backup);
    return Copy::Failed;
}

//! Link errors after which the backup is copied instead: the file system (or
//! its guard on other users' files) takes no further hard link to it.
bool linkRefused(const error_code& error)
{
    switch (error.value()) {
    case EPERM:
    case EMLINK:
    case EOPNOTSUPP:
    case EXDEV:
    case ENOSYS: return true;
    default: return false;
    }
}

//! Gives the previous file (status) a second name, outcome.backup; false with why.
bool keepBackup(const Operations& operations, const struct stat& status, const std::string& stamp, Outcome& outcome,
                std::string& reason)
{
    const fs::path& file = outcome.file;
    const std::size_t limit = nameLimit(file.parent_path());
    for (int number = 0; number <= backupNumberLimit; ++number) {
        const std::string ending = "." + stamp + (number ? "-" + std::to_string(number) : "");
        if (ending.size() >= limit) {
            reason = "no backup name fits in the " + std::to_string(limit) + " bytes its folder allows";
            return false;
        }
        outcome.backup = file.parent_path() / (cutName(file.filename().string(), limit - ending.size()) + ending);
        error_code error;
        operations.link(file, outcome.backup, error);
        Copy copy = error ? Copy::Failed : Copy::Made;
        if (error == boost::system::errc::file_exists)
            copy = Copy::Taken;
        else if (error && linkRefused(error))
            copy = copyExclusively(file, status, outcome.backup, operations.sync, reason);
        else if (error)
            reason = error.message();
        if (copy == Copy::Made)
            return true;
        if (copy == Copy::Failed)
            return false;
    }
    reason = "every name up to " + quoted(outcome.backup) + " is taken";
    return false;
}

//! From a filled temporary file on: backup, the one rename, the folder synced.
Outcome replaceWith(const Operations& operations, const fs::path& temporary, const struct stat* previous,
                    const std::string& stamp, Outcome outcome)
{
    std::string reason;
    if (previous && !stamp.empty() && !keepBackup(operations, *previous, stamp, outcome, reason)) {
        removeQuietly(temporary);
        return failed(outcome, "no backup: " + reason, true);
    }
    error_code error;
    operations.rename(temporary, outcome.file, error);
    if (error) {
        removeQuietly(temporary);
        error_code removeError;
        if (!outcome.backup.empty())
            fs::remove(outcome.backup, removeError);
        if (removeError)
            return failed(outcome, error.message() + "; a copy of the previous file is in " + quoted(outcome.backup),
                          true);
        return failed(outcome, error.message(), previous != nullptr);
    }
    error_code syncError;
    operations.sync(outcome.file.parent_path(), syncError); // the new name kept even on a crash
    outcome.written = true;
    return outcome;
}

//! The file to replace: target, or where its links lead (with its folder's
//! full path); false with why.
bool fileToReplace(Outcome& outcome, std::string& reason)
{
    if (!followLinks(outcome.file, reason))
        return false;
    if (outcome.file == outcome.target)
        return true;
    error_code error;
    const fs::path folder = fs::canonical(outcome.file.parent_path(), error);
    if (error) {
        reason = error == boost::system::errc::no_such_file_or_directory ? "no such folder" : error.message();
        return false;
    }
    outcome.file = folder / outcome.file.filename();
    return true;
}

Outcome replaceFile(const Operations& operations, const fs::path& path, const FileReplacer::Writer& write,
                    const std::string& stamp, bool emptyIsContent)
{
    Outcome outcome;
    outcome.target = systemNormalPath(path);
    outcome.file = outcome.target;
    std::string reason = path.empty() || !outcome.target.has_filename() ? "no such folder"
                                                                         : whyNoFolder(outcome.target.parent_path());
    if (!reason.empty() || !fileToReplace(outcome, reason))
        return failed(outcome, reason, false);
    struct stat status;
    int error = 0;
    const bool hadPrevious = lookUp(outcome.file, status, error);
    if (error != 0)
        return failed(outcome, systemReason(error), false);
    if (hadPrevious && !S_ISREG(status.st_mode))
        return failed(outcome, "not a regular file", true);
    if (hadPrevious && !(reason = whyReadOnly(outcome.file, status)).empty())
        return failed(outcome, reason, true);

    fs::path temporary;
    if (!makeTemporary(outcome.file, hadPrevious, temporary, reason) ||
        !fillTemporary(temporary, write, emptyIsContent, reason))
        return failed(outcome, reason, hadPrevious);
    if (hadPrevious)
        takeOwnerAndPermissions(temporary, status);
    error_code syncError;
    operations.sync(temporary, syncError);
    if (syncError) {
        removeQuietly(temporary);
        return failed(outcome, "it could not be forced to the disk: " + syncError.message(), hadPrevious);
    }
    return replaceWith(operations, temporary, hadPrevious ? &status : nullptr, stamp, outcome);
}

} // namespace

bool writeWholeFile(const fs::path& path, const std::string& bytes, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = systemReason(errno);
        return false;
    }
    if (!writeAll(fd, bytes.data(), bytes.size(), reason)) {
        ::close(fd);
        return false;
    }
    if (::fsync(fd) != 0 && errno != EINVAL) { // EINVAL: a device that keeps nothing to sync
        reason = systemReason(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        reason = systemReason(errno);
        return false;
    }
    return true;
}

FileReplacer::FileReplacer(Operations operations)
    : operations_(std::move(operations))
{
    if (!operations_.rename)
        operations_.rename = &systemRename;
    if (!operations_.link)
        operations_.link = &systemLink;
    if (!operations_.sync)
        operations_.sync = &systemSync;
}

FileReplacer::Outcome FileReplacer::replace(const Path& path, const std::string& bytes) const
{
    const Writer write = [&bytes](const Path& temporary, std::string& reason) {
        return writeWholeFile(temporary, bytes, reason);
    };
    return replaceFile(operations_, path, write, {}, true);
}

FileReplacer::Outcome FileReplacer::replace(const Path& path, const Writer& write, const std::string& backupStamp) const
{
    return replaceFile(operations_, path, write, backupStamp, false);
}
