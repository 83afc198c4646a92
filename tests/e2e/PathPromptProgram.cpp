// Asks once through the pathpicker library and prints "<result> <path>".
// Usage: velmo_path_prompt open|save <description> <pattern>

#include "pathpicker/PathPrompt.h"
#include "platform/Utf8.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    wchar_t buffer[1024];
    const std::wstring description = platform::utf8ToWide(argv[2]);
    const std::wstring pattern = platform::utf8ToWide(argv[3]);
    const bool open = std::strcmp(argv[1], "open") == 0;
    const int result = open ? OpenFilePathPrompt(buffer, 1024, description.c_str(), pattern.c_str())
                            : SaveFilePathPrompt(buffer, 1024, description.c_str(), pattern.c_str());
    std::printf("%d %s\n", result, platform::wideToUtf8(buffer).c_str());
    return 0;
}
