#!/usr/bin/env bash
# Installs what is needed, builds the plug-in, installs it into this user's plug-in folders
# and starts the Standalone (on a machine with no display it says where the plug-ins went).
source "$(dirname "$0")/common.sh"

install_packages "${BUILD_PACKAGES[@]}"

BUILD="$ROOT/build/release"
configure_and_build "$BUILD" Brasswick_All --

ARTEFACTS="$BUILD/Brasswick_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.vst"
rm -rf "$HOME/.vst3/Brasswick.vst3" "$HOME/.lv2/Brasswick.lv2"
cp -r "$ARTEFACTS/VST3/Brasswick.vst3" "$HOME/.vst3/"
cp -r "$ARTEFACTS/LV2/Brasswick.lv2" "$HOME/.lv2/"
cp "$ARTEFACTS/VST/libBrasswick.so" "$HOME/.vst/Brasswick.so"

echo "Installed Brasswick:"
echo "  VST3: $HOME/.vst3/Brasswick.vst3"
echo "  LV2:  $HOME/.lv2/Brasswick.lv2"
echo "  VST2: $HOME/.vst/Brasswick.so"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: not starting the Standalone ($ARTEFACTS/Standalone/Brasswick)."
    exit 0
fi
exec "$ARTEFACTS/Standalone/Brasswick"
