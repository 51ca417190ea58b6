#!/usr/bin/env bash
# Installs what firedemo needs to build and test on Debian or Ubuntu.
set -euo pipefail
"$(dirname "${BASH_SOURCE[0]}")/apt-install.sh" \
  cmake g++ make pkg-config \
  libsdl2-dev libx11-dev libpng-dev libgif-dev \
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg \
  libstb-dev libimagequant-dev libassimp-dev libmeshoptimizer-dev assimp-testmodels \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb libgl1-mesa-dri xdotool imagemagick fonts-urw-base35 python3 x11-utils openbox \
  sway wtype grim \
  desktop-file-utils man-db groff-base dpkg-dev file lintian \
  clang clang-format libclang-rt-14-dev valgrind
