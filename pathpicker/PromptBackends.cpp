/*
 * Gets a path for an open or save request from one of three sources: a script file read line by
 * line, a zenity or kdialog dialog run as a child process, or a line typed on the terminal. The
 * dialog route runs from dialogAnswer, which checks for a display, finds a program with
 * findOnPath, builds its argument vector and hands it to runDialog, which forks, execs and reads
 * the program's standard output through a pipe. scriptedAnswer shares a per-file count of lines
 * already taken across all calls, guarded by one mutex. An empty string means cancel on every
 * route.
 */
#include "pathpicker/PromptBackends.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pathpicker {

namespace {

// Strips every trailing LF and CR, so "a.xml\r\n" becomes "a.xml"; leading and inner ones stay.
void stripLineEnd(std::string& line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
}

//! "*.jpg;*.png" as the dialogs want it: "*.jpg *.png".
std::string spacedPatterns(const std::string& pattern)
{
    std::string spaced = pattern;
    for (char& c : spaced)
        if (c == ';')
            c = ' ';
    return spaced;
}

std::string title(const Request& request)
{
    return (request.open ? "Open " : "Save ") + request.description;
}

// Either the X11 or the Wayland variable counts, but only with a non-empty value.
bool displaySet()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

//! Far above any path a caller can take; a longer answer is refused, never cut.
constexpr std::size_t maxDialogOutput = 65536;

// Negative descriptors are skipped, so the result of a failed open can be passed straight in.
void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::string describe(const Request& request)
{
    return std::string(request.open ? "open " : "save ") + request.description + " (" + request.pattern + ")";
}

std::string scriptedAnswer(const std::string& scriptFile, const Request& request)
{
    // Both statics are shared by every call in the process, and the lock serialises the count and
    // the read.
    static std::mutex mutex;
    static std::map<std::string, unsigned long> linesTaken;
    const std::lock_guard<std::mutex> lock(mutex);

    // The first call for a file creates its entry and gets index 0. The count grows even past the
    // file's end, so once the lines run out every later call cancels.
    const unsigned long index = linesTaken[scriptFile]++;
    // The file is reopened and read from its start on each call, so edits between calls are seen.
    // Index 2 reads three lines and keeps the third.
    std::ifstream script(scriptFile, std::ios::binary);
    std::string line;
    bool found = static_cast<bool>(script);
    for (unsigned long i = 0; found && i <= index; ++i)
        found = static_cast<bool>(std::getline(script, line));
    // A file that cannot be opened, or one with too few lines, gives "".
    if (!found)
        line.clear();
    stripLineEnd(line);
    std::fprintf(stderr, "pathpicker: %s -> %s\n", describe(request).c_str(),
                 line.empty() ? "cancel" : line.c_str());
    return line;
}

std::string findOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // An unset PATH or an empty name finds nothing.
    if (!path || name.empty())
        return {};
    const std::string dirs = path;
    std::size_t start = 0;
    // The bound includes size() so that a trailing colon's empty entry is visited and rejected.
    // For "/usr/bin:" the entries are "/usr/bin" and "", and the loop ends when start passes the
    // end.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty or relative entry names a place under the current directory;
        // a dialog is never taken from there.
        if (end > start && dirs[start] == '/') {
            const std::string candidate = dirs.substr(start, end - start) + "/" + name;
            struct stat info {};
            // The candidate must be a regular file that access() reports executable, so
            // directories and plain files are passed over.
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        // Moves past the colon to the next entry.
        start = end + 1;
    }
    return {};
}

std::vector<std::string> zenityArguments(const Request& request)
{
    // Two filters are given: the request's own and a catch-all.
    std::vector<std::string> arguments = {"zenity", "--file-selection", "--title", title(request),
                                          "--file-filter",
                                          request.description + " | " + spacedPatterns(request.pattern),
                                          "--file-filter", "All files | *"};
    // A save adds --confirm-overwrite, so zenity itself asks before an existing file is chosen.
    if (!request.open) {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    return arguments;
}

std::vector<std::string> kdialogArguments(const Request& request)
{
    // kdialog starts in "." and takes its filter as "patterns|description", e.g. "*.xml|Project
    // File".
    return {"kdialog", "--title", title(request),
            request.open ? "--getopenfilename" : "--getsavefilename", ".",
            spacedPatterns(request.pattern) + "|" + request.description};
}

std::string runDialog(const std::string& program, const std::vector<std::string>& arguments)
{
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<char*> argv;
    // The pointers borrow the caller's strings, which stay alive for the whole call.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int output[2];
    // Close-on-exec keeps the pipe ends out of the exec'd program; the dup2 below gives it a
    // stdout copy without that flag.
    if (::pipe2(output, O_CLOEXEC) != 0)
        return {};
    // If /dev/null cannot be opened, the child keeps the parent's stdin or stderr.
    const int nullInput = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int nullOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    // Child: if exec fails it exits with 127, which the parent treats like any nonzero exit.
    if (child == 0) {
        if (nullInput >= 0)
            ::dup2(nullInput, STDIN_FILENO);
        if (nullOutput >= 0)
            ::dup2(nullOutput, STDERR_FILENO); // toolkit chatter stays off the console
        ::dup2(output[1], STDOUT_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The parent must close its write end, or read would never see end of file after the child
    // exits.
    closeQuietly(output[1]);
    closeQuietly(nullInput);
    closeQuietly(nullOutput);
    if (child < 0) {
        closeQuietly(output[0]);
        return {};
    }

    std::string printed;
    bool overlong = false;
    char chunk[4096];
    for (;;) {
        // A count of 0 (end of file) or an error other than EINTR ends the loop.
        const ssize_t count = ::read(output[0], chunk, sizeof chunk);
        if (count > 0) {
            // Read on to the end, so the dialog never blocks on a full pipe.
            if (printed.size() + static_cast<std::size_t>(count) > maxDialogOutput)
                overlong = true;
            else
                printed.append(chunk, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    closeQuietly(output[0]);

    int status = 0;
    // Reaping the child is retried on EINTR; any other failure gives "".
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return {};
    }
    // A nonzero exit, which these dialogs give on cancel, or death by a signal chooses nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    if (overlong) {
        std::fprintf(stderr, "pathpicker: the dialog's answer is longer than %zu bytes; nothing chosen\n",
                     maxDialogOutput);
        return {};
    }
    // Only the final line break goes: any other is refused later, whole.
    if (!printed.empty() && printed.back() == '\n')
        printed.pop_back();
    return printed;
}

std::optional<std::string> dialogAnswer(const Request& request)
{
    // nullopt, unlike "", means no dialog could be shown, so the caller can try another way.
    if (!displaySet())
        return std::nullopt;
    // zenity is preferred when both programs are found.
    if (const std::string zenity = findOnPath("zenity"); !zenity.empty())
        return runDialog(zenity, zenityArguments(request));
    if (const std::string kdialog = findOnPath("kdialog"); !kdialog.empty())
        return runDialog(kdialog, kdialogArguments(request));
    return std::nullopt;
}

std::string consoleAnswer(const Request& request)
{
    // Without a terminal on stdin nothing is asked.
    if (!::isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "%s %s (%s), empty to cancel: ", request.open ? "Open" : "Save",
                 request.description.c_str(), request.pattern.c_str());
    // Makes sure the prompt is out before the read blocks.
    std::fflush(stderr);
    char* text = nullptr;
    std::size_t size = 0;
    std::string line;
    // getline allocates text itself. End of input returns -1 and leaves line empty, which cancels.
    // The buffer is freed in every case.
    if (::getline(&text, &size, stdin) > 0)
        line = text;
    std::free(text);
    stripLineEnd(line);
    return line;
}

} // namespace pathpicker
