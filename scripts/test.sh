#!/usr/bin/env bash
# Builds the engine twice (optimised, and Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_config build/release -DCMAKE_BUILD_TYPE=Release
run_config build/sanitize -DCMAKE_BUILD_TYPE=Debug -DGORVINTH_SANITIZE=ON
