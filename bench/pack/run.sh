#!/usr/bin/env bash
# Usage: bench/pack/run.sh BUILD_DIR
# Generates a content tree of 5,000 files (mixed sizes, 200 MB) in a temporary folder, hashes
# every file with FileTool and with md5sum, builds the package with the pack tool's core, prints
# the figures and removes the tree again.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
command -v md5sum >/dev/null || { echo "md5sum (coreutils) is needed as the peer" >&2; exit 1; }
if ! cmake --build "$BUILD" --target bench_pack -j"$(nproc)" >"${TMPDIR:-/tmp}/bench_pack_build.log" 2>&1; then
  cat "${TMPDIR:-/tmp}/bench_pack_build.log" >&2
  exit 1
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tovela-bench-pack.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$BUILD/bench/pack/bench_pack" "$WORK"
