#!/usr/bin/env bash
# The demo: runs the headless player. It grows into the whole flow (pack, publish, serve,
# update, start the scripts) as the subsystems land.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
OUT=${OUT:-build/demo}
mkdir -p "$OUT/package" "$OUT/data"
"$BUILD/apps/player/tovela-player" --package-dir "$OUT/package" --data-dir "$OUT/data" --frames 120 --stepped
