#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a number of seconds, starting from its seeds.
set -euo pipefail
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-120}
for target in $(find "$BUILD" -maxdepth 4 -type f -executable -name 'fuzz_*'); do
  name=$(basename "$target")
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$corpus" "$BUILD/fuzz-work/$name"
  echo "== $name for ${SECONDS_EACH}s"
  "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 "$BUILD/fuzz-work/$name" "$corpus"
done
