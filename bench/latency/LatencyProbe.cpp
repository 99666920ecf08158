// latency-probe: pointer-to-screen latency of a drag in a running X program, measured from
// outside. XTest sends each motion; the time runs until the watched part of the window is
// drawn again (XDamage), or until its pixels differ (--poll, XGetImage). scripts/latency.sh
// drives it.
//
//   latency-probe make OUT.tvm
//       A 1024 x 1024 animation of a few frames of drawing (rings, lines, hatching).
//   latency-probe drag WINDOW X0 Y0 X1 Y1 MOVES [--button N] [--watch X Y W H] [--poll]
//                 [--timeout MS] [--settle MS] [--back DX DY] [--samples] [--shot OUT.ppm]
//       Presses at (X0, Y0) in WINDOW's coordinates and makes MOVES motions along the line to
//       (X1, Y1) and back again (shifted by DX, DY, so that a pen draws new pixels on the way
//       back), releasing at the end (--shot keeps the window's picture at the turn, to check
//       what the drag held); prints "median p90 max timeouts" in
//       milliseconds (with --samples, every sample first). A motion whose change does not
//       come within the timeout counts as a timeout, not as a sample.
//   latency-probe scan WINDOW X0 Y0 X1 Y1 STEP BAND
//       Hovers along the line from (X0, Y0) to (X1, Y1), which must be level or upright, and
//       prints "from to" along it for each thing that lights up under the pointer within BAND
//       pixels either side of the line (tool buttons): how the harness finds buttons that
//       have no keys.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <sys/select.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void Die(const std::string& text) {
    std::fprintf(stderr, "latency-probe: %s\n", text.c_str());
    std::exit(1);
}

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// ---- the animation file (version 003: a header, then raw 1-bit rows, 1 = white) ----

void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

int MakeAnimation(const char* path) {
    constexpr int side = 1024, frames = 6;
    constexpr std::size_t stride = side / 8;
    Bytes out;
    out.push_back(11);
    const char magic[] = "TAVIMORO003";
    out.insert(out.end(), magic, magic + 11);
    for (unsigned v : {unsigned{frames}, unsigned{side}, unsigned{side}, 10u, 0u})
        PutWord(out, v);
    Bytes bits(stride * side);
    for (int f = 0; f < frames; ++f) {
        std::fill(bits.begin(), bits.end(), 0xFF);
        const auto ink = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < side && y < side)
                bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] &=
                    static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
        };
        // Rings on a grid, shifted a little each frame so the onion skin differs.
        for (int cy = 64; cy < side; cy += 128)
            for (int cx = 64; cx < side; cx += 128) {
                const int r = 40 + (cx + cy) / 64 % 16;
                for (int a = 0; a < 720; ++a) {
                    const double t = a * M_PI / 360.0;
                    ink(cx + f * 3 + static_cast<int>(std::lround(r * std::cos(t))),
                        cy + static_cast<int>(std::lround(r * std::sin(t))));
                }
            }
        // Diagonals and a band of hatching.
        for (int i = 0; i < side; ++i) {
            ink(i, (i + f * 8) % side);
            ink(side - 1 - i, (i + f * 8) % side);
        }
        for (int y = 400; y < 620; ++y)
            for (int x = (y + f) % 6; x < side; x += 6)
                ink(x, y);
        PutWord(out, 10);
        const auto size = static_cast<std::uint32_t>(bits.size());
        PutWord(out, size & 0xFFFF);
        PutWord(out, size >> 16);
        out.insert(out.end(), bits.begin(), bits.end());
    }
    std::FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0)
        Die(std::string("cannot write ") + path);
    return 0;
}

// ---- the drag ----

struct SRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Meets(int ax, int ay, int aw, int ah) const {
        return ax < x + w && x < ax + aw && ay < y + h && y < ay + ah;
    }
};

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

class CWatcher {
public:
    CWatcher(Display* dpy, Window win, const SDragOptions& options)
        : m_pDpy(dpy), m_win(win), m_opt(options) {
        int eventBase = 0, errorBase = 0;
        if (!m_opt.bPoll) {
            if (!XDamageQueryExtension(dpy, &eventBase, &errorBase))
                Die("the X server has no DAMAGE extension (try --poll)");
            m_nDamageEvent = eventBase + XDamageNotify;
            m_damage = XDamageCreate(dpy, win, XDamageReportRawRectangles);
        }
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
        if (m_opt.bPoll)
            m_before = Grab();
    }

    // Waits until the watched area changes, up to the deadline; true when it did.
    bool WaitForChange(double deadline) {
        if (m_opt.bPoll) {
            while (NowMs() < deadline)
                if (Grab() != m_before)
                    return true;
            return false;
        }
        return WaitForDamage(deadline);
    }

    // Lets the rest of one update's drawing pass, so that it is not taken for the next one.
    void Settle() {
        if (m_opt.bPoll) {
            Bytes last = Grab();
            double quietSince = NowMs();
            while (NowMs() - quietSince < m_opt.settleMs) {
                Bytes now = Grab();
                if (now != last) {
                    last = std::move(now);
                    quietSince = NowMs();
                }
            }
            return;
        }
        while (WaitForDamage(NowMs() + m_opt.settleMs)) {
        }
    }

private:
    bool WaitForDamage(double deadline) {
        const int fd = ConnectionNumber(m_pDpy);
        for (;;) {
            while (XPending(m_pDpy) > 0) {
                XEvent ev;
                XNextEvent(m_pDpy, &ev);
                if (ev.type != m_nDamageEvent)
                    continue;
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                if (m_opt.watch.Meets(d.area.x, d.area.y, d.area.width, d.area.height))
                    return true;
            }
            const double left = deadline - NowMs();
            if (left <= 0)
                return false;
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval tv{};
            tv.tv_sec = static_cast<time_t>(left / 1000);
            tv.tv_usec = static_cast<suseconds_t>(std::fmod(left, 1000.0) * 1000);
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
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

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

double Percentile(std::vector<double> sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, at == 0 ? 0 : at - 1)];
}

int Drag(int argc, char** argv) {
    if (argc < 8)
        Die("drag takes WINDOW X0 Y0 X1 Y1 MOVES");
    const auto win = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
    const int x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
    const int moves = std::atoi(argv[7]);
    if (moves < 2)
        Die("MOVES must be 2 or more");
    SDragOptions opt;
    bool bWatchGiven = false;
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
        XFlush(dpy);
    };

    std::vector<double> samples;
    int timeouts = 0;
    {
        CWatcher watcher(dpy, win, opt);
        moveTo(x0, y0);
        watcher.Settle();
        XTestFakeButtonEvent(dpy, opt.nButton, True, CurrentTime);
        XFlush(dpy);
        // The press may draw (a pen's first dot, a rubber band's start); that is not a motion.
        watcher.WaitForChange(NowMs() + 200);
        watcher.Settle();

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
            watcher.Arm();
            const double start = NowMs();
            moveTo(x, y);
            if (watcher.WaitForChange(start + opt.timeoutMs))
                samples.push_back(NowMs() - start);
            else
                ++timeouts;
            watcher.Settle();
            if (i == half && opt.pShotPath)
                WriteShot(dpy, win, attrs, opt.pShotPath);
        }
        XTestFakeButtonEvent(dpy, opt.nButton, False, CurrentTime);
        XSync(dpy, False);
        watcher.Settle();
    }
    XCloseDisplay(dpy);

    if (opt.bSamples) {
        for (double s : samples)
            std::printf("%.2f ", s);
        std::printf("\n");
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%.1f %.1f %.1f %d\n", Percentile(samples, 0.5), Percentile(samples, 0.9),
                samples.empty() ? 0.0 : samples.back(), timeouts);
    return 0;
}

struct SScan {
    Display* pDpy = nullptr;
    Window win = 0;
    int originX = 0, originY = 0;
};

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

int Scan(int argc, char** argv) {
    if (argc != 9)
        Die("scan takes WINDOW X0 Y0 X1 Y1 STEP BAND");
    const SScan s = OpenWindow(argv[2]);
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
    const int x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
    const int step = std::max(1, std::atoi(argv[7])), band = std::max(1, std::atoi(argv[8]));
    const bool bLevel = y0 == y1;
    if (!bLevel && x0 != x1)
        Die("the scan line must be level or upright");
    // The strip watched: the line with BAND either side.
    const int sx = bLevel ? std::min(x0, x1) : x0 - band;
    const int sy = bLevel ? y0 - band : std::min(y0, y1);
    const int sw = bLevel ? std::abs(x1 - x0) + 1 : 2 * band + 1;
    const int sh = bLevel ? 2 * band + 1 : std::abs(y1 - y0) + 1;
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
    const auto hover = [&](int x, int y) {
        XTestFakeMotionEvent(s.pDpy, screen, s.originX + x, s.originY + y, CurrentTime);
        XSync(s.pDpy, False);
        timespec pause{0, 60 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    };
    // Unlit: the pointer just off the start of the line, away from it.
    hover(bLevel ? sx + sw / 2 : sx + sw + 40, bLevel ? sy + sh + 40 : sy + sh / 2);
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
        if (to < 0 || at < from || at > to || (from == lastFrom && to == lastTo))
            continue;
        lastFrom = from;
        lastTo = to;
        const int base = bLevel ? sx : sy;
        std::printf("%d %d\n", base + from, base + to);
    }
    XCloseDisplay(s.pDpy);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 3)
        return MakeAnimation(argv[2]);
    if (command == "drag")
        return Drag(argc, argv);
    if (command == "scan")
        return Scan(argc, argv);
    std::fprintf(stderr, "usage: latency-probe make OUT.tvm\n"
                         "       latency-probe drag WINDOW X0 Y0 X1 Y1 MOVES [--button N]\n"
                         "             [--watch X Y W H] [--poll] [--timeout MS] [--settle MS]\n"
                         "             [--back DX DY] [--samples] [--shot OUT.ppm]\n"
                         "       latency-probe scan WINDOW X0 Y0 X1 Y1 STEP BAND\n");
    return 2;
}
