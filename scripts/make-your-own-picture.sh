#!/usr/bin/env bash
# Makes docs/make-your-own.png, the README's before/after picture: loop frame
# 18 of the demo with its own files, and with files made by firedemo-convert
# from ImageMagick's wizard, a caption set in DejaVu Sans and assimp's Wuson
# model in a rose-coloured chrome. `make-your-own-picture.sh OUTDIR` writes it
# into OUTDIR instead. Needs a build in build/ (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/docs}"
build="$root/build"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$build/ball.mdl" "$build/chrome.uta" "$build/mural.uta" "$build/text.uta" .
convert logo: -transparent white logo.png
convert rose: rose.jpg
convert -background none -fill '#ffe066' -stroke black -strokewidth 1 -font DejaVu-Sans-Bold -pointsize 16 \
  label:'MY OWN DEMO' caption.png
"$build/firedemo-capture" --data . --frames 18 --png before >/dev/null
"$build/firedemo-convert" picture --as mural --max 300x110 logo.png
"$build/firedemo-convert" picture --as text --no-squeeze --at 146,124 caption.png
"$build/firedemo-convert" picture --as chrome --dither rose.jpg
"$build/firedemo-convert" model /usr/share/assimp/models/OBJ/WusonOBJ.obj --size 80 --preview after.png
mkdir -p "$out"
convert \( before/frame-00018.png -scale '640x480!' \) \( after.png -scale '640x480!' \) \
  -bordercolor '#0d0c10' -border 4 +append "$out/make-your-own.png"
