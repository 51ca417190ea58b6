# shellcheck shell=bash
# Debian source packages through an apt configuration of its own, for the
# build scripts that build Debian's own sources (scripts/windows.sh,
# scripts/web-sources.sh). Its deb-src entries are the system's deb entries;
# the system's apt configuration, lists and cache are left as they were.
# Sourced, not run:
#   source scripts/apt-source.sh
#   apt_source_setup DIR                      apt's files under DIR, made afresh
#   version=$(apt_source_version SOURCE INSTALLED)
#   apt_source_unpack SOURCE VERSION DEST     the unpacked package becomes DEST
# Messages start with the sourcing script's name.

apt_source_dir=""

apt_source_setup() {
  apt_source_dir="$1"
  rm -rf "$apt_source_dir"
  mkdir -p "$apt_source_dir"/{sources.list.d,lists/partial,cache/archives/partial,state}
  # The system's deb entries as deb-src, in either of apt's two formats.
  local list
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >>"$apt_source_dir/sources.list.d/system.list"
  done
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt_source_dir/sources.list.d/$(basename "$list")"
  done
  cat >"$apt_source_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt_source_dir/sources.list.d";
Dir::State "$apt_source_dir/state";
Dir::State::lists "$apt_source_dir/lists";
Dir::Cache "$apt_source_dir/cache";
Dir::Cache::archives "$apt_source_dir/cache/archives";
APT::Sandbox::User "$(id -un)";
EOF
}

apt_source_private() { APT_CONFIG="$apt_source_dir/apt.conf" "$@"; }

# The lists, fetched on the first question asked of them (a marker file,
# as the questions come from subshells).
apt_source_update() {
  [ -f "$apt_source_dir/updated" ] && return
  apt_source_private apt-get -q update >"$apt_source_dir/update.log" 2>&1 || {
    cat "$apt_source_dir/update.log" >&2
    echo "${0##*/}: apt-get update failed (is the network there?)" >&2
    exit 1
  }
  touch "$apt_source_dir/updated"
}

# The version of SOURCE to build for an installed INSTALLED: itself while
# Debian serves it, otherwise the newest Debian revision of the same upstream
# version (a point release or a security update replaced it).
apt_source_version() {
  local source="$1" installed="$2" versions same
  apt_source_update
  versions=$(apt_source_private apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -V)
  if grep -qxF -- "$installed" <<<"$versions"; then
    echo "$installed"
    return
  fi
  same=$(grep -F -- "${installed%-*}-" <<<"$versions" | tail -n 1 || true)
  if [ -z "$same" ]; then
    echo "${0##*/}: Debian serves no source of $source ${installed%-*} (the system has $installed)" >&2
    exit 1
  fi
  echo "${0##*/}: $source $installed is no longer served; using $same, the same upstream version" >&2
  echo "$same"
}

apt_source_unpack() {
  local source="$1" version="$2" dest="$3" fetch="$3.fetch" unpacked
  apt_source_update
  rm -rf "$dest" "$fetch"
  mkdir -p "$fetch"
  (cd "$fetch" && apt_source_private apt-get -q source "$source=$version" >"$apt_source_dir/$source.log" 2>&1) || {
    cat "$apt_source_dir/$source.log" >&2
    echo "${0##*/}: apt-get source $source=$version failed" >&2
    rm -rf "$fetch"
    exit 1
  }
  unpacked=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  mv "$unpacked" "$dest"
  rm -rf "$fetch"
}
