#!/usr/bin/env bash
# Usage: bench/resources/run.sh BUILD_DIR
# Writes a content tree of 500 bundles, packs it with tovela-pack, opens every bundle through the
# asset bundle manager beside cat over the same files, prints the figures and cleans up.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
LOG="${TMPDIR:-/tmp}/bench_resources_build.log"
if ! cmake --build "$BUILD" --target bench_resources tovela-pack -j"$(nproc)" >"$LOG" 2>&1; then
  cat "$LOG" >&2
  exit 1
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tovela-bench-resources.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bench/resources/bench_resources" generate "$WORK/src"
"$BUILD/apps/pack/tovela-pack" --no-progress build "$WORK/src" "$WORK/pkg" >/dev/null
"$BUILD/bench/resources/bench_resources" measure "$WORK/pkg"
