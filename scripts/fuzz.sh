#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a number of seconds, starting from its seeds.
set -euo pipefail
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-120}
# Absolute paths: a target may change its working directory (the script API target works in a
# scratch folder).
for target in $(find "$BUILD" -maxdepth 4 -type f -executable -name 'fuzz_*'); do
  name=$(basename "$target")
  corpus="$PWD/tests/fuzz/corpus/${name#fuzz_}"
  work="$(realpath "$BUILD")/fuzz-work/$name"
  mkdir -p "$corpus" "$work"
  echo "== $name for ${SECONDS_EACH}s"
  "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -artifact_prefix="$work/" "$work" "$corpus"
done
