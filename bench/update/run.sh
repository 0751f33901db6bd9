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

. "$ROOT/bench/lib/nginx.sh"
nginx_bench bench_update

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

nginx_start "$WORK" "$PORT" "$WORK/www" "$BASE/version/Android/version.txt"

BIN="$BUILD/bench/update/bench_update"
"$BIN" update "$BASE" "$WORK/urls.txt" "$WORK/update"
"$BIN" manifest "$WORK/manifest"
"$BIN" copy "$WORK/package" "$WORK/copy"
