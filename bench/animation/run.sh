#!/usr/bin/env bash
# Usage: bench/animation/run.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_animation -j3 >/dev/null
"$BUILD/bench/animation/bench_animation"
