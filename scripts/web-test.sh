#!/usr/bin/env bash
# Sets up and builds the web page and a native capture tool, then runs the
# page's tests: the web build's frames against the native ones under Node,
# and the page itself in headless Chromium (served on a free local port).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/web.sh"

# The native reference: the capture tool, the converter and the data files.
cmake -S "$root" -B "$root/build-web-native" -DCMAKE_BUILD_TYPE=Release \
  -DFIREDEMO_WINDOW=OFF -DFIREDEMO_TESTS=OFF >/dev/null
cmake --build "$root/build-web-native" -j"${JOBS:-$(nproc)}" --target firedemo-capture firedemo-convert firedemo-data

# Playwright drives the Chromium that setup-web.sh installed; it downloads no browser.
(cd "$root/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

export FIREDEMO_WEB_BUILD="$root/build-web" FIREDEMO_NATIVE_BUILD="$root/build-web-native"
cd "$root/web"
# One file at a time, so the frame-rate test has the machine to itself.
node --test --test-concurrency=1 tests/
