#!/usr/bin/env bash
# Installs what is missing, builds a release build and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# The editor's desktop needs: an icon theme for the buttons, and the opener Help uses.
ensure_packages adwaita-icon-theme xdg-utils

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIMORO_TESTS=OFF >/dev/null
cmake --build "$build"
exec "$build/app/tavimoro" "$@"
