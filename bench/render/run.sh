#!/usr/bin/env bash
# Usage: bench/render/run.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_render -j3 >/dev/null
"$BUILD/bench/render/bench_render"
