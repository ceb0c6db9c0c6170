#!/usr/bin/env bash
# Sets up a Debian 12 machine if needed, builds Paydesk3 with warnings as
# errors and runs the whole test suite; ends with CTest's summary.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"

paydesk_install_packages

# The plain libraries once more under AddressSanitizer and UBSan.
paydesk_build "$PAYDESK_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DPAYDESK_WERROR=ON \
  -DPAYDESK_SANITIZE=ON
(cd "$PAYDESK_ROOT/build-sanitize" && ctest --output-on-failure --parallel 2 --timeout 300)

paydesk_build "$PAYDESK_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAYDESK_WERROR=ON
cd "$PAYDESK_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel 2 --timeout 300
