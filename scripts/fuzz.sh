#!/usr/bin/env bash
# Builds one fuzz target as a libFuzzer program with clang, ASan and UBSan, and fuzzes it.
#
#   scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]     e.g. scripts/fuzz.sh bmp 600
#
# TARGET is a name from fuzz/CMakeLists.txt (bmp, dib, ...). The seeds of fuzz/seeds/TARGET/
# are copied into a scratch corpus under build/fuzz/, which keeps what the fuzzer finds
# between runs; crashing inputs land in build/fuzz/findings/TARGET/. Add a finding to the
# seeds once it is fixed, so the test build replays it from then on.
#
# Inputs may be as large as the files the readers meet: up to 2 MB for the animation and GIF
# readers, whose multi-frame files (and hostile headers) only show at that size. Memory is
# capped so a run that blows up is a finding, not a machine brought down. Options given on
# the command line come last and win.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages

target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options...]}
seconds=${2:-600}
shift $(($# < 2 ? $# : 2))
[ -d "fuzz/seeds/$target" ] || { echo "no seeds for fuzz target '$target'" >&2; exit 2; }

case "$target" in
tvm | import | gif) max_len=$((2 * 1024 * 1024)) ;;
*) max_len=$((256 * 1024)) ;;
esac

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTAVIMORO_SANITIZE=ON -DTAVIMORO_FUZZ=ON -DTAVIMORO_BENCH=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target"

corpus=$build/corpus/$target
findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
cp fuzz/seeds/"$target"/* "$corpus"/

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$findings/" \
    -max_len="$max_len" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=30 \
    "$@" "$corpus"
