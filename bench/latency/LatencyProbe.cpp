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
#include "LatencyProbe.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

void Die(const std::string& text) {
    std::fprintf(stderr, "latency-probe: %s\n", text.c_str());
    std::exit(1);
}

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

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
