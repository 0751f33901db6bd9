#!/usr/bin/env bash
# Usage: bench/ui/run.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_ui -j3 >/dev/null
"$BUILD/bench/ui/bench_ui"
