#pragma once

// A file's access control list (its POSIX.1e access list, through libacl):
// read from one file and given exactly to another, so that the same people
// may read and write the new file, no more and no fewer. A file system that
// keeps no lists reads as a file without an extended list.

#include <memory>
#include <string>

#include <sys/acl.h>
#include <sys/types.h>

class AccessList {
public:
    //! Reads the access list of the file at path (following links: a
    //! descriptor's /proc path reaches an O_PATH one's file); false, with
    //! why, when it could not be read.
    bool read(const std::string& path, std::string& why);
    //! Whether the list names anyone beyond the owner, the group and the others.
    bool extended() const;
    //! Where the file's owner (group) changes: user (group) keeps the rights
    //! the owner (group) entry gave them, as a named entry. Every other entry
    //! keeps the rights it gave, while the mask grows to cover the new one.
    void keepOwnerRights(uid_t user);
    void keepGroupRights(gid_t group);
    //! Gives the file open for writing at descriptor exactly this list (no
    //! extended list removes any the file has); false, with why.
    bool give(int descriptor, std::string& why) const;

private:
    struct Free {
        void operator()(acl_t list) const { acl_free(list); }
    };
    using Owned = std::unique_ptr<std::remove_pointer_t<acl_t>, Free>;

    void keepRights(acl_tag_t ownTag, acl_tag_t namedTag, id_t id);

    //! Null where the file system keeps no lists.
    Owned list_;
};
