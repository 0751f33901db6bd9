#!/usr/bin/env bash
# Usage: bench/update/run.sh BUILD_DIR
# Publishes a content version of 2,000 small and 20 large files (about 100 MB) in the update
# server's layout, serves it with nginx on a loopback port (its own configuration, in a
# temporary folder), and measures a launch-time update of it beside curl --parallel; then the
# read, diff and write of a 200,000-record manifest beside cat, and the first-start copy of a
# package of 2,000 files beside cp -r. Stops nginx again. Figures only: nothing here fails CI.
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

if ! cmake --build "$BUILD" --target bench_update -j"$(nproc)" >"${TMPDIR:-/tmp}/bench_update_build.log" 2>&1; then
  cat "${TMPDIR:-/tmp}/bench_update_build.log" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/tovela-bench-update-XXXXXX")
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
BASE="http://127.0.0.1:$PORT"
python3 - "$WORK" "$BASE" <<'PY'
import hashlib, json, os, sys
work, base = sys.argv[1:3]
def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
# The server: version/Android/2.0.0/... with its manifest, and the channel list.
folder = os.path.join(work, "www", "version", "Android")
records, urls = [], []
files = [("small/s%04d.bin" % i, 4096) for i in range(2000)] + [("large/l%02d.bin" % i, 5 * 1024 * 1024) for i in range(20)]
for path, size in files:
    data = os.urandom(size)
    write(os.path.join(folder, "2.0.0", path), data)
    records.append("%s,%s,%d,2.0.0" % (path, hashlib.md5(data).hexdigest(), size))
    urls.append("%s/version/Android/2.0.0/%s" % (base, path))
write(os.path.join(folder, "2.0.0", "versions.csv"), ("\ufeff2.0.0\n" + "\n".join(records) + "\n").encode())
write(os.path.join(folder, "version.txt"), json.dumps([{"channel": 1, "version": "2.0.0"}]).encode())
with open(os.path.join(work, "urls.txt"), "w") as f:
    f.write("\n".join(urls) + "\n")
# A package of 2,000 shipped files for the first-start copy.
package = os.path.join(work, "package")
shipped, infos = [], []
for i in range(2000):
    path = "lobby/p%02d/f%04d.bin" % (i % 40, i)
    data = os.urandom(2048 + (i % 13) * 512)
    write(os.path.join(package, path), data)
    shipped.append("%s,%s,%d,1.0.0" % (path, hashlib.md5(data).hexdigest(), len(data)))
    infos.append({"path": os.path.dirname(path), "pathName": path})
infos.append({"path": "", "pathName": "versions.csv"})
write(os.path.join(package, "versions.csv"), ("\ufeff1.0.0\n" + "\n".join(shipped) + "\n").encode())
write(os.path.join(package, "FileInfos.txt"), json.dumps(infos).encode())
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
  curl -s -o /dev/null "$BASE/version/Android/version.txt" && break
  sleep 0.1
done

BIN="$BUILD/bench/update/bench_update"
"$BIN" update "$BASE" "$WORK/urls.txt" "$WORK/update"
"$BIN" manifest "$WORK/manifest"
"$BIN" copy "$WORK/package" "$WORK/copy"
