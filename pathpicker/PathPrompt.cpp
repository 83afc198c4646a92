#include "pathpicker/PathPrompt.h"

#include "pathpicker/PromptBackends.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string utf8(const wchar_t* text) { return text ? platform::wideToUtf8(text) : std::string(); }

//! Why an answer cannot be the name the user chose, or null when it can.
//! Nothing is ever turned into another name: a line break, a zero byte or
//! bytes that are not UTF-8 refuse the whole answer.
const char* refusal(const std::string& answer)
{
    if (answer.find_first_of("\n\r") != std::string::npos)
        return "it has more than one line";
    if (answer.find('\0') != std::string::npos)
        return "it holds a zero byte";
    if (platform::wideToUtf8(platform::utf8ToWide(answer)) != answer)
        return "it is not valid UTF-8";
    return nullptr;
}

std::string answer(const pathpicker::Request& request)
{
    const char* script = std::getenv("VELMO_PATHPICKER_SCRIPT");
    if (script && *script)
        return pathpicker::scriptedAnswer(script, request);
    if (std::optional<std::string> chosen = pathpicker::dialogAnswer(request))
        return *chosen;
    return pathpicker::consoleAnswer(request);
}

int prompt(bool open, wchar_t* buffer, int capacity, const wchar_t* description, const wchar_t* pattern)
{
    if (!buffer || capacity < 1)
        return -1;
    std::fill(buffer, buffer + capacity, L'\0');
    std::wstring chosen;
    try {
        const std::string given = answer({open, utf8(description), utf8(pattern)});
        if (const char* reason = refusal(given)) {
            std::fprintf(stderr, "pathpicker: answer refused, %s; nothing chosen\n", reason);
            return 0;
        }
        chosen = platform::utf8ToWide(given);
    } catch (...) { // nothing is thrown across the C interface
        return -1;
    }
    // Room for the terminating zero, or nothing at all: never a shortened path.
    if (chosen.empty() || chosen.size() >= static_cast<std::size_t>(capacity))
        return 0;
    std::copy(chosen.begin(), chosen.end(), buffer);
    return 1;
}

} // namespace

extern "C" {

int OpenFilePathPrompt(wchar_t* buffer, int capacity, const wchar_t* description, const wchar_t* pattern)
{
    return prompt(true, buffer, capacity, description, pattern);
}

int SaveFilePathPrompt(wchar_t* buffer, int capacity, const wchar_t* description, const wchar_t* pattern)
{
    return prompt(false, buffer, capacity, description, pattern);
}
}
