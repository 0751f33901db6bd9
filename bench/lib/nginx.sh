# Shared by the benchmark runners that serve files with nginx on loopback. Source it, then:
#   nginx_find                     sets NGINX (installs the packages first when nginx or curl is missing)
#   nginx_start WORK PORT ROOT URL starts nginx with its own configuration under WORK/nginx,
#                                  serving ROOT on 127.0.0.1:PORT, and waits until URL answers
#   nginx_stop                     stops it (call it from the runner's exit trap)
#   nginx_bench TARGET             a runner's setup: nginx_find, builds TARGET in BUILD (its log
#                                  shown on failure), makes WORK (nginx stopped and WORK removed
#                                  at exit, readable to the workers) and sets a free loopback PORT
NGINX=""
NGINX_PID=""

nginx_find() {
  NGINX=$(command -v nginx || true)
  [ -n "$NGINX" ] || [ ! -x /usr/sbin/nginx ] || NGINX=/usr/sbin/nginx
  if [ -z "$NGINX" ] || ! command -v curl >/dev/null; then
    "$ROOT/scripts/bootstrap.sh"
    NGINX=$(command -v nginx || echo /usr/sbin/nginx)
  fi
}

nginx_start() {
  local work=$1 port=$2 root=$3 url=$4
  mkdir -p "$work/nginx/logs" "$work/nginx/tmp"
  cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000;
  client_body_temp_path $work/nginx/tmp/body;
  proxy_temp_path $work/nginx/tmp/proxy;
  fastcgi_temp_path $work/nginx/tmp/fastcgi;
  uwsgi_temp_path $work/nginx/tmp/uwsgi;
  scgi_temp_path $work/nginx/tmp/scgi;
  server {
    listen 127.0.0.1:$port;
    root $root;
  }
}
CONF
  "$NGINX" -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' 2>"$work/nginx/logs/stderr.log" &
  NGINX_PID=$!
  for _ in $(seq 1 100); do
    curl -s -o /dev/null "$url" && break
    sleep 0.1
  done
}

nginx_stop() {
  if [ -n "$NGINX_PID" ]; then
    kill -QUIT "$NGINX_PID" 2>/dev/null || true
    wait "$NGINX_PID" 2>/dev/null || true
  fi
  NGINX_PID=""
}

nginx_bench() {
  local target=$1
  local log="${TMPDIR:-/tmp}/${target}_build.log"
  nginx_find
  if ! cmake --build "$BUILD" --target "$target" -j"$(nproc)" >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/tovela-${target//_/-}-XXXXXX")
  trap nginx_bench_cleanup EXIT
  chmod 755 "$WORK"  # nginx workers may run as another user
  PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}

nginx_bench_cleanup() {
  nginx_stop
  rm -rf "$WORK"
}
