#!/usr/bin/env bash
# Fetches the sources the page's converters are built from with Emscripten:
# Debian's source packages of libimagequant and zlib (pictures), assimp and
# meshoptimizer (models), the very versions the native firedemo-convert
# links, into DIR (a build folder's sources/). They are kept there: a
# second run fetches nothing.
#
# apt gets them through an apt configuration of its own under DIR, whose
# deb-src entries are the system's deb entries; the system's apt
# configuration, lists and cache are left as they were.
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

apt="$dir/apt"
rm -rf "$apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
# The system's deb entries as deb-src, in either of apt's two formats.
shopt -s nullglob
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt/sources.list.d/system.list"
done
for list in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt/sources.list.d/$(basename "$list")"
done
cat >"$apt/apt.conf" <<EOF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt/sources.list.d";
Dir::State::lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::archives "$apt/cache/archives";
EOF
export APT_CONFIG="$apt/apt.conf"
echo "web-sources.sh: fetching the sources of ${wanted[*]} from Debian"
apt-get -q update >"$apt/update.log" 2>&1 || {
  cat "$apt/update.log" >&2
  echo "web-sources.sh: apt-get update failed (is the network there?)" >&2
  exit 1
}
cd "$dir"
# The version installed, or, once Debian serves it no more (a point release
# replaced it), the newest it serves of the same upstream version.
fetch() {
  local source="$1" version="$2" same
  (cd "$dir/$source.fetch" && apt-get -q source "$source=$version" >"$apt/$source.log" 2>&1) && return
  same="$(apt-cache showsrc "$source" | sed -n 's/^Version: //p' | grep -F -- "${version%-*}-" | sort -V | tail -1)"
  if [ -n "$same" ] && [ "$same" != "$version" ]; then
    echo "web-sources.sh: $source $version is no longer served; fetching $same, the same upstream version" >&2
    (cd "$dir/$source.fetch" && apt-get -q source "$source=$same" >"$apt/$source.log" 2>&1) && return
  fi
  cat "$apt/$source.log" >&2
  echo "web-sources.sh: apt-get source $source=$version failed" >&2
  return 1
}
for want in "${wanted[@]}"; do
  source="${want%%=*}"
  rm -rf "$dir/$source"
  mkdir "$dir/$source.fetch"
  fetch "$source" "${want#*=}" || {
    rm -rf "$dir/$source.fetch"
    exit 1
  }
  # The unpacked folder, under one name whatever the version.
  unpacked=("$dir/$source.fetch"/*/)
  mv "${unpacked[0]}" "$dir/$source"
  rm -rf "$dir/$source.fetch"
  echo "${want#*=}" >"$dir/$source.done"
done
rm -rf "$apt"
