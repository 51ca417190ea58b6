#!/usr/bin/env bash
# Sets up and builds the web page into build-web/page; `web.sh serve [PORT]`
# then serves it on http://localhost:PORT/ (default 8080), and
# `web.sh serve --all [PORT]` on every interface (for a phone on this network).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
usage() {
  echo "usage: bash scripts/web.sh [serve [--all] [PORT]]   ($1)" >&2
  exit 2
}
# The arguments are checked before the build, which takes a while.
serve=0
all=()
port=8080
if [ $# -gt 0 ]; then
  [ "$1" = serve ] || usage "unknown argument: $1"
  serve=1
  shift
  if [ "${1:-}" = --all ]; then all=(--all); shift; fi
  if [ $# -gt 0 ]; then port="$1"; shift; fi
  [ $# -eq 0 ] || usage "unexpected argument: $1"
  [[ "$port" =~ ^[0-9]{1,5}$ ]] && [ "$port" -le 65535 ] || usage "not a port: $port"
fi
"$root/scripts/setup-web.sh"
# The page's npm packages (the video export's muxers), as the lock file pins them.
(cd "$root/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
# The emulator that runs the data generator under Node: emcmake's default
# passes Node a flag that Node 20 refuses.
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
  -DFIREDEMO_WEB=ON -DFIREDEMO_WINDOW=OFF -DFIREDEMO_TESTS=OFF >/dev/null
cmake --build "$root/build-web" -j"${JOBS:-$(nproc)}"
if [ "$serve" = 1 ]; then
  exec node "$root/web/serve.mjs" "${all[@]}" "$root/build-web/page" "$port"
fi
