#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent: it asks apt only
# for what is missing, so a second run costs a dpkg query and nothing else.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  liblua5.3-dev libcurl4-openssl-dev libssl-dev rapidjson-dev libzip-dev libstb-dev
  libboost-dev libprotobuf-dev protobuf-compiler libsqlite3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  python3 python3-websockets lua5.3 lua-cjson lua-socket nginx curl zip unzip
  libsndfile1-dev libsamplerate0-dev
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core libpixman-1-dev libpng-dev libspng-dev zlib1g-dev
  libsdl2-dev xvfb libx11-dev sqlite3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
