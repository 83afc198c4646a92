#pragma once

// Finds the file a path names the way the system would, one part at a time
// through folders held open, so that no one can redirect a later step by
// renaming a folder on the way. Symbolic links are followed, save those
// another user may have planted to steer the user's writes:
// - in a folder everyone may write (sticky or not), a link is followed only
//   when it belongs to the user or to the folder's owner, whatever the
//   system's own fs.protected_symlinks says;
// - a link that belongs neither to the user nor to root leads only to what
//   its owner owns: the file it names or, where that file is not there yet,
//   the folder it would be made in (for a folder on the way, that folder);
//   from that folder on, every folder the path enters (by a name or by a
//   "..") and the file it ends on are its owner's too. The file may also be
//   the user's own where it lies in a folder of the owner's: what the
//   user's earlier save made there. A further link's own way to its target
//   is not held to this, but where it leads is.
// Every link of a chain is held to both.

#include "project/Descriptor.h"

#include <boost/filesystem/path.hpp>

#include <deque>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

class FileLookup {
public:
    using Path = boost::filesystem::path;

    //! Looks up path (relative to the current folder unless absolute); ".."
    //! leaves the folder before it where that folder really lies.
    //! The path is read as the system reads it (systemSpelling), as is
    //! every link's target.
    explicit FileLookup(const Path& path);

    //! "" when the folder was found (the file itself need not exist), else why not.
    const std::string& failure() const { return failure_; }
    //! The folder the file lies in, open for lookups (O_PATH): every later
    //! step acts through it.
    int folder() const { return folder_.get(); }
    //! That folder's path, its links resolved.
    const Path& folderPath() const { return folderPath_; }
    //! The file's name in that folder.
    const std::string& name() const { return name_; }
    //! Whether the path's last part was a symbolic link, followed to name().
    bool throughLink() const { return throughLink_; }
    //! The file found, open as itself (O_PATH, its links not followed), the
    //! one every check was made on; -1 when nothing has the name yet.
    int file() const { return file_.get(); }

private:
    //! A link being followed, until the walk has left that many parts to go;
    //! held when it is another user's: its target must then be owner's.
    struct FollowedLink {
        uid_t owner;
        std::size_t partsLeft;
        Path link;
        bool held;
    };
    //! A link of another user's whose target was a folder on the way: every
    //! folder entered after it and the file reached must be owner's, while
    //! the walk is at depth (links being followed) or less.
    struct Steering {
        uid_t owner;
        Path link;
        std::size_t depth;
    };

    bool walk(std::deque<std::string> parts);
    //! Takes the link open at link (owned by owner, at linkPath in the
    //! current folder): its target's parts go before parts; false when it
    //! is not followed.
    bool follow(const Descriptor& link, uid_t owner, const Path& linkPath, std::deque<std::string>& parts);
    //! Checks what the links whose targets end here, with partsLeft parts
    //! to go, lead to: the file or folder whose status is given (what tells
    //! which), or the current folder.
    bool reached(const struct stat& status, const std::string& what, std::size_t partsLeft);
    bool reachedFolder(std::size_t partsLeft);
    //! Checks what the walk reached (status), with partsLeft parts to go,
    //! against the links that steer it at the current depth; leadsTo says
    //! how, should one refuse it.
    bool steeredTo(const struct stat& status, const std::string& leadsTo, std::size_t partsLeft);
    //! Whether what the walk reached (status), with partsLeft parts to go,
    //! may be where a link of owner's leads: owner's own or, for the file the
    //! path ends on, the user's own in a folder of owner's (an earlier save
    //! of the user's made it there; replacing it hands nothing to anyone).
    bool mayBeOwners(uid_t owner, const struct stat& status, std::size_t partsLeft) const;
    bool startAt(const Path& folder);
    bool fail(const std::string& why);

    Descriptor folder_;
    Descriptor file_;
    std::vector<FollowedLink> links_;
    std::vector<Steering> steerings_;
    Path folderPath_;
    std::string name_;
    std::string failure_;
    bool throughLink_ = false;
    int hops_ = 0;
};
