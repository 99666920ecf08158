// Finding buttons that have no keys: what lights up under the pointer along a line.
#include "LatencyProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Holds the display connection, the target window and that window's top-left corner in root
// coordinates. The corner is needed because XTest motions are given on the screen, not in the
// window.
struct SScan {
    Display* pDpy = nullptr;
    Window win = 0;
    int originX = 0, originY = 0;
};

// The window id is parsed with base 0, so decimal and 0x-prefixed ids both work. A failed
// XGetWindowAttributes is what stops a bad id before the coordinate translation.
SScan OpenWindow(const char* id) {
    SScan scan;
    scan.pDpy = XOpenDisplay(nullptr);
    if (!scan.pDpy)
        Die("cannot open the display");
    scan.win = static_cast<Window>(std::strtoul(id, nullptr, 0));
    Window child = 0;
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(scan.pDpy, scan.win, &attrs))
        Die("no such window");
    XTranslateCoordinates(scan.pDpy, scan.win, DefaultRootWindow(scan.pDpy), 0, 0, &scan.originX,
                          &scan.originY, &child);
    return scan;
}

} // namespace

int Scan(int argc, char** argv) {
    if (argc != 9)
        Die("scan takes WINDOW X0 Y0 X1 Y1 STEP BAND");
    const SScan s = OpenWindow(argv[2]);
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
    const int x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
    // STEP and BAND below 1 are raised to 1, so the scan loop always advances and the strip is at
    // least three pixels across.
    const int step = std::max(1, std::atoi(argv[7])), band = std::max(1, std::atoi(argv[8]));
    const bool bLevel = y0 == y1;
    if (!bLevel && x0 != x1)
        Die("the scan line must be level or upright");
    // The strip watched: the line with BAND either side.
    const int sx = bLevel ? std::min(x0, x1) : x0 - band;
    const int sy = bLevel ? y0 - band : std::min(y0, y1);
    // Example: a level line from (100, 20) to (40, 20) with BAND 3 gives sx 40, sy 17, sw 61, sh
    // 7, so the line runs through the middle row of the strip.
    const int sw = bLevel ? std::abs(x1 - x0) + 1 : 2 * band + 1;
    const int sh = bLevel ? 2 * band + 1 : std::abs(y1 - y0) + 1;
    // Copies the strip's pixel values into a row-major vector of sw * sh entries. Two grabs can
    // then be compared index by index whatever the image's byte layout.
    const auto grab = [&] {
        XImage* image = XGetImage(s.pDpy, s.win, sx, sy, static_cast<unsigned>(sw),
                                  static_cast<unsigned>(sh), AllPlanes, ZPixmap);
        if (!image)
            Die("cannot read the window's pixels");
        std::vector<unsigned long> pixels;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    };
    const int screen = DefaultScreen(s.pDpy);
    // XSync makes the server handle the motion before the 60 ms pause, which gives the program
    // time to draw its hover highlight before the next grab.
    const auto hover = [&](int x, int y) {
        XTestFakeMotionEvent(s.pDpy, screen, s.originX + x, s.originY + y, CurrentTime);
        XSync(s.pDpy, False);
        timespec pause{0, 60 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    };
    // Unlit: the pointer just off the start of the line, away from it.
    hover(bLevel ? sx + sw / 2 : sx + sw + 40, bLevel ? sy + sh + 40 : sy + sh / 2);
    // The reference picture is taken with the pointer 40 pixels outside the strip (below a level
    // line, right of an upright one), so nothing along the line is highlighted.
    const std::vector<unsigned long> unlit = grab();

    int lastFrom = -1, lastTo = -1;
    const int length = bLevel ? sw : sh;
    for (int at = 0; at < length; at += step) {
        hover(bLevel ? sx + at : x0, bLevel ? y0 : sy + at);
        const std::vector<unsigned long> lit = grab();
        // The lit span along the line, in the line's own coordinate.
        int from = length, to = -1;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x)
                if (lit[static_cast<std::size_t>(y * sw + x)] !=
                    unlit[static_cast<std::size_t>(y * sw + x)]) {
                    const int along = bLevel ? x : y;
                    from = std::min(from, along);
                    to = std::max(to, along);
                }
        // A span is printed only when something changed, the pointer itself lies inside that span,
        // and it differs from the last printed one. Example: with STEP 4 and a button lit over
        // 10..29, positions 12 to 28 all find 10 29, and only the first prints.
        if (to < 0 || at < from || at > to || (from == lastFrom && to == lastTo))
            continue;
        lastFrom = from;
        lastTo = to;
        const int base = bLevel ? sx : sy;
        // The span is in strip coordinates; adding the strip's start turns it into window
        // coordinates along the line.
        std::printf("%d %d\n", base + from, base + to);
    }
    XCloseDisplay(s.pDpy);
    return 0;
}
