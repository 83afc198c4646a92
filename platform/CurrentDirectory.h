#pragma once

#include <optional>
#include <string>

namespace platform {

//! The current directory as wide text, or nothing when it cannot be read.
std::optional<std::wstring> currentDirectory();

//! Paths in their native form: "/" separators.
std::wstring nativePath(std::wstring path);

} // namespace platform
