#!/usr/bin/env bash
# Start-up and quit of the editor measured from outside, on a private X server, by
# launch-probe (bench/launch/LaunchProbe.cpp, built here), which waits on the server's events
# instead of polling it:
#   mapped  the program starts with FILE until its window is mapped
#   frame   ... until the window is first drawn into: the first frame shown
#   hidden  Ctrl+Q sent until the window is gone
#   ended   Ctrl+Q sent until the process has ended
#   rss     the process's largest resident size
#   cpu     the processor time it used in all, which the machine's other load does not stretch
# Usage: bench/launch/open-quit.sh PROGRAM FILE [RUNS]   (Xvfb and the X11, XTest and XDamage
# headers needed). Several PROGRAMs separated by commas run in turn, run by run, so that each is
# measured under the same load. SETTLE=SECONDS waits between the frame and Ctrl+Q (1).
# bench/launch/make-animation.py FILE writes the 1000 frames of 1024 x 1024 it is timed on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
programs=$1
file=$2
runs=${3:-5}

scratch=$(mktemp -d)
probe=$scratch/launch-probe
g++ -O2 -std=c++20 -Wall -Wextra -o "$probe" "$here/LaunchProbe.cpp" -lX11 -lXtst -lXdamage
# -noreset: the server would otherwise reset whenever its last client leaves.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP PIPE
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$scratch/display") XDG_CONFIG_HOME=$scratch/config XDG_STATE_HOME=$scratch/state
export TAVIMORO_RECOVERY_ANSWER=discard XDG_RUNTIME_DIR=$scratch

IFS=, read -r -a list <<<"$programs"
settle_ms=$(echo "${SETTLE:-1} * 1000 / 1" | bc)
for run in $(seq "$runs"); do
    for i in "${!list[@]}"; do
        line=$("$probe" "$(basename "$file")" "$settle_ms" "${list[$i]}" "$file")
        echo "$line" >>"$scratch/runs.$i"
        printf 'run %d %s: %s  (load %s)\n' "$run" "${list[$i]}" "$line" \
            "$(cut -d' ' -f1 /proc/loadavg)"
    done
done
# Medians: the machine's other work makes single runs scatter.
for i in "${!list[@]}"; do
    printf 'median %s: ' "${list[$i]}"
    for field in 2 5 8 11 14 17; do
        sort -n -k$field "$scratch/runs.$i" | awk -v f=$field '{v[NR] = $f; n = $(f - 1)}
            END {printf "%s %s  ", n, v[int((NR + 1) / 2)]}'
    done
    echo
done
