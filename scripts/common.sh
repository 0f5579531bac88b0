# Shared by the run and test scripts: Debian packages and the build folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc)"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages given, after one apt-get update, when any is missing.
install_packages() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
    fi
}

BUILD_PACKAGES=(
    build-essential cmake pkg-config
    juce-modules-source juce-tools fst-dev lv2-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libgl-dev
    libgtest-dev libbenchmark-dev
    fonts-liberation2
)

# The tests run the parameter texts under a decimal-comma locale, as Qt and GTK hosts set one.
TEST_PACKAGES=(locales)
ensure_comma_locale() {
    locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' || as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
}

# The editor's tests that open windows run on a virtual X display; its end-to-end test drives
# the window with xdotool and reads screenshots with imagemagick.
GUI_TEST_PACKAGES=(xvfb xauth xdotool imagemagick)

# scripts/screenshot.sh photographs the virtual display.
SCREENSHOT_PACKAGES=(imagemagick)

# Waits up to the given seconds for a file to exist with something in it.
wait_for_file() {
    local file="$1" seconds="$2"
    for _ in $(seq $((seconds * 10))); do
        [ -s "$file" ] && return 0
        sleep 0.1
    done
    return 1
}

# Starts Xvfb on a free display for the rest of the script, exports DISPLAY and stops it when
# the script exits.
start_virtual_display() {
    local display_file
    display_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    trap 'kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true' EXIT
    if ! wait_for_file "$display_file" 10; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n 1 "$display_file")"
    rm -f "$display_file"
    echo "Virtual display $DISPLAY"
}

# Configures and builds into a folder; the LV2 build step runs the plug-in, so it gets a
# home of its own inside the build folder.
configure_and_build() {
    local build_dir="$1"
    shift
    local targets=()
    while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
    [ "$#" -gt 0 ] && shift
    cmake -S "$ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    mkdir -p "$build_dir/home"
    HOME="$build_dir/home" cmake --build "$build_dir" -j "$JOBS" "${targets[@]}"
}
