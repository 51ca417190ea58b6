#!/usr/bin/env bash
# The Windows build's tests under Wine and Xvfb (tests/windows): builds it
# with scripts/windows.sh and the native capture tool to hold it against,
# then runs the zip's programs from an awkwardly named folder, the window,
# and the installer. The window's screenshot is kept as
# build-windows/window-test.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/apt-install.sh" wine wine64 xvfb xdotool imagemagick python3
bash "$root/scripts/windows.sh"
bash "$root/scripts/build.sh" firedemo-capture firedemo-data >/dev/null
out="$root/build-windows"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
python3 "$root/tests/windows/windows_test.py" --zip "$out/firedemo-$version-windows-x64.zip" \
  --setup "$out/firedemo-$version-windows-x64-setup.exe" --wine-prefix "$out/wine" \
  --capture "$root/build/firedemo-capture" --data "$root/build" --screenshot "$out/window-test.png"
