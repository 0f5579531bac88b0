#!/usr/bin/env bash
# Measures processBlock of a given commit beside the working tree on this (shared, noisy)
# machine: builds the commit's benchmark in a temporary git worktree (kept and reused under
# /tmp for the same commit), then runs the two benchmarks alternately, round after round,
# and prints the median of the rounds per case and block length.
#
#   bench/compare.sh BASE_COMMIT [ROUNDS]      (default 7 rounds)
source "$(dirname "$0")/../scripts/common.sh"

base="$(git -C "$ROOT" rev-parse --short "${1:?usage: bench/compare.sh BASE_COMMIT [ROUNDS]}")"
rounds="${2:-7}"
filter='processBlock(ValveOn|ValveOff|ToneGlides)/'

tree="/tmp/brasswick-compare-$base"
if [ ! -d "$tree" ]; then
    git -C "$ROOT" worktree add --detach "$tree" "$base" >/dev/null
fi
echo "== building $base in $tree"
cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DBRASSWICK_TESTS=OFF >/dev/null
mkdir -p "$tree/build/home"
HOME="$tree/build/home" cmake --build "$tree/build" -j "$JOBS" --target brasswick_bench >/dev/null

echo "== building the working tree"
configure_and_build "$ROOT/build/release" brasswick_bench -- >/dev/null

results="$(mktemp -d)"
for round in $(seq 1 "$rounds"); do
    for side in base work; do
        if [ "$side" = base ]; then bench="$tree/build/bench/brasswick_bench"; else bench="$ROOT/build/release/bench/brasswick_bench"; fi
        "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.2 --benchmark_format=csv \
            2>/dev/null >"$results/$side.$round.csv"
    done
    echo "round $round of $rounds done"
done

python3 - "$results" "$rounds" "$base" <<'EOF'
import csv, statistics, sys, pathlib
folder, rounds, base = pathlib.Path(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
values = {}
for side in ("base", "work"):
    for r in range(1, rounds + 1):
        lines = (folder / f"{side}.{r}.csv").read_text().splitlines()
        start = next(i for i, l in enumerate(lines) if l.startswith("name,"))
        for row in csv.DictReader(lines[start:]):
            values.setdefault((row["name"], side), []).append(float(row["per_stereo_sample"]) * 1e9)
names = sorted({n for n, _ in values}, key=lambda n: (n.split("/")[0], int(n.split("/")[1])))
# The machine's speed drifts with other load: the median shows a typical round, the fastest
# round what the code costs with the machine to itself.
print(f"\nns per stereo frame over {rounds} interleaved rounds: median (fastest)")
print(f"{'case':32} {base:>18} {'working':>18} {'ratio':>7}")
for n in names:
    b = statistics.median(values[(n, "base")])
    w = statistics.median(values[(n, "work")])
    bmin = min(values[(n, "base")])
    wmin = min(values[(n, "work")])
    print(f"{n:32} {b:9.1f} ({bmin:6.1f}) {w:9.1f} ({wmin:6.1f}) {w / b:7.3f}")
EOF
rm -rf "$results"
