#include "project/FileReplacer.h"

#include "project/PathText.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <random>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

//! An open file or folder, closed with its holder.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    bool isOpen() const { return fd_ >= 0; }
    int get() const { return fd_; }
    void reset(int fd)
    {
        close();
        fd_ = fd;
    }
    //! Closes it now; false, with errno, when the system reports a failure.
    bool close() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_ = -1;
};

//! The temporary file this save made: its name, the descriptor that created
//! it, and which file that is (someone may swap another in under its name).
struct Temporary {
    fs::path path;
    Descriptor descriptor;
    dev_t device = 0;
    ino_t inode = 0;
};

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

//! Whether the temporary file's name still names the file made under it.
bool stillNamed(const Temporary& temporary)
{
    struct stat status;
    return ::lstat(temporary.path.c_str(), &status) == 0 && status.st_dev == temporary.device &&
           status.st_ino == temporary.inode;
}

//! Removes the temporary file's name, unless it names another file now.
void removeTemporary(const Temporary& temporary)
{
    if (stillNamed(temporary))
        removeQuietly(temporary.path);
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

void systemSync(int descriptor, const fs::path&, error_code& error)
{
    if (::fsync(descriptor) != 0 && errno != EINVAL) // EINVAL: nothing kept to sync
        error.assign(errno, boost::system::system_category());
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

std::string userName(uid_t user)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->pw_name;
    return "user " + std::to_string(user);
}

std::string groupName(gid_t group)
{
    struct group entry;
    struct group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(group, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return found->gr_name;
    return "group " + std::to_string(group);
}

//! Whether the process may act as the owner of any file, as root may
//! (CAP_FOWNER): rename or remove others' files in a sticky folder.
bool mayActAsAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

//! Why the folder will refuse the rename over the file (status), or "": a
//! sticky folder lets only the file's owner or its own replace the file.
std::string whyFolderRefuses(const fs::path& file, const struct stat& status)
{
    struct stat folder;
    if (::stat(file.parent_path().c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
        return {};
    const uid_t user = ::geteuid();
    if (user == status.st_uid || user == folder.st_uid || mayActAsAnyOwner())
        return {};
    return "the file belongs to " + userName(status.st_uid) + " and its folder (sticky) lets only the file's owner or " +
           userName(folder.st_uid) + " replace it";
}

//! Why the file (status) may not be replaced though it is there, or "". Root
//! passes every access check, so the permission bits are read first.
std::string whyNotReplaceable(const fs::path& file, const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "the file is read-only (no one has write permission)";
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return "the file may not be written: " + systemReason(errno);
    return whyFolderRefuses(file, status);
}

//! Gives the file open at descriptor the owner, group and permissions in
//! status, as far as the process may (only root gives a file away; a member
//! may change its group). Answers what it could not keep, or "".
std::string keepOwnerAndPermissions(int descriptor, const struct stat& status)
{
    // The owner first: a change of owner clears the set-id bits.
    if (::fchown(descriptor, status.st_uid, status.st_gid) != 0)
        static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), status.st_gid));
    static_cast<void>(::fchmod(descriptor, status.st_mode & 07777));
    struct stat now;
    if (::fstat(descriptor, &now) != 0)
        return "its owner could not be read back: " + systemReason(errno);
    std::string lost;
    if (now.st_uid != status.st_uid)
        lost = "owner " + userName(status.st_uid);
    if (now.st_gid != status.st_gid)
        lost += (lost.empty() ? "group " : " and group ") + groupName(status.st_gid);
    if (lost.empty())
        return {};
    return "its " + lost + " could not be kept: it now belongs to " + userName(now.st_uid) + ", group " +
           groupName(now.st_gid);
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

//! Creates an empty file beside file under a name no one held and keeps it
//! open: "<name>.<random>.save", the name cut so that the whole fits the
//! folder. Only the owner may read it while a previous file's permissions
//! are to come.
bool makeTemporary(const fs::path& file, bool ownerOnly, Temporary& temporary, std::string& reason)
{
    const fs::path folder = file.parent_path();
    const std::size_t limit = nameLimit(folder);
    const std::string name =
        cutName(file.filename().string(), limit > temporaryEndingBytes ? limit - temporaryEndingBytes : 0);
    for (int attempt = 0; attempt < temporaryNameTries; ++attempt) {
        temporary.path = folder / (name + "." + randomPart() + ".save");
        temporary.descriptor.reset(
            ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666));
        struct stat status;
        if (temporary.descriptor.isOpen() && ::fstat(temporary.descriptor.get(), &status) == 0) {
            temporary.device = status.st_dev;
            temporary.inode = status.st_ino;
            return true;
        }
        if (temporary.descriptor.isOpen()) {
            reason = systemReason(errno);
            removeQuietly(temporary.path);
            return false;
        }
        if (errno != EEXIST) {
            reason = "its folder takes no new file: " + systemReason(errno);
            return false;
        }
    }
    reason = "no free name for a temporary file in its folder";
    return false;
}

//! Writes what write makes into the temporary file through its descriptor;
//! false with why. No bytes are no content, unless empty is the content.
bool fillTemporary(const Temporary& temporary, const FileReplacer::Writer& write, bool emptyIsContent,
                   std::string& reason)
{
    std::string bytes;
    bool made = false;
    try {
        made = write(bytes, reason);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (made && bytes.empty() && !emptyIsContent)
        reason = "no content was written";
    else if (made)
        return writeAll(temporary.descriptor.get(), bytes.data(), bytes.size(), reason);
    if (reason.empty())
        reason = "the content could not be written";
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

//! Copies file to backup, a name that must be free, through the descriptor
//! that created it, with the owner and permissions of what was copied,
//! forced to the disk.
Copy copyExclusively(const fs::path& file, const fs::path& backup, const FileReplacer::Sync& sync,
                     std::string& reason)
{
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!in.isOpen() || ::fstat(in.get(), &status) != 0) {
        reason = systemReason(errno);
        return Copy::Failed;
    }
    Descriptor out(::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.isOpen()) {
        const int error = errno;
        reason = systemReason(error);
        return error == EEXIST ? Copy::Taken : Copy::Failed;
    }
    if (copyBytes(in.get(), out.get(), reason)) {
        keepOwnerAndPermissions(out.get(), status);
        error_code error;
        sync(out.get(), backup, error);
        if (error)
            reason = "it could not be forced to the disk: " + error.message();
        else if (!out.close())
            reason = systemReason(errno);
        else
            return Copy::Made;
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

//! Gives the previous file a second name, outcome.backup; false with why
//! (then outcome.backup is empty).
bool keepBackup(const Operations& operations, const std::string& stamp, Outcome& outcome, std::string& reason)
{
    const fs::path& file = outcome.file;
    const std::size_t limit = nameLimit(file.parent_path());
    for (int number = 0; number <= backupNumberLimit; ++number) {
        const std::string ending = "." + stamp + (number ? "-" + std::to_string(number) : "");
        if (ending.size() >= limit) {
            reason = "no backup name fits in the " + std::to_string(limit) + " bytes its folder allows";
            break;
        }
        outcome.backup = file.parent_path() / (cutName(file.filename().string(), limit - ending.size()) + ending);
        error_code error;
        operations.link(file, outcome.backup, error);
        Copy copy = error ? Copy::Failed : Copy::Made;
        if (error == boost::system::errc::file_exists)
            copy = Copy::Taken;
        else if (error && linkRefused(error))
            copy = copyExclusively(file, outcome.backup, operations.sync, reason);
        else if (error)
            reason = error.message();
        if (copy == Copy::Made)
            return true;
        if (copy == Copy::Failed)
            break;
        if (number == backupNumberLimit)
            reason = "every name up to " + quoted(outcome.backup) + " is taken";
    }
    outcome.backup.clear();
    return false;
}

//! Gives up a save once its temporary file is made: removes the temporary
//! file and the backup, and says why.
Outcome giveUp(const Temporary& temporary, Outcome outcome, const std::string& reason, bool hadPrevious)
{
    removeTemporary(temporary);
    error_code removeError;
    if (!outcome.backup.empty())
        fs::remove(outcome.backup, removeError);
    if (removeError)
        return failed(outcome, reason + "; a copy of the previous file is in " + quoted(outcome.backup), true);
    return failed(outcome, reason, hadPrevious);
}

//! Forces the folder's entries to the disk: "", or why the file renamed
//! into it is not confirmed on the disk.
std::string syncFolder(const Operations& operations, const fs::path& folder)
{
    const Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error_code error;
    if (descriptor.isOpen())
        operations.sync(descriptor.get(), folder, error);
    else
        error.assign(errno, boost::system::system_category());
    if (!error)
        return {};
    return "the new file is in place but could not be confirmed on the disk: its folder could not be forced to the "
           "disk (" +
           error.message() + ")";
}

//! From a filled temporary file forced to the disk on: the backup, the
//! status to keep taken and given, the one rename, the folder synced.
Outcome replaceWith(const Operations& operations, Temporary& temporary, bool hadPrevious, const std::string& stamp,
                    Outcome outcome)
{
    std::string reason;
    if (hadPrevious && !stamp.empty() && !keepBackup(operations, stamp, outcome, reason))
        return giveUp(temporary, outcome, "no backup: " + reason, true);
    // The file as it is right before the rename: a change the user made
    // meanwhile (a chmod, say) is kept, or refuses the save.
    struct stat status;
    int error = 0;
    const bool there = lookUp(outcome.file, status, error);
    if (error != 0)
        reason = systemReason(error);
    else if (there)
        reason = whyNotReplaceable(outcome.file, status);
    if (!reason.empty())
        return giveUp(temporary, outcome, reason, true);
    if (there)
        outcome.ownerNotKept = keepOwnerAndPermissions(temporary.descriptor.get(), status);
    if (!stillNamed(temporary))
        return giveUp(temporary, outcome,
                      "its temporary file " + quoted(temporary.path) + " was replaced by another meanwhile",
                      hadPrevious || there);
    if (!temporary.descriptor.close())
        return giveUp(temporary, outcome, systemReason(errno), hadPrevious || there);
    error_code renameError;
    operations.rename(temporary.path, outcome.file, renameError);
    if (renameError)
        return giveUp(temporary, outcome, renameError.message(), hadPrevious || there);
    outcome.written = true;
    outcome.unconfirmed = syncFolder(operations, outcome.file.parent_path());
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
    // Refused before anything is made: nothing of this save is left behind.
    if (hadPrevious && !(reason = whyNotReplaceable(outcome.file, status)).empty())
        return failed(outcome, reason, true);

    Temporary temporary;
    if (!makeTemporary(outcome.file, hadPrevious, temporary, reason))
        return failed(outcome, reason, hadPrevious);
    if (!fillTemporary(temporary, write, emptyIsContent, reason))
        return giveUp(temporary, outcome, reason, hadPrevious);
    error_code syncError;
    operations.sync(temporary.descriptor.get(), temporary.path, syncError);
    if (syncError)
        return giveUp(temporary, outcome, "it could not be forced to the disk: " + syncError.message(), hadPrevious);
    return replaceWith(operations, temporary, hadPrevious, stamp, outcome);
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
    const Writer write = [&bytes](std::string& content, std::string&) {
        content = bytes;
        return true;
    };
    return replaceFile(operations_, path, write, {}, true);
}

FileReplacer::Outcome FileReplacer::replace(const Path& path, const Writer& write, const std::string& backupStamp) const
{
    return replaceFile(operations_, path, write, backupStamp, false);
}
