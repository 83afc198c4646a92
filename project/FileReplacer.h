#pragma once

// The one way Velmo writes a file that may already exist (project, symbol
// list, report): the new content goes to a temporary file beside it (its
// name + ".save"), is checked and forced to the disk, and only then renamed
// over the old name. A failure at any point leaves the previous file as it
// was, or says where its content now is.

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <functional>
#include <string>

//! Whether path names a regular file (or a folder); false on any error.
bool isRegularFile(const boost::filesystem::path& path);
bool isDirectory(const boost::filesystem::path& path);

//! Writes bytes into a new or truncated file at path and forces them to the
//! disk; false with the system's reason ("No space left on device", ...).
bool writeWholeFile(const boost::filesystem::path& path, const std::string& bytes, std::string& reason);

class FileReplacer {
public:
    using Path = boost::filesystem::path;
    //! Fills the temporary file; false, with a reason, when it could not.
    using Writer = std::function<bool(const Path& temporary, std::string& reason)>;
    //! Renames a file; tests inject failures through it.
    using Rename = std::function<void(const Path& from, const Path& to, boost::system::error_code& error)>;

    struct Outcome {
        bool written = false;
        //! The absolute path meant.
        Path target;
        //! Where the previous file went when a backup was kept.
        Path backup;
        //! Why nothing was written and where the previous content is; "" when written.
        std::string failure;
    };

    //! An empty rename: the file system's.
    explicit FileReplacer(Rename rename = nullptr);

    //! Replaces the file at path with what write puts in the temporary file.
    //! With a backupStamp, a previous file is kept as path + "." + stamp
    //! ("-1", "-2", ... appended while that name is taken); without one it is
    //! replaced. A temporary file left by an earlier crash is removed first.
    //! An exception from write counts as a failure with its text as reason.
    Outcome replace(const Path& path, const Writer& write, const std::string& backupStamp = {}) const;
    //! Replaces the file at path with bytes.
    Outcome replace(const Path& path, const std::string& bytes) const;

private:
    Rename rename_;
};
