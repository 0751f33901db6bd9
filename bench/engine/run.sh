#!/usr/bin/env bash
# Usage: bench/engine/run.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_engine -j"$(nproc)" >/dev/null
"$BUILD/bench/engine/bench_engine"
