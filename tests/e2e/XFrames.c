/* Waits until a window has been drawn into <count> more times (X DAMAGE
   reports, one a frame for a program that draws whole frames), so that input
   sent before the call has been through the program's event loop.
   Usage: velmo_xframes <window id> <count> [seconds]; exits 1 on time-out. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: %s <window id> <count> [seconds]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
        fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const long count = strtol(argv[2], NULL, 10);
    const double limit = argc == 4 ? atof(argv[3]) : 30.0;
    const double end = now() + limit;
    Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    long seen = 0;
    while (seen < count) {
        while (seen < count && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == eventBase + XDamageNotify) {
                XDamageSubtract(display, damage, None, None);
                ++seen;
            }
        }
        if (seen >= count)
            break;
        if (now() >= end) {
            fprintf(stderr, "%ld of %ld frames drawn in %g s\n", seen, count, limit);
            return 1;
        }
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 100);
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
