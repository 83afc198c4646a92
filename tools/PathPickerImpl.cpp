#include "tools/PathPickerImpl.h"

#include "app/LogChannel.h"
#include "app/TextConversion.h"
#include "pathpicker/PathPrompt.h"
#include "platform/CurrentDirectory.h"
#include "platform/Utf8.h"

#include <loki/Singleton.h>

#include <string>
#include <vector>

namespace {

template <class T>
struct CreateUsingMakeInstance {
    static T* Create() { return T::makeInstance(); }
    static void Destroy(T* object) { delete object; }
};

// Paths Velmo takes have fewer characters than this.
constexpr std::size_t maxPathCharacters = 1024;
// Room to see an answer over that bound, so it is refused aloud rather than
// taken for a cancel.
constexpr int bufferSize = 65536;

} // namespace

PathPicker& PathPicker::instance()
{
    return Loki::SingletonHolder<PathPicker, CreateUsingMakeInstance, Loki::DefaultLifetime,
                                 Loki::SingleThreaded>::Instance();
}

PathPicker* PathPicker::makeInstance() { return new PathPickerImpl; }

boost::filesystem::path PathPickerImpl::prompt(bool open, const wchar_t* description, const wchar_t* pattern)
{
    std::vector<wchar_t> buffer(bufferSize, L'\0');
    if (open)
        OpenFilePathPrompt(buffer.data(), bufferSize, description, pattern);
    else
        SaveFilePathPrompt(buffer.data(), bufferSize, description, pattern);
    buffer.back() = L'\0';
    const std::wstring chosen = platform::nativePath(buffer.data());
    if (chosen.size() >= maxPathCharacters) {
        VELMO_LOG("RES", "FAILED: a path of " << chosen.size() << " characters was chosen (" << wideToNarrow(description ? description : L"")
                                               << "); a path has fewer than " << maxPathCharacters);
        return {};
    }
    return boost::filesystem::path(platform::wideToUtf8(chosen));
}
