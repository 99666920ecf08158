# Sourced by the build scripts: installs the Debian packages the project needs, only when
# one is missing (apt is not touched otherwise). Uses sudo when not run as root.
TAVIMORO_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
libbenchmark-dev qt6-base-dev qt6-multimedia-dev libgif-dev libpng-dev libavformat-dev \
libavcodec-dev libswresample-dev libswscale-dev libavutil-dev libwebp-dev pkg-config \
fonts-dejavu-core"

ensure_packages() {
    missing=""
    for pkg in $TAVIMORO_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing="$missing $pkg"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}
