// launch-probe: start-up and quit of an X program measured from outside, without polling.
//
//   launch-probe TITLE SETTLE_MS PROGRAM [ARGUMENTS...]
//
// Starts PROGRAM and watches the server for its top-level window whose title begins with
// TITLE, then prints one line of seconds and megabytes:
//   mapped  from the start until that window is mapped
//   frame   from the start until the window is first drawn into (XDamage): the first frame
//           shown, since the window has no background the server would paint
//   hidden  from Ctrl+Q (sent SETTLE_MS after the frame) until the window is gone
//   ended   from Ctrl+Q until the process has ended
//   rss     the process's largest resident size
//   cpu     the processor time the process used in all (user and system, every thread): the
//           work itself, which the machine's other load does not stretch
// bench/launch/open-quit.sh drives it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

namespace {

[[noreturn]] void Die(const std::string& text) {
    std::fprintf(stderr, "launch-probe: %s\n", text.c_str());
    std::exit(1);
}

double NowSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string GetTitle(Display* display, Window window) {
    // _NET_WM_NAME is UTF-8; WM_NAME the fallback.
    const Atom names[] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
    for (Atom name : names) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            std::string title(reinterpret_cast<char*>(data), count);
            XFree(data);
            if (!title.empty())
                return title;
        }
    }
    return {};
}

// Waits for the next event, or returns false after timeout seconds.
bool NextEvent(Display* display, XEvent& event, double timeout) {
    const double end = NowSeconds() + timeout;
    while (!XPending(display)) {
        const double left = end - NowSeconds();
        if (left <= 0)
            return false;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left * 1000) + 1);
    }
    XNextEvent(display, &event);
    return true;
}

void PressCtrlQ(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode q = XKeysymToKeycode(display, XK_q);
    XTestFakeKeyEvent(display, control, True, CurrentTime);
    XTestFakeKeyEvent(display, q, True, CurrentTime);
    XTestFakeKeyEvent(display, q, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
    XFlush(display);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: launch-probe TITLE SETTLE_MS PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::string title = argv[1];
    const double settle = std::atof(argv[2]) / 1000;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        Die("cannot open the display");
    int damageEvent = 0, damageError = 0, testEvent = 0, testError = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
        !XTestQueryExtension(display, &testEvent, &testError, &major, &minor))
        Die("the server lacks DAMAGE or XTEST");
    const Window root = DefaultRootWindow(display);
    // Windows made before the program runs are not its own.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = NowSeconds();
    const pid_t child = fork();
    if (child < 0)
        Die("fork failed");
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        _exit(127);
    }

    // Every new top-level window is watched for drawing from its creation on, so that no
    // paint can come before the watch.
    std::set<Window> created;
    Window window = None;
    double mapped = 0, frame = 0;
    XEvent event;
    while (!frame) {
        if (!NextEvent(display, event, 60))
            Die("no window titled " + title + " was drawn within a minute");
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            const Window made = event.xcreatewindow.window;
            created.insert(made);
            XSelectInput(display, made, StructureNotifyMask | PropertyChangeMask);
            XDamageCreate(display, made, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && created.count(event.xmap.window) && !window &&
                   GetTitle(display, event.xmap.window).rfind(title, 0) == 0) {
            window = event.xmap.window;
            mapped = NowSeconds();
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (damage.drawable == window && window)
                frame = NowSeconds();
        }
    }

    const double quitAt = NowSeconds() + settle;
    while (NowSeconds() < quitAt)
        NextEvent(display, event, quitAt - NowSeconds());
    const double asked = NowSeconds();
    PressCtrlQ(display, window);
    double hidden = 0;
    while (!hidden) {
        if (!NextEvent(display, event, 60))
            Die("the window stayed a minute after Ctrl+Q");
        if ((event.type == UnmapNotify && event.xunmap.window == window) ||
            (event.type == DestroyNotify && event.xdestroywindow.window == window))
            hidden = NowSeconds();
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        Die("lost the program");
    const double ended = NowSeconds();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("the program did not end cleanly");
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf(
        "mapped %.3f s  frame %.3f s  hidden %.3f s  ended %.3f s  rss %ld MB  cpu %.3f s\n",
        mapped - start, frame - start, hidden - asked, ended - asked, usage.ru_maxrss / 1024, cpu);
    XCloseDisplay(display);
    return 0;
}
