#!/usr/bin/env bash
# Runs the Lua host benchmark of a build folder: binding calls, JSON and the timer wheel, each
# beside its peer measured in the same run.
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_lua >/dev/null
"$BUILD/bench/lua/bench_lua"
