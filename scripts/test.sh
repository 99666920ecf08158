#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors here), runs every test, and checks that the
# default Release build builds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# The installation check asks the desktop's own tools what they make of an installed copy.
ensure_packages desktop-file-utils shared-mime-info libglib2.0-bin xdg-utils libfile-mimeinfo-perl \
    pulseaudio

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIMORO_SANITIZE=ON -DTAVIMORO_WERROR=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# The preview's sync is measured against a real audio clock: a private PulseAudio server with
# a null sink, reached through its own socket (as root too, where it only warns).
pulse_dir=$(mktemp -d /tmp/tavimoro-pulse.XXXXXX)
stop_sound_server() {
    [ -f "$pulse_dir/pid" ] && kill "$(cat "$pulse_dir/pid")" 2>/dev/null || true
    rm -rf "$pulse_dir"
}
trap stop_sound_server EXIT
export PULSE_RUNTIME_PATH="$pulse_dir" PULSE_STATE_PATH="$pulse_dir" PULSE_SERVER="unix:$pulse_dir/native"
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
    --load="module-null-sink sink_name=tavimoro_null rate=48000" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    --log-target="file:$pulse_dir/log" || echo "The null audio sink did not start."
# The sync test fails, rather than skips, without a sink.
export TAVIMORO_AUDIO_SINK=1

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" | tail -n 40
status=${PIPESTATUS[0]}

# The plain Release build a user or packager makes, with the compiler's warnings not fatal,
# must build the whole tree too.
cmake -S . -B build/default -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/default >build/default.log 2>&1 ||
    { tail -n 40 build/default.log; echo "The default Release build failed."; exit 1; }

# Surfaces come from our own memory pool only without the sanitisers, so the headless tests run
# once more in the Release build.
for program in raster io document cli editor; do
    build/default/tests/${program}_tests --gtest_brief=1 >"build/default/$program.log" 2>&1 ||
        { tail -n 40 "build/default/$program.log"; echo "${program}_tests failed in the Release build."; status=1; }
done
exit "$status"
