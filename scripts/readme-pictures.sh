#!/usr/bin/env bash
# Makes the pictures at the top of README.md from the current programs:
# docs/screenshot.png, the last frame of `firedemo-capture --frames 300 --png`,
# and docs/demo.gif, `--frames 72 --gif` (one turn of the ball at the demo's
# own speed), docs/looks.png, a part of that frame as a 1600x1200 window
# shows it in the crisp look and in the crt look, side by side, and the clip
# docs/demo.mp4 the README links, `--frames 72 --video`.
# `readme-pictures.sh OUTDIR` writes them into OUTDIR instead.
# FIREDEMO_CAPTURE names a capture tool already built (with its data files
# and firedemo-looks beside it); without it the script builds them into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/docs}"
capture="${FIREDEMO_CAPTURE:-}"
if [ -z "$capture" ]; then
  "$root/scripts/build.sh" firedemo-capture firedemo-data firedemo-looks
  capture="$root/build/firedemo-capture"
fi
data="$(dirname "$capture")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
"$capture" --data "$data" --frames 300 --png "$work/frames"
cp "$work/frames/frame-00300.png" "$out/screenshot.png"
"$data/firedemo-looks" "$work/frames/frame-00300.png" "$out/looks.png"
"$capture" --data "$data" --frames 72 --gif "$out/demo.gif"
"$capture" --data "$data" --frames 72 --video "$out/demo.mp4"
