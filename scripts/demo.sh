#!/usr/bin/env bash
# The demo (`make demo`, which builds first): packs the demo content, publishes two content
# versions to a local update server, serves it on 127.0.0.1 and runs the headless player on it.
#
# Content version 1.0.0 (demo/content) ships in the package; version 1.0.1 (demo/content with
# demo/update laid over it) is what the server offers, together with the game "game_keno".
# The sound the run plays (the lobby's music, the clicks) is written to build/demo/demo.wav.
# The first run starts from an empty writable directory: first-start copy, update check,
# download, scripts, game download, quit. Later runs keep the installed content, so the client
# finds itself current. DEMO_FRESH=1 starts over.
#
# Settings (environment): BUILD (build folder, default build), OUT (work folder, default
# build/demo), DEMO_FRESH (1: empty the writable directory first), DEMO_SECONDS (the player's
# time limit, default 60), DEMO_SCREEN (the screen WxH, default the player's 1080x1920),
# PYTHON (default python3).
#
# Exit code: the player's (0 when the scripts quit the app), or 1 when a step before it failed.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
OUT=${OUT:-build/demo}
PYTHON=${PYTHON:-python3}
DEMO_SECONDS=${DEMO_SECONDS:-60}
PACK="$BUILD/apps/pack/tovela-pack"
PLAYER="$BUILD/apps/player/tovela-player"
PLATFORM=Android

say() { printf 'demo: %s\n' "$*"; }
die() { printf 'demo: error: %s\n' "$*" >&2; exit 1; }

for tool in "$PACK" "$PLAYER"; do
    [[ -x "$tool" ]] || die "$tool is missing: run \`make demo\` (it builds first) or set BUILD"
done
command -v "$PYTHON" >/dev/null || die "$PYTHON is not installed"

mkdir -p "$OUT"

# --- the port ------------------------------------------------------------------------------
# The installed configuration names the server's address, so a later run keeps the port of
# the first one when it is still free; a new port means the installed content points elsewhere
# and the run starts over.
port_is_free() {
    "$PYTHON" - "$1" <<'EOF'
import socket, sys
s = socket.socket()
# As the server binds: connections of the last run still closing do not make the port busy.
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)
EOF
}
free_port() {
    "$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

PORT=""
if [[ -f "$OUT/port" ]]; then
    PORT=$(cat "$OUT/port")
    if ! [[ "$PORT" =~ ^[0-9]+$ ]] || ! port_is_free "$PORT"; then
        say "port ${PORT:-?} of the last run is taken: starting over on a new port"
        PORT=""
        DEMO_FRESH=1
    fi
fi
[[ -n "$PORT" ]] || PORT=$(free_port)
echo "$PORT" > "$OUT/port"
URL="http://127.0.0.1:$PORT"

# --- pack and publish ----------------------------------------------------------------------
say "packing content 1.0.0 (shipped) and 1.0.1 (on the server) for $URL"
rm -rf "$OUT/src" "$OUT/package" "$OUT/package-1.0.1" "$OUT/server"
mkdir -p "$OUT/src"
"$PYTHON" - demo/content/config.json "$OUT/src/config.json" "$URL" <<'EOF'
import json, sys
source, target, url = sys.argv[1:]
with open(source, encoding="utf-8") as f:
    config = json.load(f)
config["updateUrl"] = url
with open(target, "w", encoding="utf-8") as f:
    json.dump(config, f, indent=2, ensure_ascii=False)
EOF
cp -R demo/content "$OUT/src/1.0.1"
cp -R demo/update/. "$OUT/src/1.0.1/"

# One worker is plenty for content this small, and sidesteps an occasional archive-creation
# failure of the parallel build ("Read-only archive").
"$PACK" -j 1 build demo/content "$OUT/package" --version 1.0.0 --config "$OUT/src/config.json"
"$PACK" -j 1 build "$OUT/src/1.0.1" "$OUT/package-1.0.1" --version 1.0.1 --config "$OUT/src/config.json"
"$PACK" publish "$OUT/package" "$OUT/server" --platform "$PLATFORM"
"$PACK" publish "$OUT/package-1.0.1" "$OUT/server" --platform "$PLATFORM"

# --- serve ---------------------------------------------------------------------------------
SERVER_PID=""
stop_server() {
    if [[ -n "$SERVER_PID" ]]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
        SERVER_PID=""
    fi
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT
trap 'stop_server; exit 143' TERM

"$PYTHON" -m http.server "$PORT" --bind 127.0.0.1 --directory "$OUT/server" > "$OUT/server.log" 2>&1 &
SERVER_PID=$!
# Ready when it answers the version list (at most 10 s).
if ! "$PYTHON" - "$URL/version/$PLATFORM/version.txt" "$SERVER_PID" <<'EOF'
import os, sys, time, urllib.request
url, pid = sys.argv[1], int(sys.argv[2])
deadline = time.monotonic() + 10
while time.monotonic() < deadline:
    try:
        with urllib.request.urlopen(url, timeout=1) as r:
            if r.status == 200:
                sys.exit(0)
    except OSError:
        pass
    try:
        os.kill(pid, 0)
    except OSError:
        sys.exit(1)
    time.sleep(0.1)
sys.exit(1)
EOF
then
    cat "$OUT/server.log" >&2 || true
    die "the update server did not start on $URL"
fi
say "update server: $URL serving $OUT/server (log: $OUT/server.log)"

# --- play ----------------------------------------------------------------------------------
DATA="$OUT/data"
# What a phone would have played, mixed into a WAV file to listen to afterwards.
SOUND="$OUT/demo.wav"
SHOTS="$OUT/shots"
rm -rf "$SHOTS" "$DATA/shots"
mkdir -p "$SHOTS"
ARGS=(--package-dir "$OUT/package" --data-dir "$DATA" --platform "$PLATFORM" --seconds "$DEMO_SECONDS"
      --audio-out "$SOUND" --screenshot-at "download:$SHOTS/loading.png")
if [[ -n "${DEMO_SCREEN:-}" ]]; then ARGS+=(--screen "$DEMO_SCREEN"); fi
if [[ "${DEMO_FRESH:-0}" == 1 || ! -d "$DATA" ]]; then
    say "fresh start: empty writable directory $DATA"
    ARGS+=(--fresh)
else
    say "keeping the installed content in $DATA (DEMO_FRESH=1 starts over)"
fi
say "running: $PLAYER ${ARGS[*]}"
set +e
"$PLAYER" "${ARGS[@]}"
STATUS=$?
set -e
if [[ -d "$DATA/shots" ]]; then
    cp "$DATA/shots/"*.png "$SHOTS/" 2>/dev/null || true
fi
shopt -s nullglob
PICTURES=("$SHOTS"/*.png)
shopt -u nullglob
if (( ${#PICTURES[@]} > 0 )); then
    say "pictures of the run:"
    for picture in "${PICTURES[@]}"; do
        printf '  %s\n' "$picture"
    done
fi
if [[ -s "$SOUND" ]]; then
    say "the sound of the run (lobby music and clicks) is in $SOUND"
fi
if [[ $STATUS -eq 0 ]]; then
    say "the player ended cleanly"
else
    say "the player ended with exit code $STATUS"
fi
exit $STATUS
