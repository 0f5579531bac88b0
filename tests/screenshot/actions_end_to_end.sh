#!/usr/bin/env bash
# Drives the editor's actions from outside, as a user would, on a virtual X display: Save with
# a typed name, Next and Previous, a knob's lock menu, Randomize, and the page switch in the
# options menu, checked through the state file of the small editor host and screenshots.
#   actions_end_to_end.sh <brasswick_editor_host> <backgrounds folder>
# Needs Xvfb, xdotool and imagemagick; exits 77 (skipped) without them. It starts its own
# virtual display, on BRASSWICK_E2E_DISPLAY when that is set, otherwise on a free one.
set -euo pipefail

HOST_PROGRAM="$(realpath "$1")"
IMAGES="$(realpath "$2")"
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

WORK="$(mktemp -d)"
XVFB_PID=""
HOST_PID=""
cleanup() {
    [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# A display of its own, so that no other window lies over the editor's corner.
if [ -n "${BRASSWICK_E2E_DISPLAY:-}" ]; then
    Xvfb "$BRASSWICK_E2E_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY="$BRASSWICK_E2E_DISPLAY"
else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$WORK/display")"
fi
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || { echo "FAILED: no virtual display"; exit 1; }

failures=0
check() { # <description> <command...>
    local what="$1"
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what ($*)"; failures=$((failures + 1)); fi
}

STATE="$WORK/state"
state() { # <key>: its value in the host's latest state
    tr -d '\r' <"$STATE" | sed -n "s/^$1=//p"
}
settle() { sleep "${1:-0.6}"; }
click() { # <x> <y> [button]
    xdotool mousemove "$1" "$2"
    settle 0.2
    xdotool click "${3:-1}"
    settle
}
# A preset file restores its parameters by position: Valve Drive is the first.
preset() { # <name> <drive>
    local folder="$WORK/Documents/Morvendale/Presets/Brasswick"
    mkdir -p "$folder"
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<Brasswick_SETTINGS ValveDrive="%s"/>\r\n' "$2" \
        >"$folder/$1.mvp"
}
pixel() { # <image> <x> <y>
    convert "$1" -alpha off -format "%[pixel:p{$2,$3}]" info:
}

preset A 0.1
preset C 0.3

(cd "$WORK" && HOME="$WORK" exec "$HOST_PROGRAM" 1 ready "$STATE") &
HOST_PID=$!
for _ in $(seq 300); do [ -e "$WORK/ready" ] && [ -e "$STATE" ] && break; sleep 0.1; done
[ -e "$WORK/ready" ] || { echo "FAILED: the editor did not show"; exit 1; }

# Save: the button, a name typed over the field's text, Return.
click 284 33
click 235 254
xdotool key ctrl+a
xdotool type --delay 50 "Warm"
xdotool key Return
settle 1
check "Save writes Warm.mvp" test -f "$WORK/Documents/Morvendale/Presets/Brasswick/Warm.mvp"
check "the box shows the saved name" test "$(state box)" = "Warm"
check "the processor's preset is the saved one" test "$(state preset)" = "Warm"

# The list is A, C, Warm: Next wraps to the first, Previous back to the last.
for step in "256 A 0.1" "256 C 0.3" "49 A 0.1" "49 Warm"; do
    read -r x name drive <<<"$step"
    click "$x" 27
    check "arrow at x $x shows $name" test "$(state box)" = "$name"
    [ -n "${drive:-}" ] && check "$name is loaded" test "$(state p0)" = "$drive"
    drive=""
done

# A right click on the drive knob opens its lock menu; "Lock Random" is its first item.
click 109 315 3
xdotool key Down Return
settle
check "Lock Random locks the drive knob" test "$(state lock0)" = "1"

before_drive="$(state p0)"
before_tone="$(state p4) $(state p5) $(state p6) $(state p1)"
before_gains="$(state p7) $(state p8) $(state p9)"
click 371 33
check "Randomize leaves the locked drive alone" test "$(state p0)" = "$before_drive"
check "Randomize changes the unlocked controls" test "$(state p4) $(state p5) $(state p6) $(state p1)" != "$before_tone"
check "Randomize leaves the gains and the DSP bypass alone" test "$(state p7) $(state p8) $(state p9)" = "$before_gains"

# Points where the two backgrounds differ: under the tone knobs only (page 2 must show its own
# background there) and under the gain knobs only (page 1 must show its own).
points() { # <tone|gain>
    convert "$IMAGES/backgroundMainImage.png" "$IMAGES/backgroundInputOutputImage.png" -compose difference \
        -composite -colorspace gray -threshold 10% txt:- | grep -v 'gray(0)' | grep -v '^#' |
        awk -F'[,:]' -v want="$1" '{
            x = $1; y = $2
            tone = (x >= 48 && x < 170 && y >= 373 && y < 498) || (x >= 183 && x < 298 && y >= 372 && y < 484) ||
                   (x >= 298 && x < 427 && y >= 373 && y < 498)
            gain = (x >= 67 && x < 209 && y >= 372 && y < 500) || (x >= 263 && x < 402 && y >= 369 && y < 501)
            if ((want == "tone" && tone && !gain) || (want == "gain" && gain && !tone)) { n++; if (n % 997 == 1) print x, y }
        }' | head -n 6
}
matches_background() { # <screenshot> <background> <tone|gain>
    local x y count=0
    while read -r x y; do
        [ "$(pixel "$1" "$x" "$y")" = "$(pixel "$2" "$x" "$y")" ] || return 1
        count=$((count + 1))
    done < <(points "$3")
    [ "$count" -gt 0 ]
}

import -window root -crop 470x517+0+0 +repage "$WORK/page1.png"
check "page 1 shows the main background" matches_background "$WORK/page1.png" "$IMAGES/backgroundMainImage.png" gain

# The options menu opens at the pointer, its first item, "Input/Output", right under it.
click 410 33
click 440 42
settle
import -window root -crop 470x517+0+0 +repage "$WORK/page2.png"
check "Input/Output stores page 2" test "$(state page)" = "2"
check "page 2 shows the input/output background" matches_background "$WORK/page2.png" \
    "$IMAGES/backgroundInputOutputImage.png" tone

# The options menu opens at the pointer, its first item, "Input/Output", right under it.
click 410 33
click 440 42
settle
import -window root -crop 470x517+0+0 +repage "$WORK/page1-again.png"
check "Input/Output again stores page 1" test "$(state page)" = "1"
check "page 1 shows the main background again" matches_background "$WORK/page1-again.png" \
    "$IMAGES/backgroundMainImage.png" gain

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
