#!/usr/bin/env bash
# Runs a command as root, for the setup scripts' installs: directly when
# root, otherwise through sudo.
#   bash scripts/as-root.sh WHAT COMMAND [ARGUMENT]...
# WHAT names what the command installs, for the message when neither works.
set -euo pipefail
what="$1"
shift
if [ "$(id -u)" -eq 0 ]; then
  exec "$@"
fi
if ! command -v sudo >/dev/null 2>&1; then
  echo "firedemo: $what must be installed first: run this as root, or install sudo" >&2
  exit 1
fi
exec sudo "$@"
