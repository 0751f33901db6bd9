#!/usr/bin/env bash
# Usage: bench/download/run.sh BUILD_DIR
# Serves 2,000 files of 4 KB and 20 files of 5 MB with nginx on a loopback port (its own
# configuration, in a temporary folder), fetches them through the web request layer and with
# curl --parallel, prints both, and stops nginx again.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac

. "$ROOT/bench/lib/nginx.sh"
nginx_bench bench_download

python3 - "$WORK/www" "http://127.0.0.1:$PORT" "$WORK/urls.txt" <<'PY'
import os, sys
www, base, listing = sys.argv[1:4]
os.makedirs(www, exist_ok=True)
urls = []
for i in range(2000):
    name = "small-%04d.bin" % i
    with open(os.path.join(www, name), "wb") as f:
        f.write(os.urandom(4096))
    urls.append(base + "/" + name)
for i in range(20):
    name = "large-%02d.bin" % i
    with open(os.path.join(www, name), "wb") as f:
        f.write(os.urandom(5 * 1024 * 1024))
    urls.append(base + "/" + name)
with open(listing, "w") as f:
    f.write("\n".join(urls) + "\n")
PY
chmod -R a+rX "$WORK/www"

nginx_start "$WORK" "$PORT" "$WORK/www" "http://127.0.0.1:$PORT/small-0000.bin"

"$BUILD/bench/download/bench_download" "$WORK/urls.txt" "$WORK/out"
# BENCH_SPLIT=1 also measures the small and the large files on their own.
if [ -n "${BENCH_SPLIT:-}" ]; then
  grep small "$WORK/urls.txt" >"$WORK/small.txt"
  grep large "$WORK/urls.txt" >"$WORK/large.txt"
  "$BUILD/bench/download/bench_download" "$WORK/small.txt" "$WORK/out"
  "$BUILD/bench/download/bench_download" "$WORK/large.txt" "$WORK/out"
fi
