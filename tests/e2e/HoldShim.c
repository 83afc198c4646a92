/* Preloaded into Velmo (LD_PRELOAD), holds one kind of call that gives a
   file a name, so that a test can make another user act at a known point;
   or libjpeg's jpeg_start_decompress (its name "", VELMO_HOLD_AT "before"),
   so that a test sees the window while a decode has begun.
   With VELMO_HOLD_DIR set (a folder holding a FIFO "go"), a call whose name
   (linkat, renameat or renameat2) matches the pattern VELMO_HOLD_CALL
   (fnmatch: "renameat*" is both renames) and whose new name's last part matches
   the pattern VELMO_HOLD_NAME (fnmatch) is held where VELMO_HOLD_AT says
   ("before", "after" or "both", the default): a line is appended to
   <dir>/notice ("before linkat <new name>", "after linkat <new name> = 0" or
   "= -1 <errno name>") and the call waits until a line is written into
   <dir>/go, the test that started the process ends, or VELMO_HOLD_SECONDS
   (default 900) pass. With VELMO_HOLD_FAIL=<errno name> (EPERM, EXDEV...)
   the matching call is not made and fails with that error. Other calls pass
   straight through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char* setting(const char* name, const char* otherwise)
{
    const char* value = getenv(name);
    return value && *value ? value : otherwise;
}

static int matches(const char* call, const char* newName)
{
    if (!getenv("VELMO_HOLD_DIR") || fnmatch(setting("VELMO_HOLD_CALL", ""), call, 0) != 0)
        return 0;
    const char* last = strrchr(newName, '/');
    return fnmatch(setting("VELMO_HOLD_NAME", "*"), last ? last + 1 : newName, 0) == 0;
}

static int holdsAt(const char* point)
{
    const char* at = setting("VELMO_HOLD_AT", "both");
    return strcmp(at, "both") == 0 || strcmp(at, point) == 0;
}

static void note(const char* line)
{
    char path[PATH_MAX];
    snprintf(path, sizeof path, "%s/notice", getenv("VELMO_HOLD_DIR"));
    const int notice = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (notice < 0)
        return;
    if (write(notice, line, strlen(line)) < 0)
        perror("hold shim: notice");
    close(notice);
}

/* Says where the call stands and waits for a line on the FIFO "go". The
   FIFO is open for reading and writing: opening takes no wait, a test that
   writes once it has read the notice finds a reader, and the writer of an
   earlier go closing late is no end of file. The hold ends early, going on,
   when the process that started this one (the test) has ended. */
static pid_t test;

__attribute__((constructor)) static void noteTheTest(void) { test = getppid(); }

static void hold(const char* line)
{
    const int saved = errno;
    char path[PATH_MAX];
    snprintf(path, sizeof path, "%s/go", getenv("VELMO_HOLD_DIR"));
    const int go = open(path, O_RDWR | O_CLOEXEC);
    note(line);
    if (go < 0) {
        note("no go FIFO: going on\n");
        errno = saved;
        return;
    }
    const time_t end = time(NULL) + atol(setting("VELMO_HOLD_SECONDS", "900"));
    for (;;) {
        struct pollfd wait = {go, POLLIN, 0};
        const int ready = poll(&wait, 1, 1000);
        char buffer[64];
        if (ready > 0 && read(go, buffer, sizeof buffer) > 0)
            break;
        if (ready < 0 && errno != EINTR)
            break;
        if (getppid() != test) {
            note("the test has ended: going on\n");
            break;
        }
        if (time(NULL) >= end) {
            note("no go in time: going on\n");
            break;
        }
    }
    close(go);
    errno = saved;
}

/* Whether the call is one to hold; then it is held before it, if asked. */
static int holding(const char* call, const char* newName)
{
    if (!matches(call, newName))
        return 0;
    char line[PATH_MAX + 64];
    if (holdsAt("before")) {
        snprintf(line, sizeof line, "before %s %s\n", call, newName);
        hold(line);
    }
    return 1;
}

/* Whether the call is to fail instead of being made; then errno is set. */
static int failing(void)
{
    const char* fail = getenv("VELMO_HOLD_FAIL");
    if (!fail || !*fail)
        return 0;
    errno = EINVAL;
    for (int number = 1; number < 200; ++number)
        if (strerrorname_np(number) && strcmp(strerrorname_np(number), fail) == 0)
            errno = number;
    return 1;
}

/* The hold after the call, if asked; answers its result, errno kept. */
static int after(const char* call, const char* newName, int result)
{
    const int error = errno;
    char line[PATH_MAX + 64];
    if (holdsAt("after")) {
        if (result == 0)
            snprintf(line, sizeof line, "after %s %s = 0\n", call, newName);
        else
            snprintf(line, sizeof line, "after %s %s = -1 %s\n", call, newName, strerrorname_np(error));
        hold(line);
    }
    errno = error;
    return result;
}

int linkat(int oldFolder, const char* oldName, int newFolder, const char* newName, int flags)
{
    static int (*real)(int, const char*, int, const char*, int);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, int))dlsym(RTLD_NEXT, "linkat");
    if (!holding("linkat", newName))
        return real(oldFolder, oldName, newFolder, newName, flags);
    return after("linkat", newName, failing() ? -1 : real(oldFolder, oldName, newFolder, newName, flags));
}

int renameat(int oldFolder, const char* oldName, int newFolder, const char* newName)
{
    static int (*real)(int, const char*, int, const char*);
    if (!real)
        real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    if (!holding("renameat", newName))
        return real(oldFolder, oldName, newFolder, newName);
    return after("renameat", newName, failing() ? -1 : real(oldFolder, oldName, newFolder, newName));
}

int renameat2(int oldFolder, const char* oldName, int newFolder, const char* newName, unsigned int flags)
{
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (!real)
        real = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    if (!holding("renameat2", newName))
        return real(oldFolder, oldName, newFolder, newName, flags);
    return after("renameat2", newName, failing() ? -1 : real(oldFolder, oldName, newFolder, newName, flags));
}

/* libjpeg's decode after the header is read: held before it, as a call of no name. */
int jpeg_start_decompress(void* info)
{
    static int (*real)(void*);
    if (!real)
        real = (int (*)(void*))dlsym(RTLD_NEXT, "jpeg_start_decompress");
    holding("jpeg_start_decompress", "");
    return real(info);
}
