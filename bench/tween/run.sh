#!/usr/bin/env bash
# Usage: bench/tween/run.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_tween -j3 >/dev/null
"$BUILD/bench/tween/bench_tween"
