#!/usr/bin/env bash
# Redraws the editor's pictures into resources/images/. The normal build never runs this;
# it embeds the committed PNGs.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's own python3: the one first on PATH may be a separate install without cairo.
PYTHON=/usr/bin/python3
PACKAGES=(python3 python3-cairo python3-numpy fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fontconfig)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# Optional second argument: a folder for preview renders of both pages.
"$PYTHON" "$HERE/generator/brasswick_art.py" "$HERE/images" "$@"
echo "Wrote $(ls "$HERE/images"/*.png | wc -l) pictures to $HERE/images"
