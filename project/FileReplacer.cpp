#include "project/FileReplacer.h"

#include "project/AccessList.h"
#include "project/Descriptor.h"
#include "project/FileLookup.h"
#include "project/PathText.h"
#include "project/UserNames.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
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

//! Random names tried for the temporary file.
constexpr int temporaryNameTries = 100;
//! The highest "-n" tried for a backup within one stamp.
constexpr int backupNumberLimit = 999;
//! What the temporary name adds to the file's name: "." + 6 random + ".save".
constexpr std::size_t temporaryEndingBytes = 12;

std::string systemReason(int error) { return std::strerror(error); }

//! The path that reaches the file open at descriptor itself, whatever has its name now.
std::string throughDescriptor(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

//! The file being saved: the temporary file made in a folder of this save's
//! own beside the file, which no other user may enter, and where the file is.
struct Save {
    FileLookup lookup;
    //! The private folder, open, its name beside the file, and which folder it is.
    Descriptor privateFolder;
    std::string privateName;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    //! The temporary file in it (named as the file), open, and which file it is.
    Descriptor descriptor;
    dev_t device = 0;
    ino_t inode = 0;
    //! Where the temporary file is, to tell.
    fs::path path;
    //! The previous file as checked, open at lookup.file(), when there was one.
    bool hadPrevious = false;
    dev_t previousDevice = 0;
    ino_t previousInode = 0;
    //! Which file the backup made is: the previous file, or a copy of it.
    dev_t backupDevice = 0;
    ino_t backupInode = 0;
    //! What a backup's name adds to the file's name after its dot ("" for none).
    std::string stamp;

    explicit Save(const fs::path& given) : lookup(given) {}
    int folder() const { return lookup.folder(); }
    const char* name() const { return lookup.name().c_str(); }
    int previous() const { return lookup.file(); }
};

//! Whether name in the folder open at folder is the file or folder device and inode tell.
bool names(int folder, const char* name, dev_t device, ino_t inode)
{
    struct stat status;
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == device &&
           status.st_ino == inode;
}

//! Whether the file's name still holds the previous file that was checked.
bool holdsPrevious(const Save& save)
{
    return names(save.folder(), save.name(), save.previousDevice, save.previousInode);
}

//! The name the private folder has now in the folder: its own, or the one
//! another gave it by a rename; "" when it is not found there.
std::string privateFolderName(const Save& save)
{
    if (names(save.folder(), save.privateName.c_str(), save.folderDevice, save.folderInode))
        return save.privateName;
    DIR* listing = ::fdopendir(::openat(save.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string found;
    for (const dirent* entry; listing && found.empty() && (entry = ::readdir(listing));) {
        if (entry->d_ino == save.folderInode && names(save.folder(), entry->d_name, save.folderDevice, save.folderInode))
            found = entry->d_name;
    }
    if (listing)
        ::closedir(listing);
    return found;
}

//! Removes what the save made in its private folder, and the folder,
//! wherever another moved it in the folder.
void removeTemporary(Save& save)
{
    if (!save.privateFolder.isOpen())
        return;
    if (names(save.privateFolder.get(), save.name(), save.device, save.inode))
        ::unlinkat(save.privateFolder.get(), save.name(), 0);
    const std::string name = privateFolderName(save);
    if (!name.empty())
        ::unlinkat(save.folder(), name.c_str(), AT_REMOVEDIR); // only while empty
    save.privateFolder.reset();
}

//! The longest file name the folder takes.
std::size_t nameLimit(int folder)
{
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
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

const std::string keptUnchanged = "the previous file is kept unchanged";

//! A failure: why, then where the previous content is.
Outcome failedSaying(Outcome outcome, const std::string& reason, const std::string& where)
{
    const std::string through = outcome.file == outcome.target ? "" : "through the link to " + quoted(outcome.file) + ": ";
    outcome.failure = through + reason + "; " + where;
    outcome.backup.clear();
    return outcome;
}

Outcome failed(Outcome outcome, const std::string& reason, bool hadPrevious)
{
    return failedSaying(std::move(outcome), reason, hadPrevious ? keptUnchanged : "nothing was written");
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

//! Why the folder will refuse the rename over the file (status), or "". In
//! a folder everyone may write, sticky or not, a file neither the user's nor
//! the folder owner's is not written at all, root's save included: another
//! user may have put it there ahead of the save (or renamed it over the
//! user's own between two saves), to keep their owner and permissions on
//! the content. The kernel's fs.protected_regular keeps opens from such a
//! file in a sticky folder alone; a save is held to it in both. A sticky
//! folder lets only the file's owner or its own replace the file.
std::string whyFolderRefuses(const Save& save, const struct stat& status)
{
    struct stat folder;
    if (::fstat(save.folder(), &folder) != 0)
        return {};
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    const uid_t user = ::geteuid();
    if ((folder.st_mode & S_IWOTH) != 0 && status.st_uid != user && status.st_uid != folder.st_uid)
        return "the file belongs to " + userName(status.st_uid) + ", in a folder everyone may write" +
               (sticky ? " (sticky)" : "") + ", where only your own files and those of its owner " +
               userName(folder.st_uid) + " are written";
    if (!sticky || user == status.st_uid || user == folder.st_uid || mayActAsAnyOwner())
        return {};
    return "the file belongs to " + userName(status.st_uid) + " and its folder (sticky) lets only the file's owner or " +
           userName(folder.st_uid) + " replace it";
}

//! Why the file (status) may not be replaced though it is there, or "". Root
//! passes every access check, so the permission bits are read first.
std::string whyNotReplaceable(const Save& save, const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "the file is read-only (no one has write permission)";
    if (::faccessat(save.folder(), save.name(), W_OK, AT_EACCESS) != 0)
        return "the file may not be written: " + systemReason(errno);
    return whyFolderRefuses(save, status);
}

//! Names the bits of mode (set-uid, set-gid, sticky) as dropped: "" for none.
std::string bitsDropped(mode_t mode)
{
    std::string names;
    const std::pair<mode_t, const char*> bits[] = {{S_ISUID, "set-uid"}, {S_ISGID, "set-gid"}, {S_ISVTX, "sticky"}};
    int count = 0;
    for (const auto& [bit, name] : bits) {
        if (!(mode & bit))
            continue;
        const bool last = !(mode & (bit - 1) & 07000);
        names += std::string(count == 0 ? "" : last ? " and " : ", ") + name;
        ++count;
    }
    if (count == 0)
        return {};
    return "its " + names + (count == 1 ? " bit was dropped" : " bits were dropped");
}

//! Whether the process is in group, as the kernel tells for a set-gid bit.
bool inGroup(gid_t group)
{
    if (::getegid() == group)
        return true;
    gid_t groups[NGROUPS_MAX];
    const int count = ::getgroups(NGROUPS_MAX, groups);
    return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

//! What a file given the owner, group and mode in wanted kept not (now is
//! the file as it is), its access list having been extended; "" for all.
std::string notKeptSaying(const struct stat& wanted, const struct stat& now, bool extended)
{
    const mode_t lost = wanted.st_mode & 07000 & ~now.st_mode;
    if (now.st_uid == wanted.st_uid && now.st_gid == wanted.st_gid) {
        // The kernel drops a set-gid bit its owner gives outside their groups.
        const bool outside = (lost & S_ISGID) && !inGroup(now.st_gid);
        return bitsDropped(lost) + (outside ? " (you are not in its group " + groupName(now.st_gid) + ")" : "");
    }
    std::string lostIds;
    if (now.st_uid != wanted.st_uid)
        lostIds = "owner " + userName(wanted.st_uid);
    if (now.st_gid != wanted.st_gid)
        lostIds += (lostIds.empty() ? "group " : " and group ") + groupName(wanted.st_gid);
    std::string said = "its " + lostIds + " could not be kept: it now belongs to " + userName(now.st_uid) +
                       ", group " + groupName(now.st_gid);
    if (lost)
        said += ", and " + bitsDropped(lost);
    if (extended && now.st_uid != wanted.st_uid)
        said += "; " + userName(wanted.st_uid) + " keeps the owner's rights by its access control list";
    return said;
}

//! Gives the file open at descriptor the owner, group, permissions (status)
//! and access list of the file open at from, as far as the process may
//! (only root gives a file away; a member may change its group). A file
//! that could not take both owner and group takes no set-id bit: it would
//! run as someone else than the file meant; and where it has an extended
//! list, whoever lost the file keeps the rights they had by a named entry.
//! False, with why, when the list could not be kept; else notKept says
//! what was not kept, or "".
bool keepOwnerAndPermissions(int from, int descriptor, const struct stat& status, std::string& notKept,
                             std::string& why)
{
    // Through the descriptor's path: an O_PATH descriptor reads no extended
    // attributes itself.
    AccessList list;
    if (!list.read(throughDescriptor(from), why)) {
        why = "its access control list could not be kept: " + why;
        return false;
    }
    // The owner first: a change of owner clears the set-id bits.
    if (::fchown(descriptor, status.st_uid, status.st_gid) != 0)
        static_cast<void>(::fchown(descriptor, static_cast<uid_t>(-1), status.st_gid));
    struct stat now;
    const bool readBack = ::fstat(descriptor, &now) == 0;
    const int readError = errno;
    const bool ownerKept = readBack && now.st_uid == status.st_uid;
    const bool groupKept = readBack && now.st_gid == status.st_gid;
    const mode_t setId = ownerKept && groupKept ? 0 : status.st_mode & (S_ISUID | S_ISGID);
    const bool extended = list.extended();
    if (readBack && !ownerKept)
        list.keepOwnerRights(status.st_uid);
    if (readBack && !groupKept)
        list.keepGroupRights(status.st_gid);
    static_cast<void>(::fchmod(descriptor, status.st_mode & 07777 & ~setId));
    // The list last: it sets the permission bits it stands for.
    if (!list.give(descriptor, why)) {
        why = "its access control list could not be kept: " + why;
        return false;
    }
    if (!readBack || ::fstat(descriptor, &now) != 0)
        notKept = "its owner could not be read back: " + systemReason(readBack ? errno : readError);
    else
        notKept = notKeptSaying(status, now, extended);
    return true;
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

//! Whether the folder (status) is this user's and no one else may enter it.
bool isPrivate(const struct stat& status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

//! Whether the folder is this user's and no one else may add, remove or rename its entries.
bool isOwnAndClosed(int folder)
{
    struct stat status;
    return ::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

//! Makes a folder of this save's own beside the file, under a name no one
//! held ("<name>.<random>.save", cut so that it fits the folder), that only
//! this user may enter, and keeps it open. Whoever may write the folder can
//! rename what was just made: the folder opened is taken when it is this
//! user's and closed to others, or when the folder it lies in is this user's
//! and no one else may write it (a file system that keeps no permissions).
bool makePrivateFolder(const Operations& operations, Save& save, std::string& reason)
{
    const std::size_t limit = nameLimit(save.folder());
    const std::string stem =
        cutName(save.lookup.name(), limit > temporaryEndingBytes ? limit - temporaryEndingBytes : 0);
    for (int attempt = 0; attempt < temporaryNameTries; ++attempt) {
        const std::string name = stem + "." + randomPart() + ".save";
        error_code error;
        operations.makeFolder({save.folder(), name}, error);
        if (error == boost::system::errc::file_exists)
            continue;
        if (error) {
            reason = "its folder takes no new file: " + error.message();
            return false;
        }
        save.privateFolder.reset(::openat(save.folder(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status;
        if (!save.privateFolder.isOpen() || ::fstat(save.privateFolder.get(), &status) != 0) {
            reason = systemReason(errno);
            save.privateFolder.reset();
            ::unlinkat(save.folder(), name.c_str(), AT_REMOVEDIR); // only while empty
            return false;
        }
        save.privateName = name;
        save.folderDevice = status.st_dev;
        save.folderInode = status.st_ino;
        if (isPrivate(status) || isOwnAndClosed(save.folder()))
            return true;
        reason = "no folder private to you can be made in its folder: \"" + name +
                 "\" is not yours alone (another replaced it, or the file system keeps no permissions)";
        if (status.st_uid == ::geteuid())
            removeTemporary(save);
        save.privateFolder.reset();
        return false;
    }
    reason = "no free name for a temporary file in its folder";
    return false;
}

//! Creates the empty temporary file, named as the file, in a private folder
//! beside it, and keeps it open. Only the owner may read it while a previous
//! file's permissions are to come.
bool makeTemporary(const Operations& operations, Save& save, const fs::path& shownFolder, bool ownerOnly,
                   std::string& reason)
{
    if (!makePrivateFolder(operations, save, reason))
        return false;
    save.path = shownFolder / save.privateName / save.lookup.name();
    save.descriptor.reset(::openat(save.privateFolder.get(), save.name(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly ? 0600 : 0666));
    struct stat status;
    if (save.descriptor.isOpen() && ::fstat(save.descriptor.get(), &status) == 0) {
        save.device = status.st_dev;
        save.inode = status.st_ino;
        return true;
    }
    reason = systemReason(errno);
    removeTemporary(save);
    return false;
}

//! Writes what write makes into the temporary file through its descriptor;
//! false with why. No bytes are no content, unless empty is the content.
bool fillTemporary(const Save& save, const FileReplacer::Writer& write, bool emptyIsContent, std::string& reason)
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
        return writeAll(save.descriptor.get(), bytes.data(), bytes.size(), reason);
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

//! Copies the file open at in (status) to out, which takes its owner,
//! permissions and access list before it holds anything. A write by an
//! owner who is not root clears the set-id bits: they are given back after.
bool copyWithPermissions(int in, int out, const struct stat& status, std::string& reason)
{
    std::string notKept;
    struct stat given;
    if (!keepOwnerAndPermissions(in, out, status, notKept, reason))
        return false;
    if (::fstat(out, &given) != 0) {
        reason = systemReason(errno);
        return false;
    }
    if (!copyBytes(in, out, reason))
        return false;
    struct stat now;
    if (::fstat(out, &now) == 0 && (now.st_mode & 07777) != (given.st_mode & 07777))
        static_cast<void>(::fchmod(out, given.st_mode & 07777));
    return true;
}

//! The previous file that was checked, open for reading through its own
//! descriptor: that very file whatever has its name now, never a FIFO that
//! blocks; status tells what it is.
Descriptor openPrevious(const Save& save, struct stat& status, std::string& reason)
{
    Descriptor in(::open(throughDescriptor(save.previous()).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!in.isOpen() || ::fstat(in.get(), &status) != 0) {
        reason = "the previous file could not be read: " + systemReason(errno);
        return {};
    }
    if (!S_ISREG(status.st_mode) || status.st_dev != save.previousDevice || status.st_ino != save.previousInode) {
        reason = "the previous file could not be read: not the file checked";
        return {};
    }
    return in;
}

//! Copies the previous file, read from its own descriptor, to backup (named
//! in its folder), a name that must be free, through the descriptor that
//! created it, with the owner and permissions of what was copied, forced to
//! the disk. The copy is the backup while its name holds it.
Copy copyExclusively(Save& save, const fs::path& backup, const FileReplacer::Sync& sync, std::string& reason)
{
    struct stat status;
    const Descriptor in = openPrevious(save, status, reason);
    if (!in.isOpen())
        return Copy::Failed;
    const std::string name = backup.filename().string();
    Descriptor out(::openat(save.folder(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat made;
    if (!out.isOpen() || ::fstat(out.get(), &made) != 0) {
        const int error = errno;
        reason = systemReason(error);
        return error == EEXIST ? Copy::Taken : Copy::Failed;
    }
    save.backupDevice = made.st_dev;
    save.backupInode = made.st_ino;
    if (copyWithPermissions(in.get(), out.get(), status, reason)) {
        error_code error;
        sync(out.get(), backup, error);
        if (error)
            reason = "it could not be forced to the disk: " + error.message();
        else if (!out.close())
            reason = systemReason(errno);
        else if (!names(save.folder(), name.c_str(), made.st_dev, made.st_ino))
            reason = quoted(backup) + " was replaced by another meanwhile";
        else
            return Copy::Made;
    }
    if (names(save.folder(), name.c_str(), made.st_dev, made.st_ino))
        ::unlinkat(save.folder(), name.c_str(), 0);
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

//! Whether no one but this user, or root, may make a name in the folder open at folder.
bool onlyMineToName(int folder)
{
    struct stat status;
    return ::fstat(folder, &status) == 0 && (status.st_uid == ::geteuid() || status.st_uid == 0) &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

//! Gives the previous file, as checked, a second name: a hard link made
//! from its descriptor, or a copy read from it where links are refused.
Copy linkOrCopy(const Operations& operations, Save& save, const Outcome& outcome, std::string& reason)
{
    error_code error;
    operations.link({save.previous(), outcome.file}, {save.folder(), outcome.backup}, error);
    if (error == boost::system::errc::file_exists)
        return Copy::Taken;
    if (error && linkRefused(error))
        return copyExclusively(save, outcome.backup, operations.sync, reason);
    if (error) {
        reason = error.message();
        return Copy::Failed;
    }
    save.backupDevice = save.previousDevice;
    save.backupInode = save.previousInode;
    if (names(save.folder(), outcome.backup.filename().c_str(), save.backupDevice, save.backupInode))
        return Copy::Made;
    reason = quoted(outcome.backup) + " was replaced by another meanwhile";
    return Copy::Failed;
}

//! Makes a backup at outcome.backup.
using MakeBackup = std::function<Copy(std::string& reason)>;

//! Makes the previous file's backup under the first free backup name,
//! outcome.backup; false with why (then outcome.backup is empty).
bool backupUnderFreeName(const Save& save, Outcome& outcome, const MakeBackup& make, std::string& reason)
{
    const std::size_t limit = nameLimit(save.folder());
    for (int number = 0; number <= backupNumberLimit; ++number) {
        const std::string ending = "." + save.stamp + (number ? "-" + std::to_string(number) : "");
        if (ending.size() >= limit) {
            reason = "no backup name fits in the " + std::to_string(limit) + " bytes its folder allows";
            break;
        }
        outcome.backup = outcome.file.parent_path() / (cutName(save.lookup.name(), limit - ending.size()) + ending);
        const Copy copy = make(reason);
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

//! Gives the previous file a second name, outcome.backup: a hard link or a
//! copy; false with why (then outcome.backup is empty).
bool keepBackup(const Operations& operations, Save& save, Outcome& outcome, std::string& reason)
{
    return backupUnderFreeName(
        save, outcome, [&](std::string& why) { return linkOrCopy(operations, save, outcome, why); }, reason);
}

//! Removes the backup made while the name still holds the previous file.
//! Should the name be taken right after that check, the previous file has
//! no name left: a copy of it takes the first free backup name, then
//! outcome.backup. Answers whether a backup stays.
bool removeBackup(const Operations& operations, Save& save, Outcome& outcome)
{
    const std::string name = outcome.backup.filename().string();
    if (!holdsPrevious(save) || !names(save.folder(), name.c_str(), save.backupDevice, save.backupInode))
        return true;
    if (::unlinkat(save.folder(), name.c_str(), 0) != 0)
        return true;
    struct stat status;
    if (::fstat(save.previous(), &status) != 0 || status.st_nlink > 0)
        return false;
    std::string reason;
    return backupUnderFreeName(
        save, outcome,
        [&](std::string& why) { return copyExclusively(save, outcome.backup, operations.sync, why); }, reason);
}

//! Gives up a save once its temporary file is made: removes the temporary
//! file and the backup, unless the backup is where the previous content
//! now is, and says why and where that content is.
Outcome giveUp(const Operations& operations, Save& save, Outcome outcome, const std::string& reason,
               bool hadPrevious)
{
    removeTemporary(save);
    const bool backupKept = !outcome.backup.empty() && removeBackup(operations, save, outcome);
    if (save.hadPrevious && !holdsPrevious(save)) {
        return failedSaying(outcome, reason,
                            backupKept ? "the previous file is kept as " + quoted(outcome.backup)
                                       : "the previous file no longer has its name: another took it meanwhile");
    }
    if (backupKept)
        return failed(outcome, reason + "; a copy of the previous file is in " + quoted(outcome.backup), true);
    return failed(outcome, reason, hadPrevious);
}

//! Forces the folder's entries to the disk: "", or why the file renamed
//! into it is not confirmed on the disk.
std::string syncFolder(const Operations& operations, const Save& save, const fs::path& shown)
{
    const Descriptor descriptor(::openat(save.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error_code error;
    if (descriptor.isOpen())
        operations.sync(descriptor.get(), shown, error);
    else
        error.assign(errno, boost::system::system_category());
    if (!error)
        return {};
    return "the new file is in place but could not be confirmed on the disk: its folder could not be forced to the "
           "disk (" +
           error.message() + ")";
}

//! The previous file right before the rename, as it is now (a change the
//! user made meanwhile, a chmod say, is kept or refuses the save): "" when
//! the new file may take its name, else why not.
std::string whyNotNow(const Save& save, struct stat& status)
{
    if (!holdsPrevious(save))
        return "its name was given to another file meanwhile";
    if (::fstat(save.previous(), &status) != 0)
        return systemReason(errno);
    return whyNotReplaceable(save, status);
}

//! Why a new file did not take its free name: another took it meanwhile.
std::string takenMeanwhile(const Save& save)
{
    const std::string taken = "its name was taken meanwhile";
    struct stat status;
    if (::fstatat(save.folder(), save.name(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return taken + "; what took it is not replaced";
    const char* what = S_ISREG(status.st_mode)   ? "a file"
                       : S_ISLNK(status.st_mode) ? "a symbolic link"
                       : S_ISDIR(status.st_mode) ? "a folder"
                                                 : "a special file";
    return taken + " by " + what + " that belongs to " + userName(status.st_uid) + ", which is not replaced";
}

//! From a filled temporary file forced to the disk on: the backup, the
//! status to keep taken and given, the one rename, the folder synced.
Outcome replaceWith(const Operations& operations, Save& save, Outcome outcome)
{
    std::string reason;
    if (save.hadPrevious && !save.stamp.empty() && !keepBackup(operations, save, outcome, reason))
        return giveUp(operations, save, outcome, "no backup: " + reason, true);
    const bool there = save.hadPrevious;
    if (there) {
        struct stat status;
        reason = whyNotNow(save, status);
        if (!reason.empty())
            return giveUp(operations, save, outcome, reason, true);
        if (!keepOwnerAndPermissions(save.previous(), save.descriptor.get(), status, outcome.notKept, reason))
            return giveUp(operations, save, outcome, reason, true);
    }
    if (!names(save.privateFolder.get(), save.name(), save.device, save.inode))
        return giveUp(operations, save, outcome,
                      "its temporary file " + quoted(save.path) + " was replaced by another meanwhile", there);
    if (!save.descriptor.close())
        return giveUp(operations, save, outcome, systemReason(errno), there);
    // Through the private folder's descriptor: the file that takes the name
    // is the one written, whatever others do to names meanwhile. A new file
    // stays the user's own: what took its name meanwhile is not replaced.
    const FileReplacer::Place from{save.privateFolder.get(), save.path}, to{save.folder(), outcome.file};
    error_code renameError;
    if (there)
        operations.rename(from, to, renameError);
    else
        operations.renameNoReplace(from, to, renameError);
    if (!there && renameError == boost::system::errc::file_exists)
        return giveUp(operations, save, outcome, takenMeanwhile(save), false);
    if (renameError)
        return giveUp(operations, save, outcome, renameError.message(), there);
    removeTemporary(save);
    outcome.written = true;
    outcome.unconfirmed = syncFolder(operations, save, outcome.file.parent_path());
    return outcome;
}

//! Takes the previous file the lookup found and checked: "" when there is
//! none or it may be replaced, else why not.
std::string takePrevious(Save& save)
{
    if (save.previous() < 0)
        return {};
    struct stat status;
    if (::fstat(save.previous(), &status) != 0)
        return systemReason(errno);
    save.hadPrevious = true;
    save.previousDevice = status.st_dev;
    save.previousInode = status.st_ino;
    return whyNotReplaceable(save, status);
}

Outcome replaceFile(const Operations& operations, const fs::path& path, const FileReplacer::Writer& write,
                    const std::string& stamp, bool emptyIsContent)
{
    Outcome outcome;
    outcome.target = systemNormalPath(path);
    outcome.file = outcome.target;
    if (path.empty() || !outcome.target.has_filename())
        return failed(outcome, "no such folder", false);
    Save save(path);
    save.stamp = stamp;
    if (!save.lookup.failure().empty())
        return failed(outcome, save.lookup.failure(), false);
    if (save.lookup.throughLink())
        outcome.file = save.lookup.folderPath() / save.lookup.name();
    // Refused before anything is made: nothing of this save is left behind.
    std::string reason = takePrevious(save);
    if (!reason.empty())
        return failed(outcome, reason, save.hadPrevious);

    if (!makeTemporary(operations, save, outcome.file.parent_path(), save.hadPrevious, reason))
        return failed(outcome, reason, save.hadPrevious);
    if (!fillTemporary(save, write, emptyIsContent, reason))
        return giveUp(operations, save, outcome, reason, save.hadPrevious);
    error_code syncError;
    operations.sync(save.descriptor.get(), save.path, syncError);
    if (syncError)
        return giveUp(operations, save, outcome, "it could not be forced to the disk: " + syncError.message(),
                      save.hadPrevious);
    return replaceWith(operations, save, outcome);
}

} // namespace

void FileReplacer::systemRename(const Place& from, const Place& to, error_code& error)
{
    if (::renameat(from.folder, from.path.filename().c_str(), to.folder, to.path.filename().c_str()) != 0)
        error.assign(errno, boost::system::system_category());
}

void FileReplacer::systemRenameNoReplace(const Place& from, const Place& to, error_code& error)
{
    const std::string fromName = from.path.filename().string(), toName = to.path.filename().string();
    if (::renameat2(from.folder, fromName.c_str(), to.folder, toName.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS) {
        error.assign(errno, boost::system::system_category());
        return;
    }
    // The flag refused: a second name, which fails where the name is taken,
    // then the first removed (the writer removes it should this fail).
    if (::linkat(from.folder, fromName.c_str(), to.folder, toName.c_str(), 0) == 0) {
        static_cast<void>(::unlinkat(from.folder, fromName.c_str(), 0));
        return;
    }
    error.assign(errno, boost::system::system_category());
    // Links refused too: a plain rename once the name is free, only where
    // no one but this user (or root) can make a name meanwhile.
    if (!linkRefused(error) || !onlyMineToName(to.folder))
        return;
    struct stat status;
    if (::fstatat(to.folder, toName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        error = boost::system::errc::make_error_code(boost::system::errc::file_exists);
    else if (errno != ENOENT)
        error.assign(errno, boost::system::system_category());
    else if (::renameat(from.folder, fromName.c_str(), to.folder, toName.c_str()) == 0)
        error.clear();
    else
        error.assign(errno, boost::system::system_category());
}

void FileReplacer::systemLink(const Opened& file, const Place& to, error_code& error)
{
    const std::string name = to.path.filename().string();
    if (::linkat(AT_FDCWD, throughDescriptor(file.descriptor).c_str(), to.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return;
    const int first = errno;
    // Without /proc, as a process that may read any file may.
    if (first == ENOENT && ::linkat(file.descriptor, "", to.folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return;
    error.assign(first, boost::system::system_category());
}

void FileReplacer::systemMakeFolder(const Place& place, error_code& error)
{
    if (::mkdirat(place.folder, place.path.filename().c_str(), 0700) != 0)
        error.assign(errno, boost::system::system_category());
}

void FileReplacer::systemSync(int descriptor, const Path&, error_code& error)
{
    if (::fsync(descriptor) != 0 && errno != EINVAL) // EINVAL: nothing kept to sync
        error.assign(errno, boost::system::system_category());
}

FileReplacer::FileReplacer(Operations operations)
    : operations_(std::move(operations))
{
    if (!operations_.rename)
        operations_.rename = &systemRename;
    if (!operations_.renameNoReplace)
        operations_.renameNoReplace = &systemRenameNoReplace;
    if (!operations_.link)
        operations_.link = &systemLink;
    if (!operations_.sync)
        operations_.sync = &FileReplacer::systemSync;
    if (!operations_.makeFolder)
        operations_.makeFolder = &systemMakeFolder;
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
