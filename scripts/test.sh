#!/usr/bin/env bash
# Builds the engine twice (optimised, and Debug with AddressSanitizer,
# UndefinedBehaviorSanitizer and the standard library's assertions), runs
# every test in both builds, then plays the optimised engine against fairymax
# under xboard (when those are installed).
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

if [[ -x /usr/games/xboard && -x /usr/games/fairymax ]] && command -v xvfb-run >/dev/null; then
  scripts/xboard_game.sh build/release/gorvinth build/release/play build/release/xboard-game 2
else
  echo "xboard game skipped: needs the Debian packages xboard, fairymax, xvfb and xauth"
fi
