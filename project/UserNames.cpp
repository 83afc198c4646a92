/*
 * Turns numeric user and group ids into names with the reentrant POSIX lookups, falling back to
 * the number in text.
 */
#include "project/UserNames.h"

#include <grp.h>
#include <pwd.h>

std::string userName(uid_t user)
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // A zero return with found left null means no such entry; any failed lookup also takes the
    // numeric fallback.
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
