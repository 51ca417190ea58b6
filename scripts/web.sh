#!/usr/bin/env bash
# Sets up and builds the web page into build-web/page; `web.sh serve [PORT]`
# then serves it on http://localhost:PORT/ (default 8080), and
# `web.sh serve --all [PORT]` on every interface (for a phone on this network).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-web.sh"
# The emulator that runs the data generator under Node: emcmake's default
# passes Node a flag that Node 20 refuses.
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
  -DFIREDEMO_WEB=ON -DFIREDEMO_WINDOW=OFF -DFIREDEMO_TESTS=OFF >/dev/null
cmake --build "$root/build-web" -j"${JOBS:-$(nproc)}"
if [ "${1:-}" = serve ]; then
  shift
  all=()
  if [ "${1:-}" = --all ]; then all=(--all); shift; fi
  exec node "$root/web/serve.mjs" "${all[@]}" "$root/build-web/page" "${1:-8080}"
fi
