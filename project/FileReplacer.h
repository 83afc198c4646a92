#pragma once

// The one way Velmo writes a file that may already exist (project, symbol
// list, report, capture). The name is looked up through folders held open
// (FileLookup): a symbolic link is followed to the file it leads to, and that
// file is the one replaced; the link stays. A link another user may have
// planted, in a folder everyone may write, is refused. The new content goes
// to a temporary file in a folder of the save's own beside that file
// ("<name>.<random>.save/", which no other user may enter), written only
// through the descriptor that created it, forced to the disk, given the
// permissions, access control list and owner the old file has right before
// the rename (a list that cannot be kept fails the save), and only
// then renamed over the old name in one step, through the two folders'
// descriptors; the folder is forced to the disk after. A file that had no
// name when the save began is made as the user's own, and takes the name by
// a step that cannot replace: whatever took the name meanwhile stays, and
// the save fails saying so. A backup is a second
// name for the old file (a hard link, or a copy where links are refused)
// made before that rename, so the name always holds a whole file, old or new.
// A file that is read-only, that the folder lets only its owner replace
// (sticky), or that is neither the user's nor the folder owner's in a folder
// everyone may write, sticky or not (root's save too: another may have put
// it there to keep the content theirs), is refused before anything is made.
// Every step acts on the file that was checked, through its descriptor: the
// backup is a second name of that very file (or a copy read from it), and a
// name that no longer holds it ends the save. A failure at any point leaves
// the previous file as it was, removes what this save made (a backup only
// while the name still holds the previous file), and says why and where the
// previous content is.

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <functional>
#include <string>

//! Whether path names a regular file (or a folder); false on any error.
bool isRegularFile(const boost::filesystem::path& path);
bool isDirectory(const boost::filesystem::path& path);

class FileReplacer {
public:
    using Path = boost::filesystem::path;
    //! Makes the new content (bytes empty at the call); false, with a reason,
    //! when it could not. No bytes count as writing nothing. The replacer
    //! writes them through the temporary file's own descriptor.
    using Writer = std::function<bool(std::string& bytes, std::string& reason)>;
    //! A name in a folder open at descriptor folder: path's last part is the
    //! name the step acts on there; the whole path tells which file it is.
    struct Place {
        int folder;
        Path path;
    };
    //! A file open at descriptor (O_PATH will do); path tells which it is.
    struct Opened {
        int descriptor;
        Path path;
    };
    //! Gives the file at from the name to: renaming over what has it, or
    //! (a rename that must not replace) failing with EEXIST when to is taken.
    using Rename = std::function<void(const Place& from, const Place& to, boost::system::error_code& error)>;
    //! Gives the file open a second name, to (a hard link); fails when to is taken.
    using Link = std::function<void(const Opened& file, const Place& to, boost::system::error_code& error)>;
    //! Makes the folder at place, which only this user may enter.
    using MakeFolder = std::function<void(const Place& place, boost::system::error_code& error)>;
    //! Forces the file or folder open at descriptor (path names it) to the
    //! disk: a file's content, a folder's entries.
    using Sync = std::function<void(int descriptor, const Path& path, boost::system::error_code& error)>;

    //! The steps that change names or reach the disk; tests observe them and
    //! inject failures. An empty one is the system's own.
    struct Operations {
        Rename rename;
        //! The rename that gives a new file its name; never replaces.
        Rename renameNoReplace;
        Link link;
        Sync sync;
        MakeFolder makeFolder;
    };

    struct Outcome {
        bool written = false;
        //! The absolute path meant.
        Path target;
        //! The file replaced: target, or the file its symbolic links lead to.
        Path file;
        //! Where the previous file is kept when a backup was made.
        Path backup;
        //! Why nothing was written and where the previous content is; "" when written.
        std::string failure;
        //! With a written file: the owner or group it could not keep, whose
        //! it is now, the mode bits it lost and who keeps the owner's rights
        //! by its access control list; "" when all was kept.
        std::string notKept;
        //! With a written file: why it is in place but not confirmed on the
        //! disk; "" when it is.
        std::string unconfirmed;
    };

    explicit FileReplacer(Operations operations = {});

    //! The system's own rename, through the places' folders.
    static void systemRename(const Place& from, const Place& to, boost::system::error_code& error);
    //! The system's own rename that cannot replace (RENAME_NOREPLACE); where
    //! the file system refuses that flag, a hard link, which cannot replace
    //! either, then the name at from removed; where it refuses links too, a
    //! plain rename to the free name, only in a folder where no one but this
    //! user or root may make names (else the link's error).
    static void systemRenameNoReplace(const Place& from, const Place& to, boost::system::error_code& error);
    //! The system's own hard link, from the open file itself (not a name).
    static void systemLink(const Opened& file, const Place& to, boost::system::error_code& error);
    //! The system's own mkdir, mode 0700.
    static void systemMakeFolder(const Place& place, boost::system::error_code& error);
    //! The system's own fsync; a descriptor that keeps nothing to sync (EINVAL) is no error.
    static void systemSync(int descriptor, const Path& path, boost::system::error_code& error);

    //! Replaces the file at path with what write makes.
    //! With a backupStamp, a previous file is kept as its name + "." + stamp
    //! ("-1", "-2", ... appended while that name is taken; the name cut, at a
    //! whole UTF-8 character, when the result would be longer than the folder
    //! allows); without one it is replaced. An exception from write counts as
    //! a failure with its text as reason.
    Outcome replace(const Path& path, const Writer& write, const std::string& backupStamp = {}) const;
    //! Replaces the file at path with bytes (which may be none).
    Outcome replace(const Path& path, const std::string& bytes) const;

private:
    Operations operations_;
};
