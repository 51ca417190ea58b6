#!/usr/bin/env bash
# The README's two commands on a fresh Debian 12: makes a minimal bookworm
# root with debootstrap (nothing cached: every run starts from Debian's
# packages), from the Debian sources this machine's apt uses, with this
# machine's proxy settings and certificates passed through; clones this
# repository at its HEAD into it (committed work only) and runs there, as
# root with no display, `bash scripts/test.sh` whole, then `bash
# scripts/run.sh` under an Xvfb of its own: a screenshot after a few seconds
# (build-fresh/run.png here), Escape, and status 0 expected. Prints the time
# of each step. Every mount and process it made is gone when it ends, however
# it ends. Needs root (debootstrap and chroot) and some GB of disk in /var/tmp
# (FIREDEMO_FRESH_DIR changes the folder). JOBS=N goes on to both commands.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
say() { printf 'fresh-check: %s\n' "$*" >&2; }
fail() {
  say "$*"
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap and chroot): run it as root"
"$repo/scripts/apt-install.sh" debootstrap debian-archive-keyring git

# The Debian bookworm sources this machine's apt uses, as "URI SUITE COMPONENT" lines.
# shellcheck disable=SC2016
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
  'Created-By: Packages' 'Origin: Debian' 2>/dev/null | awk '$2 ~ /^bookworm(-|$)/' | sort -u)
mirror=""
for s in "${sources[@]}"; do
  read -r uri suite _ <<<"$s"
  if [ "$suite" = bookworm ]; then mirror="$uri"; fi
done
[ -n "$mirror" ] || fail "this machine's apt has no Debian bookworm source to take the packages from (after apt-get update)"

# Proxy settings: the environment's, and apt's own (for debootstrap too).
passed=()
for name in http_proxy https_proxy ftp_proxy all_proxy no_proxy HTTP_PROXY HTTPS_PROXY FTP_PROXY ALL_PROXY NO_PROXY \
  npm_config_proxy npm_config_https_proxy npm_config_noproxy npm_config_registry JOBS; do
  if [ -n "${!name:-}" ]; then passed+=("$name=${!name}"); fi
done
apt_proxy="$(apt-config dump | grep -E '^Acquire::(http|https|ftp)(::[^ ]+)?::Proxy ' || true)"
eval "$(apt-config shell apt_http_proxy Acquire::http::Proxy)"
if [ -z "${http_proxy:-}" ] && [ -n "${apt_http_proxy:-}" ] && [ "$apt_http_proxy" != DIRECT ]; then
  export http_proxy="$apt_http_proxy"
fi
# The certificates this machine trusts, for Node (npm) and OpenSSL's programs.
certificates="${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}"
if [ -s "$certificates" ]; then
  passed+=(NODE_EXTRA_CA_CERTS=/etc/ssl/host-certificates.pem SSL_CERT_FILE=/etc/ssl/host-certificates.pem)
fi

top="${FIREDEMO_FRESH_DIR:-/var/tmp}"
mkdir -p "$top"
work="$(mktemp -d "$top/firedemo-fresh.XXXXXX")"
root="$work/root"
out="$repo/build-fresh"
mkdir -p "$root" "$out"
rm -f "$out/run.png" "$out/debootstrap.log"

# Processes whose root is the new one: only this script starts those.
root_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
mounts_under_root() { awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r; }
cleanup() {
  local status=$? pids tries
  trap - EXIT INT TERM HUP
  set +e
  [ "$status" -gt 128 ] && say "stopped by a signal: removing the new root"
  [ -n "${debootstrap_pid:-}" ] && kill "$debootstrap_pid" 2>/dev/null
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    pids="$(root_processes)"
    [ -z "$pids" ] && break
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null
    sleep 1
    # shellcheck disable=SC2086
    [ "$tries" -ge 5 ] && kill -KILL $pids 2>/dev/null
  done
  mounts_under_root | while read -r m; do umount "$m" 2>/dev/null || umount -l "$m"; done
  if [ -n "$(mounts_under_root)" ]; then
    say "could not unmount $(mounts_under_root | tr '\n' ' '); $work left in place"
    exit 1
  fi
  rm -rf --one-file-system "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Commands run in the background and waited for, so that a signal reaches
# the traps at once rather than when the command is over.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    "${passed[@]}" "$@" </dev/null &
  wait $!
}
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

say "a minimal Debian bookworm from $mirror in $root"
started=$SECONDS
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$out/debootstrap.log" 2>&1 </dev/null &
debootstrap_pid=$!
wait $debootstrap_pid || fail "debootstrap failed; its output is in $out/debootstrap.log"
debootstrap_pid=""
debootstrap_seconds=$((SECONDS - started))

{
  echo "# This machine's Debian sources."
  for s in "${sources[@]}"; do echo "deb $s"; done
} >"$root/etc/apt/sources.list"
[ -n "$apt_proxy" ] && printf '%s\n' "$apt_proxy" >"$root/etc/apt/apt.conf.d/99host-proxy"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
[ -s "$certificates" ] && install -D -m 644 "$certificates" "$root/etc/ssl/host-certificates.pem"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
packages_before="$(chroot "$root" dpkg-query -W -f '.\n' | wc -l)"

head="$(git -C "$repo" rev-parse HEAD)"
say "cloning $repo at $head"
git clone --quiet --no-hardlinks "$repo" "$root/root/firedemo"
git -C "$root/root/firedemo" checkout --quiet --detach "$head"

say "bash scripts/test.sh"
started=$SECONDS
in_root bash -c 'cd /root/firedemo && bash scripts/test.sh' || fail "bash scripts/test.sh failed on a fresh Debian 12"
test_seconds=$((SECONDS - started))
packages_after="$(chroot "$root" dpkg-query -W -f '.\n' | wc -l)"

# The run command under an Xvfb on a free display; the window is found by
# its title, a few seconds of the demo, a screenshot, then Escape.
cat >"$root/root/run-under-xvfb.sh" <<'EOF'
set -euo pipefail
cd /root/firedemo
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/root/xvfb-display 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s /root/xvfb-display ] && break; sleep 0.1; done
[ -s /root/xvfb-display ] || { echo "fresh-check: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat /root/xvfb-display)"
bash scripts/run.sh &
demo=$!
window="$(timeout 300 xdotool search --sync --onlyvisible --name '^firedemo' | head -n 1)"
sleep 4
import -window root /root/run.png
xdotool windowfocus --sync "$window" key Escape
status=0
wait $demo || status=$?
exit "$status"
EOF
say "bash scripts/run.sh under Xvfb"
started=$SECONDS
run_status=0
in_root bash /root/run-under-xvfb.sh || run_status=$?
run_seconds=$((SECONDS - started))
[ -f "$root/root/run.png" ] && cp "$root/root/run.png" "$out/run.png"
[ "$run_status" -eq 0 ] || fail "bash scripts/run.sh ended with status $run_status (Escape should end it with 0)"
# The demo's picture has its fire, ball and pictures: many colours, where a
# window that drew nothing would have one.
colours="$(identify -format '%k' "$out/run.png" 2>/dev/null || echo 0)"
[ "$colours" -ge 64 ] || fail "the screenshot $out/run.png has $colours colours: the demo did not show"

size="$(du -sh --one-file-system "$root" | cut -f1)"
say "passed on a fresh Debian 12 ($packages_before packages after debootstrap, $packages_after after the setup, $size in all):"
say "  debootstrap      $(minutes "$debootstrap_seconds")"
say "  bash scripts/test.sh  $(minutes "$test_seconds")"
say "  bash scripts/run.sh   $(minutes "$run_seconds") (status 0 after Escape; screenshot $out/run.png, $colours colours)"
