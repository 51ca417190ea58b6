#!/usr/bin/env bash
# Sets up, builds and runs every test: the suites through CTest (the window
# test starts its own Xvfb), then the web page's tests in headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/setup-web.sh"
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j"${JOBS:-$(nproc)}"
"$root/scripts/web-test.sh"
