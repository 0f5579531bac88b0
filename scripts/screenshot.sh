#!/usr/bin/env bash
# Photographs both pages of the editor for the README: builds a small program that shows the
# editor alone, without a title bar, on a virtual X display, and writes docs/main-page.png and
# docs/input-output-page.png.
source "$(dirname "$0")/common.sh"

install_packages "${BUILD_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}" "${SCREENSHOT_PACKAGES[@]}"

BUILD="${BRASSWICK_BUILD_DIR:-$ROOT/build/release}"
configure_and_build "$BUILD" brasswick_editor_host --

start_virtual_display
WORK="$(mktemp -d)"
HOST_PID=""
cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null
    kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$ROOT/docs"
shoot() {
    local page="$1" picture="$2"
    rm -f "$WORK/ready"
    # A home of its own, so that no presets folder is made in the user's.
    (cd "$WORK" && HOME="$WORK" exec "$BUILD/tests/screenshot/brasswick_editor_host" "$page" ready) &
    HOST_PID=$!
    if ! wait_for_file "$WORK/ready" 30; then
        echo "the editor did not show" >&2
        exit 1
    fi
    import -window root -crop 470x517+0+0 +repage "$ROOT/docs/$picture"
    kill "$HOST_PID"
    wait "$HOST_PID" 2>/dev/null || true
    HOST_PID=""
    echo "Wrote docs/$picture"
}

shoot 1 main-page.png
shoot 2 input-output-page.png
