#!/bin/sh
# Hostile inputs through tavimoro-cli: files and pipes that once cost gigabytes or minutes.
# Each must be refused or accepted as the table says, within 1 s and 300 MB peak.
#
#   scripts/hostile_inputs.sh [path/to/tavimoro-cli]   (default: build/release/cli/tavimoro-cli)
#
# The files are made here (sparse where large) and removed afterwards; nothing big is kept.
set -eu

cli=${1:-build/release/cli/tavimoro-cli}
[ -x "$cli" ] || { echo "no $cli: build the release tree first" >&2; exit 2; }
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

python3 - "$work" <<'PY'
import struct, sys
out = sys.argv[1]

def subblocks(data):
    b = bytearray()
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        b += bytes([len(part)]) + part
    return b + b"\0"

def pack(codes):
    """(code, width) pairs, least significant bit first."""
    b, acc, n = bytearray(), 0, 0
    for code, width in codes:
        acc |= code << n
        n += width
        while n >= 8:
            b.append(acc & 0xFF); acc >>= 8; n -= 8
    if n:
        b.append(acc)
    return bytes(b)

def long_strings(size):
    """A valid stream of min code size 2 whose codes grow one pixel each, then repeat the
    longest: about 4095 pixels a code, size bytes."""
    codes, width, nxt = [(4, 3), (0, 3)], 3, 6
    while len(codes) * 12 // 8 < size:
        codes.append((min(nxt, 4095), width))
        if nxt < 4096:
            nxt += 1
            if nxt == 1 << width and width < 12:
                width += 1
    return pack(codes)

def roots(pixels, min_size):
    """Every pixel a root after a clear: no table growth, any palette."""
    clear, width = 1 << min_size, min_size + 1
    codes = []
    for p in pixels:
        codes += [(clear, width), (p, width)]
    return pack(codes + [(clear + 1, width)])

def gif(width, height, images, table=((0, 0, 0), (255, 255, 255)), trailer=True):
    size_field = max(0, (len(table) - 1).bit_length() - 1)
    b = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | size_field, 0, 0))
    for rgb in table:
        b += bytes(rgb)
    for left, top, w, h, interlaced, min_size, code in images:
        b += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0x40 if interlaced else 0)
        b += bytes([min_size]) + subblocks(code)
    if trailer:
        b += b"\x3b"
    return bytes(b)

def write(name, data):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)

tiny = roots([0], 2)
for kb in (95, 545):
    write(f"interlaced{kb}k.gif",
          gif(1024, 1024, [(0, 0, 65535, 65535, True, 2, long_strings(kb * 1024))]))
write("header.gif", gif(16, 16, [], trailer=False))
write("partial.gif", gif(16, 16, [(0, 0, 1, 1, False, 2, tiny)], trailer=False))
write("tiny8000.gif", gif(1024, 1024, [(i % 1024, 0, 1, 1, False, 2, tiny)
                                        for i in range(8000)]))
write("images65536.gif", gif(2, 2, [(0, 0, 1, 1, False, 2, tiny)] * 65536))
table = [(0, 0, 0), (255, 255, 255)] + [(i, 255 - i, 128) for i in range(254)]
write("table256.gif", gif(8, 8, [(0, 0, 8, 8, False, 8, roots([(x + y) % 2 for y in range(8)
                                                                for x in range(8)], 8))],
                          table=table))
tvm = bytes([11]) + b"TAVIMORO003" + struct.pack("<HHHHH", 65535, 1024, 1024, 10, 0)
write("empty65535.tvm", tvm + struct.pack("<HI", 0, 0) * 65535)
PY
truncate -s 3G "$work/partial.gif"
mkfifo "$work/zeros.gif" "$work/pipe.tvm"

failed=0
# name, expected outcome (accepted/refused), feeder command or -, then the CLI's words.
check() {
    name=$1 want=$2 feed=$3
    shift 3
    [ "$feed" = - ] || sh -c "$feed" 2>/dev/null &
    set +e
    /usr/bin/time -f "%e %M" -o "$work/time" "$cli" "$@" >/dev/null 2>"$work/err"
    status=$?
    set -e
    wait 2>/dev/null || true
    # time puts "Command exited with non-zero status" first when the program fails.
    last=$(tail -n 1 "$work/time")
    seconds=${last% *}
    kb=${last#* }
    mb=$((kb / 1024))
    got=accepted
    [ $status -eq 0 ] || got=refused
    verdict=PASS
    if [ "$got" != "$want" ] || [ "$mb" -ge 300 ] ||
        awk "BEGIN { exit !($seconds >= 1) }"; then
        verdict=FAIL
        failed=1
    fi
    printf '%s %-44s %-8s %5s s %4d MB  %s\n' "$verdict" "$name" "$got" "$seconds" "$mb" \
        "$(head -c 120 "$work/err" | tr '\n' ' ')"
}

cd "$work"
check "interlaced 65535x65535 image, 95 KB" accepted - info interlaced95k.gif
check "interlaced 65535x65535 image, 545 KB" accepted - info interlaced545k.gif
check "GIF header then endless zeros on a FIFO" refused "cat header.gif /dev/zero >zeros.gif" \
    info zeros.gif
check "sparse 3 GB GIF, first image partial" refused - info partial.gif
check "65535 empty .tvm records on a FIFO" refused "cat empty65535.tvm >pipe.tvm" info pipe.tvm
check "thumbnail of 8000 tiny images" accepted - thumbnail tiny8000.gif tiny.png
check "thumbnail of the 545 KB interlaced image" accepted - thumbnail interlaced545k.gif big.png
check "two colours used, 256-entry table" accepted - info table256.gif
check "65536 images" refused - info images65536.gif
exit $failed
