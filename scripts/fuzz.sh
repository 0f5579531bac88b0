#!/usr/bin/env bash
# Builds the two libFuzzer targets (host state chunk, preset file reader) with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a bounded time on a copy
# of its seed corpus. Any crash, hang, leak or memory blow-up fails the script.
#   FUZZ_BUILD   build folder (default build/fuzz)
#   FUZZ_SECONDS run time per target (default 60)
#   FUZZ_JOBS    parallel build jobs (default: all processors)
source "$(dirname "$0")/common.sh"

BUILD="${FUZZ_BUILD:-$ROOT/build/fuzz}"
SECONDS_PER_TARGET="${FUZZ_SECONDS:-60}"
BUILD_JOBS="${FUZZ_JOBS:-$JOBS}"
TARGETS=(FuzzStateChunk FuzzPresetReader)

# clang, and libFuzzer with the sanitizer runtimes; installed only when missing.
install_packages clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DBRASSWICK_FUZZ=ON -DBRASSWICK_TESTS=OFF -DBRASSWICK_HOST_TESTS=OFF -DBRASSWICK_BENCH=OFF \
    -DBRASSWICK_SANITIZE=address,undefined \
    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$BUILD" -j "$BUILD_JOBS" --target "${TARGETS[@]}"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/brasswick-fuzz.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

for target in "${TARGETS[@]}"; do
    echo "== fuzz $target for ${SECONDS_PER_TARGET}s"
    mkdir -p "$WORK/$target/corpus" "$WORK/$target/home" "$WORK/$target/artifacts"
    cp -r "$ROOT/tests/fuzz/corpus/$target/." "$WORK/$target/corpus/"
    if ! HOME="$WORK/$target/home" TMPDIR="$WORK/$target" \
        ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$BUILD/tests/fuzz/$target" "$WORK/$target/corpus" \
            -dict="$ROOT/tests/fuzz/settings.dict" \
            -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=10 -max_len=8192 \
            -artifact_prefix="$WORK/$target/artifacts/" -print_final_stats=1 2>"$WORK/$target/log"; then
        tail -n 60 "$WORK/$target/log"
        kept="$BUILD/fuzz-artifacts/$target"
        mkdir -p "$kept"
        cp -r "$WORK/$target/artifacts/." "$kept/"
        echo "fuzz $target FAILED; the failing input is kept in $kept" >&2
        exit 1
    fi
    grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "$WORK/$target/log" || true
done

echo "Fuzzing passed."
