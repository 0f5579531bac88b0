#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the suite, the host test
# through the built VST3/LV2/VST2 plug-ins, the suite again with the C library's math, under
# ASan+UBSan and under TSan, and the fuzzers for a bounded time. The editor's tests run on a
# virtual X display.
source "$(dirname "$0")/common.sh"

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${GUI_TEST_PACKAGES[@]}" clang libclang-rt-14-dev
ensure_comma_locale
start_virtual_display

echo "== build and test (release)"
configure_and_build "$ROOT/build/release" --
ctest --test-dir "$ROOT/build/release" --output-on-failure -j "$JOBS"

echo "== test with the C library's exponentials and logarithm (BRASSWICK_LIBM_MATH)"
configure_and_build "$ROOT/build/libm" brasswick_tests -- \
    -DBRASSWICK_LIBM_MATH=ON -DBRASSWICK_HOST_TESTS=OFF -DBRASSWICK_BENCH=OFF
# Only the engine and processor suite is built here; the editor binaries are not.
ctest --test-dir "$ROOT/build/libm" --output-on-failure -j "$JOBS" -E "_NOT_BUILT$"

echo "== test under AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build "$ROOT/build/asan" brasswick_tests brasswick_editor_tests brasswick_resource_tests -- \
    -DBRASSWICK_SANITIZE=address,undefined -DBRASSWICK_HOST_TESTS=OFF -DBRASSWICK_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$ROOT/build/asan" --output-on-failure -j "$JOBS"

echo "== test under ThreadSanitizer"
configure_and_build "$ROOT/build/tsan" brasswick_tests brasswick_editor_tests brasswick_resource_tests -- \
    -DBRASSWICK_SANITIZE=thread -DBRASSWICK_HOST_TESTS=OFF -DBRASSWICK_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir "$ROOT/build/tsan" --output-on-failure -j "$JOBS"

if [ -x "$ROOT/scripts/fuzz.sh" ]; then
    echo "== fuzz"
    "$ROOT/scripts/fuzz.sh"
fi

echo "All tests passed."
