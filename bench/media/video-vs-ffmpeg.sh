#!/usr/bin/env bash
# Times tavimoro-cli's MP4 export as a whole process beside ffmpeg's own command line doing
# the same work: 500 frames of 320 x 240 (a drawing: a ball bouncing over lines, every frame
# 8 hundredths), scaled 2 x with nearest neighbour, H.264 at crf 18 with the animation tune
# and no B-frames, yuv420p. ffmpeg reads the frames as the PNG files our PNG export writes.
# Prints both medians and how many times faster the file tool is (above 1: faster than
# ffmpeg). Builds tavimoro-cli in the Release tree build/release; RUNS sets the runs per
# command (default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/packages.sh
ensure_packages hyperfine jq ffmpeg

build=build/release
runs=${RUNS:-5}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tavimoro-cli >/dev/null
cli=$(realpath "$build/cli/tavimoro-cli")

root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && root=/dev/shm
work=$(mktemp -d "$root/tavimoro-video.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# A version 001 animation file: "TAVIMORO001" after its length byte, count, width, height, default time, then
# each frame's time, byte count and rows (top down, most significant bit leftmost, 1 white).
python3 - <<'PY'
import math, struct
W, H, N, TIME = 320, 240, 500, 8
stride = (W + 15) // 16 * 2
out = bytearray(b"\x0bTAVIMORO001" + struct.pack("<4H", N, W, H, TIME))
for f in range(N):
    ink = set()
    for x in range(W):                      # a horizon and a slope that slides along
        ink.add((x, 200))
        ink.add((x, (x + f) % H // 2 + 20))
    cx = 40 + (f * 3) % (W - 80)            # a ball bouncing
    cy = 60 + int(abs(math.sin(f / 12.0)) * 120)
    for a in range(360):
        ink.add((cx + int(25 * math.cos(math.radians(a))), cy + int(25 * math.sin(math.radians(a)))))
    rows = bytearray(b"\xff" * (stride * H))
    for x, y in ink:
        if 0 <= x < W and 0 <= y < H:
            rows[y * stride + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
    out += struct.pack("<HI", TIME, len(rows)) + rows
open("anim.tvm", "wb").write(out)
PY
"$cli" convert anim.tvm frame.png

ours="$cli convert anim.tvm ours.mp4 --scale 2"
theirs="ffmpeg -nostdin -v error -y -framerate 25/2 -i frame%04d.png \
 -vf scale=iw*2:ih*2:flags=neighbor -c:v libx264 -crf 18 -tune animation -bf 0 \
 -pix_fmt yuv420p theirs.mp4"
$ours
$theirs
# Both must have made the same video: 500 pictures of 640 x 480.
for f in ours.mp4 theirs.mp4; do
    got=$(ffprobe -v error -select_streams v:0 -count_frames \
        -show_entries stream=width,height,nb_read_frames -of csv=p=0 "$f")
    [ "$got" = "640,480,500" ] || { echo "$f holds $got, not 640,480,500." >&2; exit 1; }
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $runs runs each"
echo "sizes: ours $(stat -c %s ours.mp4) bytes, ffmpeg's $(stat -c %s theirs.mp4) bytes"
hyperfine -N --style none --warmup 1 --runs "$runs" --export-json times.json \
    "$ours" "$theirs" >/dev/null
jq -r '.results | "\(.[0].median) \(.[1].median)"' times.json |
    awk '{ printf "%-12s %12s %12s %8s\n%-12s %12.0f %12.0f %7.2fx\n", "work",
           "tavimoro ms", "ffmpeg ms", "ratio", "mp4-scale2", $1 * 1000, $2 * 1000, $2 / $1 }'
