#!/usr/bin/env bash
# Fetches the sources the page's converters are built from with Emscripten:
# Debian's source packages of libimagequant and zlib (pictures), assimp and
# meshoptimizer (models), the very versions the native firedemo-convert
# links, into DIR (a build folder's sources/). They are kept there: a
# second run fetches nothing.
#
# apt gets them through an apt configuration of its own under DIR
# (scripts/apt-source.sh).
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: bash scripts/web-sources.sh DIR" >&2
  exit 2
fi
dir="$1"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

# source package, binary package whose version the command links
packages=("libimagequant libimagequant0" "zlib zlib1g" "assimp libassimp5" "meshoptimizer libmeshoptimizer2d")
wanted=()
for entry in "${packages[@]}"; do
  read -r source binary <<<"$entry"
  version="$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)"
  if [ -z "$version" ]; then
    echo "web-sources.sh: $binary is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  fi
  [ -f "$dir/$source.done" ] && [ "$(cat "$dir/$source.done")" = "$version" ] && continue
  wanted+=("$source=$version")
done
[ ${#wanted[@]} -eq 0 ] && exit 0

# shellcheck source-path=SCRIPTDIR source=apt-source.sh
source "$(dirname "${BASH_SOURCE[0]}")/apt-source.sh"
apt_source_setup "$dir/apt"
echo "web-sources.sh: fetching the sources of ${wanted[*]} from Debian"
for want in "${wanted[@]}"; do
  source="${want%%=*}"
  version="$(apt_source_version "$source" "${want#*=}")"
  # Under one name whatever the version.
  apt_source_unpack "$source" "$version" "$dir/$source"
  echo "${want#*=}" >"$dir/$source.done"
done
rm -rf "$dir/apt"
