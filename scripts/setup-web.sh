#!/usr/bin/env bash
# Installs what the web page needs to build and test on Debian or Ubuntu.
# Node and npm count as there when their commands are, whichever package
# brought them.
set -euo pipefail
packages=(emscripten chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
"$(dirname "${BASH_SOURCE[0]}")/apt-install.sh" "${packages[@]}"
