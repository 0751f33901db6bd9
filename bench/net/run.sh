#!/usr/bin/env bash
# Receive throughput of the TCP and WebSocket transports beside a bare reader of the same stream.
# $1: the build directory (default: build). Optional $2 $3: TCP frame count, WebSocket message count.
set -euo pipefail
BUILD=${1:-build}
cmake --build "$BUILD" --target bench_net >/dev/null
"$BUILD/bench/net/bench_net" "${2:-10000000}" "${3:-2000000}"
