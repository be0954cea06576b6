#!/usr/bin/env bash
# Installs what is missing, builds Vellora with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test; then builds the fuzz targets with clang and runs each of them for
# FUZZ_SECONDS (60 unless set; 0 skips fuzzing). Any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# A compiler cache, where there is one, makes a rebuild after a small change quick, also for a
# fresh clone in another folder: paths count relative to the checkout.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLORA_SANITIZE=ON -DVELLORA_WERROR=ON \
    "${launcher[@]}"
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j "$(nproc)"

fuzz_seconds="${FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" -gt 0 ]; then
    CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELLORA_FUZZ=ON -DVELLORA_BUILD_TESTS=OFF "${launcher[@]}"
    cmake --build build-fuzz --target fuzzers
    scripts/fuzz.sh build-fuzz "$fuzz_seconds"
fi
