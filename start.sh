#!/usr/bin/env bash
# Sets up a Debian 12 machine if needed, builds Paydesk3 and starts it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"

paydesk_install_packages
paydesk_build "$PAYDESK_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYDESK_WERROR=OFF

exe="$PAYDESK_ROOT/build/bin/paydesk3"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Paydesk3 on a virtual display (xvfb-run)."
  exec xvfb-run -a "$exe"
fi
exec "$exe"
