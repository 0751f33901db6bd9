#!/usr/bin/env bash
# Usage: bench/audio/run.sh BUILD_DIR
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_audio -j"${JOBS:-3}" >/dev/null
"$BUILD/bench/audio/bench_audio"
