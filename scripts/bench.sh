#!/usr/bin/env bash
# Runs every benchmark runner in bench/*/run.sh (or the bench binaries directly) one after another.
set -uo pipefail
cd "$(dirname "$0")/.."
for runner in bench/*/run.sh; do
  [ -x "$runner" ] || continue
  echo "== $runner"
  "$runner" build || echo "(benchmark $runner failed; benchmarks never gate CI)"
done
