#!/usr/bin/env bash
# Installs what building and running Paydesk3 needs on Debian 12, then
# configures and builds. Sourced by start.sh and test.sh.
set -euo pipefail

PAYDESK_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg-dev libgtest-dev libbenchmark-dev libsodium-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  xvfb xauth poppler-utils
)

paydesk_install_packages() {
  local missing=()
  local p
  for p in "${PAYDESK_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return
  fi
  echo "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# paydesk_build BUILD_DIR [cmake options...]
paydesk_build() {
  local dir=$1
  shift
  cmake -S "$PAYDESK_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel 2
}

PAYDESK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
