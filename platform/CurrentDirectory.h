#pragma once

#include <optional>
#include <string>

namespace platform {

//! The current directory as wide text, or nothing when it cannot be read.
std::optional<std::wstring> currentDirectory();

} // namespace platform
