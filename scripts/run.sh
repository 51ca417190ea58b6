#!/usr/bin/env bash
# Sets up, builds what running needs (the window program and its data, not
# the tests) and runs the demo in a window; arguments go to firedemo
# (`bash scripts/run.sh --integer`). JOBS=N builds with N jobs at once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" firedemo firedemo-data
exec "$root/build/firedemo" "$@"
