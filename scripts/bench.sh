#!/usr/bin/env bash
# Installs what is missing, builds a release build and runs the benchmarks.
# Extra arguments go to every benchmark program (for example --benchmark_filter=Blit).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIMORO_TESTS=OFF >/dev/null
cmake --build "$build"
for program in "$build"/bench/*_bench; do
    "$program" "$@"
done
