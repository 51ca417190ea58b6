#!/usr/bin/env bash
# Configures and builds firedemo into build/ (after scripts/setup.sh): every
# target, or only the targets named (`build.sh firedemo firedemo-data`).
# JOBS=N builds with N jobs at once (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "build.sh: JOBS=$jobs is not a whole number of at least 1" >&2
  exit 2
fi
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$jobs" ${1:+--target "$@"}
