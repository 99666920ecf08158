#!/usr/bin/env bash
# Pointer-to-screen latency of the editor's drags, measured from outside under a private
# Xvfb: XTest motion, then the time until the canvas is drawn again (XDamage; POLL=1 reads the
# pixels instead), MOVES motions per drag on a 1024 x 1024 animation at zoom 4 in a window as
# large as the screen. Prints median / p90 / max milliseconds per drag kind, then the same pen
# and selection-move gestures in Pencil2D. Installs what is missing and builds the Release
# tree in build/release (under the build lock).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/latency-probe.sh
ensure_packages xvfb xdotool x11-utils libx11-dev libxtst-dev libxdamage-dev pencil2d

build=build/release
moves=${MOVES:-60}
probe_opts=()
[ "${POLL:-0}" = 1 ] && probe_opts+=(--poll)

{
    flock 9
    [ -f "$build/build.ninja" ] ||
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target tavimoro tavimoro-cli >/dev/null
} 9>/tmp/tavimoro-build.lock
probe=$(latency_probe "$build")
editor=$(realpath "$build/app/tavimoro")

work=$(mktemp -d /tmp/tavimoro-latency.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A server of our own, on the first display number nobody holds.
width=1920 height=1080
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# Fresh settings, no recovery copies or questions from earlier runs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/state"
export TAVIMORO_RECOVERY_ANSWER=discard QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
"$probe" make "$work/animation.tvm"
# The file tool must read it as made: six frames of 1024 x 1024.
"$build/cli/tavimoro-cli" info "$work/animation.tvm" |
    grep -q '"width":1024,"height":1024,"frames":6' ||
    { echo "the generated animation does not read back" >&2; exit 1; }

# The program's visible window, sized to the screen (no window manager here to maximise it)
# and given the keyboard.
start_window() {
    local pid=$1 win="" w id area best
    for _ in $(seq 100); do
        # The largest visible window, once it has stayed a moment (splashes and passing
        # windows come and go).
        best=0 win=""
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            w=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { print w * $2 }')
            area=${w:-0}
            [ "$area" -gt "$best" ] && best=$area win=$id
        done
        if [ "$best" -gt 100000 ]; then
            sleep 0.5
            xwininfo -id "$win" >/dev/null 2>&1 && break
        fi
        win=""
        sleep 0.1
    done
    [ -n "$win" ] || { echo "no window from process $pid" >&2; exit 1; }
    xdotool windowmove "$win" 0 0 windowsize "$win" "$width" "$height"
    sleep 1
    xdotool windowfocus --sync "$win"
    echo "$win"
}

# drag NAME X0 Y0 X1 Y1 [PROBE OPTIONS]: one probe run, its figures kept for the table.
results="$work/results"
drag() {
    local name=$1 line
    # SHOTS=DIR keeps the window's picture at each drag's turn, to check what it held.
    local shot=()
    [ -z "${SHOTS:-}" ] || { mkdir -p "$SHOTS" && shot=(--shot "$SHOTS/$name.ppm"); }
    line=$("$probe" drag "$win" "$2" "$3" "$4" "$5" "$moves" "${@:6}" --watch "${watch[@]}" \
        "${probe_opts[@]}" "${shot[@]}")
    echo "$name $line" >>"$results"
}
# A rubber band with the selection tool; its right edge's middle and its bottom-right
# corner are then handles. A click away from it first puts down what floats from before,
# so that the band's press does not take one of its handles.
band() {
    xdotool mousemove --window "$win" 560 620 click 1
    sleep 0.2
    # Paced, so that the band's last motion is handled before its release.
    xdotool mousemove --window "$win" "$1" "$2" mousedown 1 sleep 0.05 \
        mousemove --window "$win" $((($1 + $3) / 2)) $((($2 + $4) / 2)) sleep 0.05 \
        mousemove --window "$win" "$3" "$4" sleep 0.15 mouseup 1
    sleep 0.3
}
key() {
    xdotool key "$@"
    sleep 0.2
}

# The buttons of the selection modes, which have no keys: found by hovering down a column
# through the top bars (the last thing that lights up is in the row of tones and modes), then
# along that row. There the tone buttons come first, all of one width, then the modes' bar;
# the mode in force (scale, at start) is checked and does not light up, so the first three
# buttons of another width are uniform scale, rotate and distort, and scale is one pitch
# before them. Sets row and modes (x of scale, uniform scale, rotate, distort).
find_mode_buttons() {
    row=$("$probe" scan "$win" 75 20 75 200 4 10 |
        awk '$2 - $1 < 45 { y = int(($1 + $2) / 2) } END { if (y) print y }')
    [ -n "$row" ] || { echo "the bar of selection modes was not found" >&2; exit 1; }
    read -r -a modes < <("$probe" scan "$win" 0 "$row" 800 "$row" 6 12 | awk '
        BEGIN { n = 0 }
        NR == 1 { w = $2 - $1 }
        { d = $2 - $1 - w; if ((d > 2 || d < -2) && n < 3) { f[n] = $1; t[n] = $2; n++ } }
        END { if (n == 3) printf "%d %d %d %d\n", (f[0] + t[0]) / 2 - (f[1] - f[0]),
              (f[0] + t[0]) / 2, (f[1] + t[1]) / 2, (f[2] + t[2]) / 2 }')
    [ "${#modes[@]}" = 4 ] || { echo "the selection mode buttons were not found" >&2; exit 1; }
    echo "selection mode buttons at y $row, x ${modes[*]}"
}
# The modes are disabled while a selection floats: a click away from it puts it down first.
select_mode() {
    xdotool mousemove --window "$win" 560 620 click 1 sleep 0.2 \
        mousemove --window "$win" "${modes[$1]}" "$row" click 1
    sleep 0.2
}

# ---- the editor ----
"$editor" "$work/animation.tvm" >"$work/editor.log" 2>&1 &
pids+=($!)
win=$(start_window "${pids[-1]}")
# At this screen size the canvas spans about y 136 to 666 (the memory and frame strip docks
# take the rest); the watch stays clear of bars and status text.
cx=$((width / 2)) cy=400
watch=($((cx - 375)) $((cy - 205)) 750 410)
xdotool mousemove --window "$win" "$cx" "$cy"
# Zoom 1 at the bottom of the range, then three steps up.
for _ in $(seq 32); do xdotool key ctrl+minus; done
key ctrl+equal ctrl+equal ctrl+equal
sleep 0.5
find_mode_buttons

key F2
# Back along a parallel line, so that every motion draws new pixels.
drag pen $((cx - 240)) $((cy - 120)) $((cx + 240)) $((cy + 120)) --back 0 24
x0=$((cx - 200)) y0=$((cy - 100)) x1=$((cx + 200)) y1=$((cy + 100))
key F1
select_mode 0
band $x0 $y0 $x1 $y1
drag selection-move "$cx" "$cy" $((cx + 240)) $((cy + 120))
band $x0 $y0 $x1 $y1
drag scale "$x1" "$cy" $((x1 + 240)) "$cy"
select_mode 1
band $x0 $y0 $x1 $y1
drag uniform-scale "$x1" "$cy" $((x1 + 240)) "$cy"
select_mode 2
band $x0 $y0 $x1 $y1
drag rotate "$x1" "$y1" $((x1 + 120)) $((y1 - 240))
select_mode 3
band $x0 $y0 $x1 $y1
drag distort "$x1" "$y1" $((x1 + 240)) $((y1 + 120))
key F4
drag line $((cx - 200)) $((cy - 100)) $((cx + 240)) $((cy + 120)) --back 0 24
key F7
drag rectangle $((cx - 200)) $((cy - 100)) $((cx + 240)) $((cy + 120)) --back 0 24
key F9
drag ellipse $((cx - 200)) $((cy - 100)) $((cx + 240)) $((cy + 120)) --back 0 24
kill "${pids[-1]}" 2>/dev/null || true

# ---- Pencil2D, the same pen and selection-move gestures ----
if command -v pencil2d >/dev/null; then
    pencil2d >"$work/pencil2d.log" 2>&1 &
    pids+=($!)
    win=$(start_window "${pids[-1]}")
    xdotool mousemove --window "$win" "$cx" "$cy"
    sleep 1
    key p # its pen
    drag pencil2d-pen $((cx - 240)) $((cy - 120)) $((cx + 240)) $((cy + 120)) --back 0 24
    key v # its selection, then its move tool, which carries the selected pixels
    band $x0 $y0 $x1 $y1
    key m
    drag pencil2d-selection-move "$cx" "$cy" $((cx + 240)) $((cy + 120))
    kill "${pids[-1]}" 2>/dev/null || true
fi

echo "took $SECONDS s; load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $moves moves per drag," \
    "${watch[2]} x ${watch[3]} px watched by $([ "${POLL:-0}" = 1 ] && echo polling || echo XDamage)"
printf '%-24s %9s %9s %9s %9s %14s\n' "drag" "median ms" "p90 ms" "max ms" "timeouts" \
    "p90 / pen p90"
# Each program's drags beside its own pen.
pen_p90=$(awk '$1 == "pen" { print $3 }' "$results")
peer_pen_p90=$(awk '$1 == "pencil2d-pen" { print $3 }' "$results")
while read -r name median p90 max timeouts; do
    base=$pen_p90
    [[ $name == pencil2d-* ]] && base=$peer_pen_p90
    printf '%-24s %9s %9s %9s %9s %14s\n' "$name" "$median" "$p90" "$max" "$timeouts" \
        "$(awk -v a="$p90" -v b="$base" 'BEGIN { if (b > 0) printf "%.1fx", a / b }')"
done <"$results"
