#!/usr/bin/env bash
# Builds firedemo with its benchmarks (Release) and measures every figure
# against its goal: the frame's routines, headless capture (native, and the
# WebAssembly build under Node when Emscripten is installed), the window
# under Xvfb, the capture tool's videos and the page's Save video. Writes
# bench/RESULTS.md. Needs what scripts/setup.sh installs (and
# scripts/setup-web.sh for the WebAssembly figures). JOBS sets the build
# jobs.
# Usage: bench/run.sh [build folder, default build-bench]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-bench}")"
jobs="${JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DFIREDEMO_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target firedemo firedemo-capture firedemo-bench firedemo-data >/dev/null
web=()
if command -v emcmake >/dev/null; then
  # As scripts/web.sh configures it: Node runs the data generator.
  emcmake cmake -S "$root" -B "$build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
    -DFIREDEMO_WEB=ON -DFIREDEMO_WINDOW=OFF -DFIREDEMO_TESTS=OFF >/dev/null
  (cd "$root/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  cmake --build "$build-web" -j"$jobs" --target firedemo-capture-node firedemo-page >/dev/null
  web=(--web-build "$build-web")
fi
python3 "$root/bench/measure.py" --root "$root" --build "$build" --out "$root/bench/RESULTS.md" "${web[@]}" \
  --command "bench/run.sh${1:+ $1}"
