# shellcheck shell=bash
# Sourced by the scripts that drive the editor under Xvfb: latency_probe BUILD prints the path
# of the latency probe (plain Xlib), built with the compiler whenever a source is newer.
latency_probe() {
    local probe="$1/bench/latency/latency-probe"
    if [ ! -x "$probe" ] || [ -n "$(find bench/latency -newer "$probe" -type f)" ]; then
        mkdir -p "$(dirname "$probe")"
        g++ -O2 -std=c++20 -Wall -Wextra -o "$probe" bench/latency/*.cpp -lX11 -lXtst -lXdamage
    fi
    realpath "$probe"
}
