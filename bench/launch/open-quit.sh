#!/usr/bin/env bash
# Start-up and quit of the editor measured from outside, on a private X server:
#   launch  the program starts with FILE until its window is viewable (the first frame is
#           painted before the window is mapped, in the same call)
#   hidden  Ctrl+Q sent until the window is gone
#   ended   Ctrl+Q sent until the process has ended
#   rss     the process's largest resident size
# Usage: bench/launch/open-quit.sh PROGRAM FILE [RUNS]   (Xvfb and xdotool needed)
# bench/launch/make-animation.py FILE writes the 1000 frames of 1024 x 1024 it is timed on.
set -euo pipefail
program=$1
file=$2
runs=${3:-5}

scratch=$(mktemp -d)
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

now() { date +%s.%N; }
name=$(basename "$file")
window() { xdotool search --onlyvisible --name "^$name" 2>/dev/null | head -1 || true; }

for run in $(seq "$runs"); do
    start=$(now)
    /usr/bin/time -f '%M' -o "$scratch/rss" "$program" "$file" &
    pid=$!
    id=
    while [ -z "$id" ]; do id=$(window); done
    shown=$(now)
    sleep "${SETTLE:-1}"
    xdotool windowfocus --sync "$id" key ctrl+q
    asked=$(now)
    while [ -n "$(window)" ]; do :; done
    hidden=$(now)
    wait "$pid"
    ended=$(now)
    printf 'run %d: launch %.3f s  hidden %.3f s  ended %.3f s  rss %d MB\n' "$run" \
        "$(echo "$shown - $start" | bc)" "$(echo "$hidden - $asked" | bc)" \
        "$(echo "$ended - $asked" | bc)" $(($(cat "$scratch/rss") / 1024)) | tee -a "$scratch/runs"
done
# Medians: the machine's other work makes single runs scatter.
for field in 4 7 10 13; do
    sort -n -k$field "$scratch/runs" | awk -v f=$field '{v[NR] = $f; n = $(f - 1)}
        END {printf "median %s %s  ", n, v[int((NR + 1) / 2)]}'
done
echo
