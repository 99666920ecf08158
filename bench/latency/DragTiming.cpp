// The drag: XTest motions, each timed until the watched part of the window is drawn again.
#include "LatencyProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <sys/select.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Upper bound in milliseconds on one Settle call, whatever --settle says.
constexpr double SETTLE_LIMIT_MS = 500;

struct SRect {
    int x = 0, y = 0, w = 0, h = 0;
    // True when the two rectangles share at least one pixel; edges that only touch do not count.
    // Example: the watch {0, 0, 10, 10} and an area at x 10 give 10 < 10, which is false.
    bool Meets(int ax, int ay, int aw, int ah) const {
        return ax < x + w && x < ax + aw && ay < y + h && y < ay + ah;
    }
};

// Filled from the drag options; each field keeps its default here when its option is absent.
struct SDragOptions {
    unsigned nButton = 1;
    SRect watch;
    bool bPoll = false;
    double timeoutMs = 1000;
    double settleMs = 15;
    bool bSamples = false;
    const char* pShotPath = nullptr;
    int nBackX = 0, nBackY = 0;
};

// Detects a redraw of the watched rectangle, from DAMAGE events or, with --poll, by comparing
// grabbed pixels. It holds a reference to the options, so those must outlive it; Drag's opt does.
class CWatcher {
public:
    CWatcher(Display* dpy, Window win, const SDragOptions& options)
        : m_pDpy(dpy), m_win(win), m_opt(options) {
        int eventBase = 0, errorBase = 0;
        if (!m_opt.bPoll) {
            if (!XDamageQueryExtension(dpy, &eventBase, &errorBase))
                Die("the X server has no DAMAGE extension (try --poll)");
            // DAMAGE event codes are offset by the extension's event base, so the notify type has
            // to be computed per server.
            m_nDamageEvent = eventBase + XDamageNotify;
            // Raw rectangles give one event per damaged area, so WaitForDamage can drop damage
            // outside the watched rectangle.
            m_damage = XDamageCreate(dpy, win, XDamageReportRawRectangles);
        }
        // The round trip makes the damage object exist on the server before the first motion is
        // sent.
        XSync(dpy, False);
    }
    ~CWatcher() {
        if (m_damage)
            XDamageDestroy(m_pDpy, m_damage);
    }
    CWatcher(const CWatcher&) = delete;
    CWatcher& operator=(const CWatcher&) = delete;

    // Before a motion: what "unchanged" looks like.
    void Arm() {
        // In DAMAGE mode nothing is kept: an event arriving is itself the change.
        if (m_opt.bPoll)
            m_before = Grab();
    }

    // Waits until the watched area changes, up to the deadline; true when it did.
    bool WaitForChange(double deadline) {
        if (m_opt.bPoll) {
            // Busy loop: grabs as fast as the server answers until the pixels differ from those
            // taken in Arm.
            while (NowMs() < deadline)
                if (Grab() != m_before)
                    return true;
            return false;
        }
        return WaitForDamage(deadline);
    }

    // Lets the rest of one update's drawing pass, so that it is not taken for the next one.
    // A window that never stops drawing (a blinking caret, an animation) is waited for no
    // longer than SETTLE_LIMIT_MS.
    void Settle() {
        const double limit = NowMs() + SETTLE_LIMIT_MS;
        if (m_opt.bPoll) {
            Bytes last = Grab();
            double quietSince = NowMs();
            // Returns once the pixels have stayed the same for settleMs, or at the limit. Example:
            // with settleMs 15 and changes at 0 and 5 ms, it returns at about 20 ms.
            while (NowMs() - quietSince < m_opt.settleMs && NowMs() < limit) {
                Bytes now = Grab();
                if (now != last) {
                    last = std::move(now);
                    quietSince = NowMs();
                }
            }
            return;
        }
        // Each call waits up to settleMs for more damage in the watch. The loop ends after one
        // quiet settleMs or at the limit.
        while (NowMs() < limit && WaitForDamage(NowMs() + m_opt.settleMs)) {
        }
    }

private:
    bool WaitForDamage(double deadline) {
        const int fd = ConnectionNumber(m_pDpy);
        for (;;) {
            // Events Xlib already queued are drained first, because select on the socket cannot
            // see them. Other events and damage outside the watch are thrown away.
            while (XPending(m_pDpy) > 0) {
                XEvent ev;
                XNextEvent(m_pDpy, &ev);
                if (ev.type != m_nDamageEvent)
                    continue;
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                if (m_opt.watch.Meets(d.area.x, d.area.y, d.area.width, d.area.height))
                    return true;
            }
            // Only when the queue is empty is the deadline checked, so damage already queued still
            // counts even when the deadline has passed.
            const double left = deadline - NowMs();
            if (left <= 0)
                return false;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval tv{};
            tv.tv_sec = static_cast<time_t>(left / 1000);
            // Splits the remaining milliseconds. Example: 1234.5 ms gives tv_sec 1 and tv_usec
            // 234500.
            tv.tv_usec = static_cast<suseconds_t>(std::fmod(left, 1000.0) * 1000);
            // The result of select is ignored: the loop checks XPending and the deadline again
            // either way.
            select(fd + 1, &fds, nullptr, nullptr, &tv);
        }
    }

    Bytes Grab() {
        const SRect& r = m_opt.watch;
        XImage* image = XGetImage(m_pDpy, m_win, r.x, r.y, static_cast<unsigned>(r.w),
                                  static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
        if (!image)
            Die("cannot read the window's pixels");
        const auto* data = reinterpret_cast<const std::uint8_t*>(image->data);
        // Copies bytes_per_line * height raw bytes, row padding included. It is only compared with
        // another grab of the same rectangle, so the layout does not matter.
        Bytes bytes(data, data + static_cast<std::size_t>(image->bytes_per_line) * image->height);
        XDestroyImage(image);
        return bytes;
    }

    Display* m_pDpy;
    Window m_win;
    const SDragOptions& m_opt;
    Damage m_damage = 0;
    int m_nDamageEvent = -1;
    Bytes m_before;
};

// The mask's lowest bit and width, to take one colour out of a pixel.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // Scales the channel to 0..255. Example: a 16-bit red mask 0xF800 gives shift 11 and top 31; a
    // value of 16 becomes 16 * 255 / 31 = 131.
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

// Writes the whole window as a binary PPM: a text header, then three bytes per pixel, row by row.
void WriteShot(Display* dpy, Window win, const XWindowAttributes& attrs, const char* path) {
    XImage* image = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(attrs.width),
                              static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
    if (!image)
        Die("cannot read the window's pixels");
    Bytes out;
    const std::string head =
        "P6\n" + std::to_string(attrs.width) + " " + std::to_string(attrs.height) + "\n255\n";
    out.insert(out.end(), head.begin(), head.end());
    for (int y = 0; y < attrs.height; ++y)
        for (int x = 0; x < attrs.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out.push_back(static_cast<std::uint8_t>(Channel(pixel, image->red_mask)));
            out.push_back(static_cast<std::uint8_t>(Channel(pixel, image->green_mask)));
            out.push_back(static_cast<std::uint8_t>(Channel(pixel, image->blue_mask)));
        }
    XDestroyImage(image);
    std::FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0)
        Die(std::string("cannot write ") + path);
}

// Nearest rank: index ceil(p * n) - 1, clamped to the vector. Example: n 10 and p 0.9 give
// sorted[8]; n 5 and p 0.5 give sorted[2]. The caller must sort first; an empty vector gives 0.
double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, at == 0 ? 0 : at - 1)];
}

} // namespace

int Drag(int argc, char** argv) {
    if (argc < 8)
        Die("drag takes WINDOW X0 Y0 X1 Y1 MOVES");
    const auto win = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
    const int x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
    const int moves = std::atoi(argv[7]);
    // With at least 2 moves, half is at least 1, so neither division in the path below is by zero.
    if (moves < 2)
        Die("MOVES must be 2 or more");
    SDragOptions opt;
    bool bWatchGiven = false;
    // Options follow the seven positional arguments. next() consumes the following argument, and
    // dies when there is none.
    for (int i = 8; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> const char* {
            if (i + 1 >= argc)
                Die(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--button") {
            opt.nButton = static_cast<unsigned>(std::atoi(next()));
        } else if (arg == "--watch") {
            opt.watch.x = std::atoi(next());
            opt.watch.y = std::atoi(next());
            opt.watch.w = std::atoi(next());
            opt.watch.h = std::atoi(next());
            bWatchGiven = true;
        } else if (arg == "--poll") {
            opt.bPoll = true;
        } else if (arg == "--timeout") {
            opt.timeoutMs = std::atof(next());
        } else if (arg == "--settle") {
            opt.settleMs = std::atof(next());
        } else if (arg == "--back") {
            opt.nBackX = std::atoi(next());
            opt.nBackY = std::atoi(next());
        } else if (arg == "--samples") {
            opt.bSamples = true;
        } else if (arg == "--shot") {
            opt.pShotPath = next();
        } else {
            Die("unknown option " + arg);
        }
    }

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        Die("cannot open the display");
    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor))
        Die("the X server has no XTEST extension");
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, win, &attrs))
        Die("no such window");
    if (!bWatchGiven)
        opt.watch = {0, 0, attrs.width, attrs.height};
    Window child = 0;
    int originX = 0, originY = 0;
    XTranslateCoordinates(dpy, win, DefaultRootWindow(dpy), 0, 0, &originX, &originY, &child);
    const int screen = DefaultScreen(dpy);
    const auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(dpy, screen, originX + x, originY + y, CurrentTime);
        // XFlush rather than XSync: the clock starts before moveTo, and a round trip here would
        // add to each sample.
        XFlush(dpy);
    };

    std::vector<double> samples;
    int timeouts = 0;
    {
        // The scope makes the watcher destroy its damage object before the display is closed.
        CWatcher watcher(dpy, win, opt);
        moveTo(x0, y0);
        // Settling before the press keeps drawing caused by the first move from being counted
        // later.
        watcher.Settle();
        XTestFakeButtonEvent(dpy, opt.nButton, True, CurrentTime);
        XFlush(dpy);
        // The press may draw (a pen's first dot, a rubber band's start); that is not a motion.
        watcher.WaitForChange(NowMs() + 200);
        watcher.Settle();

        // Example: with 5 moves, half is 2 and t runs 0.5, 1, 0.67, 0.33, 0. The pointer ends back
        // at the start, plus the --back shift.
        const int half = moves / 2;
        for (int i = 1; i <= moves; ++i) {
            // Out along the line and back, so long drags stay where they started.
            const double t = i <= half ? static_cast<double>(i) / half
                                       : static_cast<double>(moves - i) / (moves - half);
            const bool bBack = i > half;
            const int x =
                x0 + static_cast<int>(std::lround((x1 - x0) * t)) + (bBack ? opt.nBackX : 0);
            const int y =
                y0 + static_cast<int>(std::lround((y1 - y0) * t)) + (bBack ? opt.nBackY : 0);
            // Arm comes before the clock starts, so the grab it may take is not timed.
            watcher.Arm();
            const double start = NowMs();
            moveTo(x, y);
            if (watcher.WaitForChange(start + opt.timeoutMs))
                samples.push_back(NowMs() - start);
            else
                ++timeouts;
            // The rest of this update's drawing passes here, so it is not taken for the next
            // motion's change.
            watcher.Settle();
            // At i == half, t is 1, so the picture shows the far end of the line.
            if (i == half && opt.pShotPath)
                WriteShot(dpy, win, attrs, opt.pShotPath);
        }
        XTestFakeButtonEvent(dpy, opt.nButton, False, CurrentTime);
        // The release goes out with a round trip, and the settle after it lets its drawing finish
        // before the watcher goes.
        XSync(dpy, False);
        watcher.Settle();
    }
    XCloseDisplay(dpy);

    if (opt.bSamples) {
        for (double s : samples)
            std::printf("%.2f ", s);
        std::printf("\n");
    }
    // Raw samples are printed above in the order taken; sorting is for the percentiles, and the
    // maximum is then the last element.
    std::sort(samples.begin(), samples.end());
    std::printf("%.1f %.1f %.1f %d\n", Percentile(samples, 0.5), Percentile(samples, 0.9),
                samples.empty() ? 0.0 : samples.back(), timeouts);
    return 0;
}
