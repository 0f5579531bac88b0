#!/usr/bin/env bash
# Redraws the editor's pictures into resources/images/. The normal build never runs this;
# it embeds the committed PNGs. An optional argument names a folder for preview renders of
# both pages.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../scripts/common.sh"

# Debian's own python3: the one first on PATH may be a separate install without cairo.
install_packages python3 python3-cairo python3-numpy fontconfig \
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
/usr/bin/python3 "$HERE/generator/brasswick_art.py" "$HERE/images" "$@"
echo "Wrote $(find "$HERE/images" -name '*.png' | wc -l) pictures to $HERE/images"
