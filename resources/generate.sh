#!/usr/bin/env bash
# Redraws the editor's pictures into resources/images/. The normal build never runs this;
# it embeds the committed PNGs. An optional argument names a folder for preview renders of
# both pages.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../scripts/common.sh"

# Debian's own python3: the one first on PATH may be a separate install without cairo.
install_packages python3 python3-cairo python3-numpy fontconfig fonts-liberation2
# cairo falls back to another face silently: make sure the two families are there.
for family in "Liberation Sans" "Liberation Serif"; do
    fc-match -f '%{family}' "$family" | grep -q "$family" || { echo "Font missing: $family" >&2; exit 1; }
done
/usr/bin/python3 "$HERE/generator/brasswick_art.py" "$HERE/images" "$@"
echo "Wrote $(find "$HERE/images" -name '*.png' | wc -l) pictures to $HERE/images"
