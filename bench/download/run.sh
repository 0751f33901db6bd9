#!/usr/bin/env bash
# Usage: bench/download/run.sh BUILD_DIR
# Serves 2,000 files of 4 KB and 20 files of 5 MB with nginx on a loopback port (its own
# configuration, in a temporary folder), fetches them through the web request layer and with
# curl --parallel, prints both, and stops nginx again.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac

NGINX=$(command -v nginx || true)
[ -n "$NGINX" ] || [ ! -x /usr/sbin/nginx ] || NGINX=/usr/sbin/nginx
if [ -z "$NGINX" ] || ! command -v curl >/dev/null; then
  "$ROOT/scripts/bootstrap.sh"
  NGINX=$(command -v nginx || echo /usr/sbin/nginx)
fi

if ! cmake --build "$BUILD" --target bench_download -j"$(nproc)" >"${TMPDIR:-/tmp}/bench_download_build.log" 2>&1; then
  cat "${TMPDIR:-/tmp}/bench_download_build.log" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tovela-bench-download-XXXXXX")
NGINX_PID=""
cleanup() {
  if [ -n "$NGINX_PID" ]; then
    kill -QUIT "$NGINX_PID" 2>/dev/null || true
    wait "$NGINX_PID" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
chmod 755 "$WORK"  # nginx workers may run as another user

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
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

mkdir -p "$WORK/nginx/logs" "$WORK/nginx/tmp"
cat > "$WORK/nginx/nginx.conf" <<CONF
worker_processes 2;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  client_body_temp_path $WORK/nginx/tmp/body;
  proxy_temp_path $WORK/nginx/tmp/proxy;
  fastcgi_temp_path $WORK/nginx/tmp/fastcgi;
  uwsgi_temp_path $WORK/nginx/tmp/uwsgi;
  scgi_temp_path $WORK/nginx/tmp/scgi;
  server {
    listen 127.0.0.1:$PORT;
    root $WORK/www;
  }
}
CONF
"$NGINX" -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -g 'daemon off;' 2>"$WORK/nginx/logs/stderr.log" &
NGINX_PID=$!
for _ in $(seq 1 100); do
  curl -s -o /dev/null "http://127.0.0.1:$PORT/small-0000.bin" && break
  sleep 0.1
done

"$BUILD/bench/download/bench_download" "$WORK/urls.txt" "$WORK/out"
# BENCH_SPLIT=1 also measures the small and the large files on their own.
if [ -n "${BENCH_SPLIT:-}" ]; then
  grep small "$WORK/urls.txt" >"$WORK/small.txt"
  grep large "$WORK/urls.txt" >"$WORK/large.txt"
  "$BUILD/bench/download/bench_download" "$WORK/small.txt" "$WORK/out"
  "$BUILD/bench/download/bench_download" "$WORK/large.txt" "$WORK/out"
fi
