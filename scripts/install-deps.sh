#!/usr/bin/env bash
# Installs every Debian 12 package needed to build and test the system.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlcipher-dev sqlcipher
  libpugixml-dev
  libasio-dev
  libssl-dev
  libsodium-dev
  libavcodec-dev libavutil-dev libswscale-dev libavformat-dev
  libgsm1-dev
  nasm dpkg-dev xz-utils
  ffmpeg
  libsdl2-dev
  libturbojpeg0-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev googletest
  libglib2.0-dev
  libbenchmark-dev
  clang-14 libclang-rt-14-dev lld
  xvfb xauth
  fonts-liberation
  python3-aiosmtpd python3-pyftpdlib
  mdbtools
  tzdata
  fonts-wqy-microhei
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq || { echo "install-deps: apt-get update failed" >&2; exit 1; }
if ! "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: could not install one of: ${missing[*]}" >&2
  for p in "${missing[@]}"; do
    apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: (none)' && echo "install-deps: package '$p' is not available" >&2
    apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate' || echo "install-deps: package '$p' is unknown" >&2
  done
  exit 1
fi
