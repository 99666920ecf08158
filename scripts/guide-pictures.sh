#!/usr/bin/env bash
# Remakes the user guide's pictures (res/help/pictures/*.png) from the program itself: the
# Release editor in a private Xvfb with fresh settings, driven with xdotool as a user would
# (keys, menus, drags on the canvas), each picture a screenshot of the 1000 x 700 window.
# Installs what is missing and builds the Release tree in build/release (under the build
# lock). OUT=DIR writes the pictures elsewhere; KEEP=1 keeps the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
. scripts/latency-probe.sh
ensure_packages xvfb xdotool x11-utils imagemagick optipng libx11-dev libxtst-dev libxdamage-dev

build=build/release
out=${OUT:-res/help/pictures}
mkdir -p "$out"
out=$(realpath "$out")
work=$(mktemp -d /tmp/tavimoro-pictures.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "${KEEP:-0}" = 1 ]; then echo "scratch kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
    echo "guide-pictures: $*" >&2
    [ ! -s "$work/editor.log" ] || { echo "editor's output:" >&2; cat "$work/editor.log" >&2; }
    exit 1
}

{
    flock 9
    [ -f "$build/build.ninja" ] ||
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1
    cmake --build "$build" --target tavimoro >>"$work/build.log" 2>&1
} 9>/tmp/tavimoro-build.lock || { cat "$work/build.log" >&2; fail "the build failed"; }
# The latency probe finds buttons that have no key by what lights up under the pointer.
probe=$(latency_probe "$build")
editor=$(realpath "$build/app/tavimoro")

# A server of our own: -displayfd takes the first display number nobody holds
# (/tmp/.X11-unix). The screen is the window's size: the canvas's margins follow the
# screen's height, and at this size the picture sits in the middle without scroll bars.
width=1000 height=700
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset \
    3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# Fresh settings, no recovery copies or questions from earlier runs, the same style and
# scale wherever it runs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/state"
export XDG_RUNTIME_DIR="$work/home/run" TAVIMORO_RECOVERY_ANSWER=discard QT_QPA_PLATFORM=xcb
export QT_STYLE_OVERRIDE=Fusion QT_SCALE_FACTOR=1 QT_QPA_PLATFORMTHEME=
unset QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# ---- helpers ----
pause() { sleep "${1:-0.3}"; }
key() {
    xdotool key --delay 60 "$@"
    pause
}
# Picture pixel (x, y) to window coordinates, through the canvas found by find_canvas.
px() { echo $((canvas_x + zoom * $1 + zoom / 2)) $((canvas_y + zoom * $2 + zoom / 2)); }
move() { xdotool mousemove --window "$win" "$1" "$2"; }
# A paced drag in window coordinates, so that each motion is handled before the release.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 i
    move "$x0" "$y0"
    pause 0.1
    xdotool mousedown 1
    for i in 1 2 3 4 5 6; do
        move $((x0 + (x1 - x0) * i / 6)) $((y0 + (y1 - y0) * i / 6))
        pause 0.04
    done
    pause 0.15
    xdotool mouseup 1
    pause
}
# drag_pic X0 Y0 X1 Y1: the same in picture pixels.
drag_pic() {
    local a b c d
    read -r a b < <(px "$1" "$2")
    read -r c d < <(px "$3" "$4")
    drag "$a" "$b" "$c" "$d"
}
# ball X Y RX RY: the ellipse tools draw from the centre outwards.
ball() { drag_pic "$1" "$2" $(($1 + $3)) $(($2 + $4)); }
# The pointer off the canvas and every button, so no hover light or cursor line shows.
rest() {
    move $((width - 40)) $((canvas_y + canvas_h + 20))
    pause
}

# The white areas of the window, each "W H X Y FILLED" (FILLED 1 for an unbroken rectangle),
# largest first.
white_areas() {
    import -window root "$work/scan.png"
    convert "$work/scan.png" -fill black +opaque white \
        -define connected-components:verbose=true \
        -define connected-components:area-threshold=300 \
        -connected-components 4 null: |
        awk '$NF == "srgb(255,255,255)" { split($2, g, /[x+]/)
             print g[1], g[2], g[3], g[4], (g[1] * g[2] == $4) }' | sort -k1,1nr -k2,2nr
}
# The canvas: the unbroken white area of the animation's proportions (160 x 120 at start),
# which gives the zoom too.
find_canvas() {
    local w h x y filled
    while read -r w h x y filled; do
        if [ "$filled" = 1 ] && [ $((w * 120)) = $((h * 160)) ] && [ $((w % 160)) = 0 ]; then
            canvas_x=$x canvas_y=$y canvas_w=$w canvas_h=$h zoom=$((w / 160))
            return
        fi
    done < <(white_areas)
    fail "the canvas was not found"
}
# The first field of the top bar (Duration): the highest, then leftmost white box of a
# field's shape above the canvas. Sets field_x, field_y (its middle).
find_duration_field() {
    local w h x y
    read -r w h x y _ < <(white_areas |
        awk -v top="$canvas_y" '$4 < top && $1 >= 40 && $2 >= 12 && $2 <= 32' |
        sort -k4,4n -k3,3n | head -n1) || true
    [ -n "${w:-}" ] || fail "the Duration field was not found"
    field_x=$((x + w / 2)) field_y=$((y + h / 2))
}

# The program's main window, placed at the screen's corner at the screen's size and given
# the keyboard. No window manager: Qt places dialogs over their window itself, and
# focus_main hands the keyboard back after one closes.
start_editor() {
    local id w area best=0
    (cd "$work" && exec "$editor") >"$work/editor.log" 2>&1 &
    pids+=($!)
    win=""
    for _ in $(seq 100); do
        for id in $(xdotool search --onlyvisible --pid "${pids[-1]}" 2>/dev/null); do
            w=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { print w * $2 }')
            area=${w:-0}
            [ "$area" -gt "$best" ] && best=$area win=$id
        done
        [ "$best" -gt 100000 ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window from the editor"
    pause 0.5
    xdotool windowmove "$win" 0 0 windowsize "$win" "$width" "$height"
    pause 1
    xdotool windowfocus --sync "$win"
}
# Without a window manager nobody hands the keyboard back when a dialog closes.
focus_main() {
    xdotool windowfocus --sync "$win"
    pause 0.2
}
# A dialog or preview window of the editor by its title, waited for.
find_dialog() {
    local id
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.1
    done
    fail "no \"$1\" window came up"
}

# A window of the editor's besides the main one, larger than a menu (the file dialog, whose
# title depends on Qt's version), waited for.
wait_other_window() {
    local id w
    for _ in $(seq 50); do
        for id in $(xdotool search --onlyvisible --pid "${pids[-1]}" 2>/dev/null); do
            [ "$id" = "$win" ] && continue
            w=$(xwininfo -id "$id" | awk '/Width:/ { print $2 }')
            [ "${w:-0}" -gt 300 ] && { pause 0.5; return; }
        done
        sleep 0.1
    done
    fail "no file dialog came up"
}
# shot NAME: the screen (which is the window's place, menus and dialogs over it included)
# as NAME.png, optimised without changing a pixel. All of them go to res/help/pictures only
# once every one is made, so a run that fails leaves the guide's set as it was.
mkdir -p "$work/pictures"
shot() {
    local picture="$work/pictures/$1.png"
    pause 0.4
    kill -0 "${pids[-1]}" 2>/dev/null || fail "the editor ended before $1"
    import -window root "$picture"
    optipng -quiet -o5 -strip all "$picture"
    # The guide is read offline and shipped in packages: each picture stays small.
    [ "$(stat -c %s "$picture")" -lt 200000 ] || fail "$1.png is over 200 KB"
    echo "$1.png: $(identify -format '%wx%h' "$picture"), $(($(stat -c %s "$picture") / 1024)) KB"
}

# The selection-mode buttons have no keys: found by hovering down a column through the top
# bars (the last bar that lights up is the row of tones and modes), then along that row:
# after the tones, all of one width, the mode in force (scale, at start) is checked and does
# not light up, so the first three of another width are uniform scale, rotate and distort.
find_mode_buttons() {
    row=$("$probe" scan "$win" 75 20 75 $((canvas_y - 10)) 4 10 |
        awk '$2 - $1 < 45 { y = int(($1 + $2) / 2) } END { if (y) print y }')
    [ -n "$row" ] || fail "the bar of selection modes was not found"
    read -r -a modes < <("$probe" scan "$win" 0 "$row" $((width - 1)) "$row" 6 12 | awk '
        BEGIN { n = 0 }
        NR == 1 { w = $2 - $1 }
        { d = $2 - $1 - w; if ((d > 2 || d < -2) && n < 3) { f[n] = $1; t[n] = $2; n++ } }
        END { if (n == 3) printf "%d %d %d\n", (f[0] + t[0]) / 2, (f[1] + t[1]) / 2,
              (f[2] + t[2]) / 2 }')
    [ "${#modes[@]}" = 3 ] || fail "the selection mode buttons were not found"
}

# ---- the walkthrough: a ball that falls and bounces ----
start_editor
find_canvas
echo "canvas at $canvas_x,$canvas_y, ${canvas_w} x $canvas_h (zoom $zoom)"
move $((canvas_x + canvas_w / 2)) $((canvas_y + canvas_h / 2))
key F10 # filled ellipse
# Centre x, centre y, radii of the ball in each frame: falling faster, squashed on the
# ground, then climbing back.
balls=("36 16 10 10" "50 34 10 10" "64 58 10 10" "78 88 10 10" "92 106 13 8" "106 84 10 10"
    "120 64 10 10")
read -r -a b <<<"${balls[0]}"
ball "${b[@]}"
rest
shot first-1-draw

key Right # past the last frame: a new one, frame 1 showing through
read -r -a b <<<"${balls[1]}"
ball "${b[@]}"
rest
shot first-2-onion

for ball_at in "${balls[@]:2}"; do
    key Right
    read -r -a b <<<"$ball_at"
    ball "${b[@]}"
done
rest
shot first-3-frames

# The squashed frame holds a little longer: its Duration field typed into (a click there
# selects the value).
key Left Left
find_duration_field
move "$field_x" "$field_y"
xdotool click 1
pause
xdotool type --delay 80 20
move $((canvas_x + canvas_w / 2)) $((canvas_y + canvas_h + 10))
shot first-4-time

# The preview plays the ball over and over; caught a moment after it starts.
move $((canvas_x + canvas_w / 2)) $((canvas_y + canvas_h / 2))
key space
find_dialog Preview >/dev/null
pause 1.2
shot first-5-preview
key Escape
xdotool search --onlyvisible --name '^Preview$' >/dev/null 2>&1 && fail "the preview did not close"
focus_main

# File › Export with its first entry, the GIF, lit: the menus by keyboard (New is lit as
# the menu opens; Open, Save, Save as and Import come before Export).
key alt+f
key Down Down Down Down Down Right
shot first-6-export
key Escape Escape Escape

# ---- the window, the selection, the Memory Viewer, the conversion dialog ----
# A last frame with a house on the ground and a sun, frame 7's ball behind it.
focus_main
move $((canvas_x + canvas_w / 2)) $((canvas_y + canvas_h / 2))
key Right Right Right # to frame 7, then past it (End would clear the frame)
key F4 # line: the ground and the roof
drag_pic 4 106 155 106
drag_pic 52 62 76 40
drag_pic 76 40 100 62
key F7 # rectangle: the walls and a window
drag_pic 56 62 96 104
drag_pic 62 70 72 80
key F8 # filled rectangle: the door
drag_pic 80 80 90 104
key F9 # ellipse: the sun
ball 132 22 10 10
rest
shot window

# A selection around the house, turned by a corner: the picture follows at the release.
find_mode_buttons
key F1
move "${modes[1]}" "$row"
xdotool click 1
pause
drag_pic 48 34 104 105
drag_pic 104 105 90 112
rest
shot selection
key ctrl+z

# Four frames kept in the Memory Viewer, which shares its tab with the frame strip in a
# window of this height. Its tab is the first under the strip's white area.
read -r sw sh sx sy _ < <(white_areas |
    awk -v below=$((canvas_y + canvas_h)) '$4 > below && $5 == 0' | head -n1) || true
[ -n "${sw:-}" ] || fail "the frame strip was not found"
move $((sx + 40)) $((sy + sh + 12))
xdotool click 1
pause
read -r mw _ mx my _ < <(white_areas |
    awk -v below=$((canvas_y + canvas_h)) '$4 > below && $5 == 1 && $1 > 400' | head -n1) ||
    true
[ -n "${mw:-}" ] || fail "the Memory Viewer's tab did not open"
# Its buttons sit in a row above its list, "insert the active frame" first.
store=""
for ((y = my - 6; y > my - 40; y -= 4)); do
    store=$("$probe" scan "$win" "$mx" "$y" $((mx + 200)) "$y" 4 6 |
        awk '{ n++; if (n == 1) x = int(($1 + $2) / 2) } END { if (n >= 3) print x }')
    [ -n "$store" ] && store_y=$y && break
done
[ -n "$store" ] || fail "the Memory Viewer's buttons were not found"
for steps in 3 2 2 0; do
    move "$store" "$store_y"
    xdotool click 1
    pause
    # A click without a drag on the canvas selects nothing and gives the keyboard back.
    move $((canvas_x + canvas_w / 2)) $((canvas_y + canvas_h / 2))
    xdotool click 1
    pause
    for ((i = 0; i < steps; i++)); do key Left; done
done
rest
shot memory-viewer

# The conversion dialog, on a picture of many colours made here: a harbour at sunset.
convert -size 160x120 gradient:'#f7b267-#fde9c9' \
    \( -size 160x44 gradient:'#2a6f97-#0b2f4a' \) -geometry +0+76 -composite \
    -fill '#f25c54' -draw 'circle 112,58 112,72' \
    -fill '#5c3b1e' -draw 'polygon 24,82 86,82 78,96 32,96' \
    -fill '#fdfdf5' -draw 'polygon 56,80 56,40 80,80' -draw 'polygon 52,80 52,50 34,80' \
    -fill '#3d405b' -draw 'rectangle 128,40 140,76' -draw 'polygon 124,40 144,40 134,30' \
    "$work/harbour.png"
focus_main
key alt+f
key Down Down Down Down Right Down Down Return # Import › Picture or sequence
wait_other_window
xdotool type --delay 40 harbour.png
key Return
find_dialog "Convert to two colours" >/dev/null
pause 0.5
key Tab Tab space # from the threshold's slider to its field, then the dithering's box
pause 0.8
shot convert-picture
key Escape
cp "$work"/pictures/*.png "$out"/
echo "written to $out"
