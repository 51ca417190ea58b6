#!/usr/bin/env bash
# Builds firedemo with its benchmarks (Release) and measures every figure
# against its goal: the frame's routines, headless capture, and the window
# under Xvfb. Writes bench/RESULTS.md. Needs what scripts/setup.sh installs.
# Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-bench}")"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFIREDEMO_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target firedemo firedemo-capture firedemo-bench firedemo-data >/dev/null
python3 "$root/bench/measure.py" --root "$root" --build "$build" --out "$root/bench/RESULTS.md" \
  --command "bench/run.sh${1:+ $1}"
