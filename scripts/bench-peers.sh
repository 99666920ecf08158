#!/usr/bin/env bash
# Times tavimoro-cli's GIF export and import as whole processes beside a small giflib program
# doing the same work (bench/peer/GiflibPeer.cpp), on 500 frames of 320 x 240, drawing-like
# and random, and prints how many times faster the file tool is (ratio of medians; above 1
# means faster than giflib). Installs what is missing (hyperfine too) and builds a Release
# tree in build/release. RUNS sets the runs per command (default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages hyperfine

build=build/release
runs=${RUNS:-15}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIMORO_BENCH=ON >/dev/null
cmake --build "$build" --target tavimoro-cli gif-peer >/dev/null
cli=$(realpath "$build/cli/tavimoro-cli")
peer=$(realpath "$build/bench/gif-peer")

# Memory-backed files, so the disk's mood does not enter the figures.
root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && root=/dev/shm
work=$(mktemp -d "$root/tavimoro-peers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

for kind in drawing random; do
    "$peer" make "$kind" "$kind.tvm"
    "$cli" convert "$kind.tvm" "$kind.gif"
    # Both sides must do the same work: each reads the other's GIF back to the same frames.
    "$peer" decode "$kind.gif" "$kind-peer.tvm"
    "$peer" encode "$kind.tvm" "$kind-peer.gif"
    "$cli" convert "$kind-peer.gif" "$kind-cli.tvm"
    cmp -s "$kind.tvm" "$kind-peer.tvm" && cmp -s "$kind.tvm" "$kind-cli.tvm" ||
        { echo "The $kind animation does not survive both round trips." >&2; exit 1; }
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $runs runs each"
printf '%-16s %12s %12s %8s\n' "work" "tavimoro ms" "giflib ms" "ratio"
# One hyperfine run per pair; the ratio is giflib's median over ours.
compare() {
    local name=$1 ours=$2 theirs=$3
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$name.json" \
        "$ours" "$theirs" >/dev/null
    jq -r --arg name "$name" '.results | "\($name) \(.[0].median) \(.[1].median)"' \
        "$name.json" |
        awk '{ printf "%-16s %12.1f %12.1f %7.2fx\n", $1, $2 * 1000, $3 * 1000, $3 / $2 }'
}
for kind in drawing random; do
    compare "export-$kind" "$cli convert $kind.tvm out.gif" "$peer encode $kind.tvm out-peer.gif"
    compare "import-$kind" "$cli convert $kind.gif out.tvm" "$peer decode $kind.gif out-peer.tvm"
done
