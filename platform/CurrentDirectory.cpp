/*
 * Reads the current directory with getcwd, letting it allocate the buffer, and decodes those bytes
 * as UTF-8 into wide text.
 */
#include "platform/CurrentDirectory.h"

#include "platform/Utf8.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace platform {

std::optional<std::wstring> currentDirectory()
{
    std::unique_ptr<char, decltype(&std::free)> dir(getcwd(nullptr, 0), &std::free);
    if (!dir)
        return std::nullopt;
    return utf8ToWide(dir.get());
}

} // namespace platform
