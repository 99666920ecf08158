#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
ensure_packages

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIMORO_TESTS=OFF >/dev/null
cmake --build "$build"
if [ -x "$build/app/tavimoro" ]; then
    exec "$build/app/tavimoro" "$@"
fi
echo "The editor window is not built yet. What works today is the headless file tool:"
echo
exec "$build/cli/tavimoro-cli" --help
