#!/usr/bin/env bash
# Installs what the web page needs to build and test on Debian or Ubuntu.
# Node and npm count as there when their commands are, whichever package
# brought them. The page's tests need Node.js 20 or later (Playwright and
# node --test's options); where the system's is older (Debian 12 has 18),
# Node.js 20 comes from the npm registry's node package into /usr/local,
# ahead of the system's on the PATH.
set -euo pipefail
node_version=20.20.2
# The page's converters are built from Debian's sources of the
# libimagequant, zlib, assimp and meshoptimizer installed here
# (scripts/web-sources.sh: apt-get source unpacks with dpkg-dev), with the
# system's stb and utf8cpp headers.
packages=(emscripten chromium libimagequant0 zlib1g libassimp5 libmeshoptimizer2d libstb-dev libutfcpp-dev dpkg-dev)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$(dirname "${BASH_SOURCE[0]}")/apt-install.sh" "${packages[@]}"

node_major() { node -p 'process.versions.node.split(".")[0]'; }
[ "$(node_major)" -ge 20 ] && exit 0

echo "firedemo: installing Node.js $node_version from the npm registry into /usr/local" \
  "(the page's tests need 20 or later; this system's is $(node --version))" >&2
"$(dirname "${BASH_SOURCE[0]}")/as-root.sh" "Node.js 20 or later" npm install --global --prefix /usr/local --no-audit --no-fund --loglevel=error "node@$node_version" >/dev/null
hash -r
if [ "$(node_major)" -lt 20 ]; then
  echo "firedemo: Node.js $node_version is in /usr/local/bin, but $(command -v node) comes first on the PATH:" \
    "put /usr/local/bin before it" >&2
  exit 1
fi
