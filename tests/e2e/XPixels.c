/* Prints the colours of a rectangle of the screen (the root window), one pixel
   a line as "r g b" (0..255), row by row: a look at a few pixels without the
   cost of a screenshot.
   Usage: velmo_xpixels <x> <y> <width> <height>; exits 1 when the rectangle
   does not lie on the screen. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>

/* The 8-bit value of the channel under mask. */
static unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    unsigned shift = 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    const unsigned long value = (pixel >> shift) & mask;
    return (unsigned)(value * 255ul / mask);
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s <x> <y> <width> <height>\n", argv[0]);
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const int width = atoi(argv[3]), height = atoi(argv[4]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > DisplayWidth(display, screen) ||
        y + height > DisplayHeight(display, screen)) {
        fprintf(stderr, "%dx%d+%d+%d does not lie on the screen\n", width, height, x, y);
        return 1;
    }
    XImage* image = XGetImage(display, RootWindow(display, screen), x, y, (unsigned)width, (unsigned)height,
                              AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "cannot read the screen\n");
        return 1;
    }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            printf("%u %u %u\n", channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                   channel(pixel, image->blue_mask));
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
