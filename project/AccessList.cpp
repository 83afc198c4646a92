/*
 * Holds one file's POSIX.1e access list through libacl. read loads it, or leaves it null where the
 * file system keeps none. keepOwnerRights and keepGroupRights rewrite it for a change of owner or
 * group. give writes it onto another open file. keepRights walks the entries twice: first to find
 * the mask, then to clamp entries and find the named one, before adding rights and recomputing the
 * mask. list_ owns the acl_t and frees it with acl_free.
 */
#include "project/AccessList.h"

#include <acl/libacl.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr acl_perm_t rights[] = {ACL_READ, ACL_WRITE, ACL_EXECUTE};

unsigned rightsOf(acl_entry_t entry)
{
    acl_permset_t permissions;
    unsigned bits = 0;
    // A failed permset read counts as no rights.
    if (acl_get_permset(entry, &permissions) == 0)
        for (const acl_perm_t right : rights)
            if (acl_get_perm(permissions, right) == 1)
                bits |= right;
    return bits;
}

void giveRights(acl_entry_t entry, unsigned bits)
{
    acl_permset_t permissions;
    if (acl_get_permset(entry, &permissions) != 0)
        return;
    // Replaces the rights wholesale: cleared first, then the requested bits added and written
    // back.
    acl_clear_perms(permissions);
    for (const acl_perm_t right : rights)
        if (bits & right)
            acl_add_perm(permissions, right);
    acl_set_permset(entry, permissions);
}

acl_tag_t tagOf(acl_entry_t entry)
{
    // A failed tag read gives ACL_UNDEFINED_TAG, which matches no tag asked for.
    acl_tag_t tag = ACL_UNDEFINED_TAG;
    acl_get_tag_type(entry, &tag);
    return tag;
}

bool namesId(acl_entry_t entry, id_t id)
{
    void* qualifier = acl_get_qualifier(entry);
    // The qualifier comes back as an allocated copy and is freed here whichever way the comparison
    // goes.
    const bool same = qualifier && *static_cast<id_t*>(qualifier) == id;
    acl_free(qualifier);
    return same;
}

//! Calls visit with each entry of list.
template <typename Visit>
void eachEntry(acl_t list, Visit visit)
{
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY)
        visit(entry);
}

} // namespace

bool AccessList::read(const std::string& path, std::string& why)
{
    list_.reset(acl_get_file(path.c_str(), ACL_TYPE_ACCESS));
    // ENOTSUP counts as success with a null list. errno is read only when the list is null.
    if (list_ || errno == ENOTSUP)
        return true;
    why = std::strerror(errno);
    return false;
}

// acl_equiv_mode returns 1 when the list cannot be expressed by mode bits alone.
bool AccessList::extended() const { return list_ && acl_equiv_mode(list_.get(), nullptr) == 1; }

void AccessList::keepOwnerRights(uid_t user) { keepRights(ACL_USER_OBJ, ACL_USER, user); }

void AccessList::keepGroupRights(gid_t group) { keepRights(ACL_GROUP_OBJ, ACL_GROUP, group); }

void AccessList::keepRights(acl_tag_t ownTag, acl_tag_t namedTag, id_t id)
{
    // A basic list needs nothing, since the mode bits travel with the file.
    if (!extended())
        return;
    unsigned mask = 0;
    eachEntry(list_.get(), [&](acl_entry_t entry) {
        if (tagOf(entry) == ACL_MASK)
            mask = rightsOf(entry);
    });
    // Each entry the mask limits keeps just the rights it gave, whatever the
    // mask grows to.
    unsigned own = 0;
    acl_entry_t named = nullptr;
    eachEntry(list_.get(), [&](acl_entry_t entry) {
        const acl_tag_t tag = tagOf(entry);
        // Clamps each group-class entry to its effective rights. A named user with rwx under a
        // mask of r-x becomes r-x, so the later acl_calc_mask cannot widen it.
        if (tag == ACL_USER || tag == ACL_GROUP || tag == ACL_GROUP_OBJ)
            giveRights(entry, rightsOf(entry) & mask);
        if (tag == ownTag)
            own = rightsOf(entry);
        if (tag == namedTag && namesId(entry, id))
            named = entry;
    });
    // acl_create_entry may reallocate through &list, so ownership is taken out of list_ and
    // restored afterwards.
    acl_t list = list_.release();
    if (named) {
        // A named entry of the owner gave nothing while they owned the file.
        giveRights(named, namedTag == ACL_USER ? own : own | rightsOf(named));
    } else if (acl_create_entry(&list, &named) == 0) {
        acl_set_tag_type(named, namedTag);
        acl_set_qualifier(named, &id);
        giveRights(named, own);
    }
    // The mask becomes the union of all group-class entries, including the new one.
    acl_calc_mask(&list);
    list_.reset(list);
}

bool AccessList::give(int descriptor, std::string& why) const
{
    // A null list writes nothing, so the target keeps whatever list it has.
    if (!list_ || acl_set_fd(descriptor, list_.get()) == 0)
        return true;
    why = std::strerror(errno);
    return false;
}
