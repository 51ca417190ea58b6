#!/usr/bin/env bash
# Installs the Debian packages named that are not installed yet, through
# apt-get (with sudo when not root); does nothing when all are there.
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=("$(dirname "${BASH_SOURCE[0]}")/as-root.sh" "${missing[*]}" env DEBIAN_FRONTEND=noninteractive)
echo "firedemo: installing ${missing[*]}" >&2
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
