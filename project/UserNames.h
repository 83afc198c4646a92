#pragma once

#include <string>

#include <sys/types.h>

//! The name of a user or group, or "user 1234" / "group 1234" when it has none.
std::string userName(uid_t user);
std::string groupName(gid_t group);
