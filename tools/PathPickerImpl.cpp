#include "tools/PathPickerImpl.h"

#include "app/App.h"
#include "app/LogChannel.h"
#include "app/MainLoop.h"
#include "app/TextConversion.h"
#include "jotter/Jotter.h"
#include "pathpicker/PathPrompt.h"
#include "platform/QueuedInput.h"
#include "platform/Utf8.h"
#include "tools/UserGuiTool.h"

#include <loki/Singleton.h>

#include <iostream>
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

//! A "TOOL" line, on the terminal as well while the log pane takes the lines.
void tell(const std::string& text)
{
    VELMO_LOG("TOOL", text);
    if (qox::Jotter::Instance()->isCapturing())
        std::cerr << text << std::endl;
}

//! Says where the question waits, on the log and the terminal, and shows it
//! in the window before the prompt stops the frames.
void announce(bool open, const wchar_t* description, const wchar_t* pattern)
{
    tell(std::string("file prompt waiting: ") + (open ? "open " : "save ") +
         platform::wideToUtf8(description ? description : L"") + " (" +
         platform::wideToUtf8(pattern ? pattern : L"") +
         "); answer it in its dialog or, with none, on the terminal Velmo was started from; the window "
         "ignores input until then");
    showLogNow();
}

} // namespace

PathPicker& PathPicker::instance()
{
    return Loki::SingletonHolder<PathPicker, CreateUsingMakeInstance, Loki::DefaultLifetime,
                                 Loki::SingleThreaded>::Instance();
}

PathPicker* PathPicker::makeInstance() { return new PathPickerImpl; }

boost::filesystem::path PathPickerImpl::prompt(bool open, const wchar_t* description, const wchar_t* pattern)
{
    announce(open, description, pattern);
    platform::InputFence fence(App::instance().device());
    std::vector<wchar_t> buffer(bufferSize, L'\0');
    if (open)
        OpenFilePathPrompt(buffer.data(), bufferSize, description, pattern);
    else
        SaveFilePathPrompt(buffer.data(), bufferSize, description, pattern);
    if (const std::size_t dropped = fence.dropInputSince())
        tell("file prompt answered: " + std::to_string(dropped) +
             " mouse and key events made while it waited were ignored");
    buffer.back() = L'\0';
    const std::wstring chosen = buffer.data(); // a backslash is part of a name here
    if (chosen.size() >= maxPathCharacters) {
        VELMO_LOG_FAILURE("RES", "FAILED: a path of " << chosen.size() << " characters was chosen (" << wideToNarrow(description ? description : L"")
                                               << "); a path has fewer than " << maxPathCharacters);
        return {};
    }
    return boost::filesystem::path(platform::wideToUtf8(chosen));
}
