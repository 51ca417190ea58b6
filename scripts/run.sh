#!/usr/bin/env bash
# Sets up, builds and runs the demo in a window, in the folder with its data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build"
exec ./firedemo
