#!/usr/bin/env bash
# Usage: bench/widgets/run.sh BUILD_DIR
# Runs each widget benchmark in turn (one line per target below).
set -euo pipefail
BUILD=${1:-build}
for target in bench_widgets_reels bench_widgets_boards; do
    cmake --build "$BUILD" --target "$target" -j3 >/dev/null
    "$BUILD/bench/widgets/$target"
done
