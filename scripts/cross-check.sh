#!/usr/bin/env bash
# Cross check: the same frames on other CPUs. Builds the raw-only capture
# tool (FIREDEMO_IMAGE_WRITERS=OFF, nothing but a compiler needed) for
# aarch64 and s390x (big-endian) with Debian's cross compilers, and for
# 32-bit x86 with `g++ -m32` and the compiler's default flags; runs each
# (under qemu-user, 32-bit x86 natively) over a long run with a varied key
# script, on the project's data files and on a hostile set, and compares
# every refresh byte for byte with the native x86-64 capture. Also checks
# that each target's data generator writes the native files, and that
# builds which would change the frames are refused. One line per target;
# any difference fails the script. The Windows target is the capture tool
# cross-built with Debian's mingw-w64 (the posix threads compiler), run
# under Wine in a Wine prefix of its own.
#   FIREDEMO_CROSS_FRAMES          frames on the project's data (default 10000)
#   FIREDEMO_CROSS_HOSTILE_FRAMES  frames on the hostile set (default 2500: its
#                                  triangles reach far off the screen, and every
#                                  row of a triangle is stepped, so frames cost more)
#   FIREDEMO_CROSS_TARGETS         targets to check (default "aarch64 s390x i386 windows")
# Builds land in build-cross/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
declare -A frames=([project]="${FIREDEMO_CROSS_FRAMES:-10000}" [hostile]="${FIREDEMO_CROSS_HOSTILE_FRAMES:-2500}")
read -r -a targets <<<"${FIREDEMO_CROSS_TARGETS:-aarch64 s390x i386 windows}"
jobs="$(nproc)"
out="$root/build-cross"
started=$SECONDS

# g++-multilib would give `g++ -m32` too, but conflicts with the cross
# compilers on Debian 12; these three libraries are what -m32 needs.
"$root/scripts/apt-install.sh" cmake g++ make python3 \
  g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user \
  lib32stdc++-12-dev libc6-dev-i386 lib32gcc-12-dev \
  g++-mingw-w64-x86-64-posix wine wine64

# Windows programs, the data generator during the build too, under Wine with
# a prefix of this build's own.
mkdir -p "$out"
cat >"$out/wine-run" <<EOF
#!/bin/sh
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "\$@"
EOF
chmod +x "$out/wine-run"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# configure_and_build NAME CMAKE-ARGS...: the raw capture and the data
# generator, nothing else.
configure_and_build() {
  local name="$1"
  shift
  cmake -S "$root" -B "$out/$name" -DCMAKE_BUILD_TYPE=Release -DFIREDEMO_IMAGE_WRITERS=OFF \
    -DFIREDEMO_WINDOW=OFF -DFIREDEMO_TESTS=OFF -DFIREDEMO_BENCH=OFF "$@" >"$out/$name.log" 2>&1 &&
    cmake --build "$out/$name" -j"$jobs" --target firedemo-capture firedemo-assets >>"$out/$name.log" 2>&1 || {
    echo "cross-check: building for $name failed; $out/$name.log ends:" >&2
    tail -n 30 "$out/$name.log" >&2
    exit 1
  }
}

# cross TRIPLET PROCESSOR: the arguments for Debian's cross compiler.
cross() {
  args=(-DCMAKE_SYSTEM_NAME=Linux "-DCMAKE_SYSTEM_PROCESSOR=$2" "-DCMAKE_C_COMPILER=$1-gcc"
        "-DCMAKE_CXX_COMPILER=$1-g++" "-DCMAKE_FIND_ROOT_PATH=/usr/$1")
}

declare -A runner=([aarch64]="qemu-aarch64 -L /usr/aarch64-linux-gnu"
                   [s390x]="qemu-s390x -L /usr/s390x-linux-gnu" [i386]="" [windows]="$out/wine-run")
declare -A title=([aarch64]="aarch64 (qemu-aarch64)" [s390x]="s390x, big-endian (qemu-s390x)"
                  [i386]="32-bit x86 (g++ -m32, default flags)" [windows]="64-bit Windows (mingw-w64, Wine)")
declare -A program=([aarch64]="" [s390x]="" [i386]="" [windows]=".exe")

configure_and_build native
for t in "${targets[@]}"; do
  case "$t" in
    aarch64) cross aarch64-linux-gnu aarch64 ;;
    s390x) cross s390x-linux-gnu s390x ;;
    i386) args=("-DCMAKE_C_FLAGS=-m32" "-DCMAKE_CXX_FLAGS=-m32") ;;
    windows)
      args=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
            -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix
            -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32
            "-DCMAKE_CROSSCOMPILING_EMULATOR=$out/wine-run")
      ;;
    *)
      echo "cross-check: unknown target $t (aarch64, s390x, i386, windows)" >&2
      exit 2
      ;;
  esac
  configure_and_build "$t" "${args[@]}"
done
built=$((SECONDS - started))

# The project's data files, and a hostile set: a model of 300 faces at the
# extremes of the coordinates (and lines that are cut, overlong or junk,
# slots out of range), a chrome texture one pixel wide, a mural larger than
# the screen stored bottom row first with an id field, and a caption whose
# colour map is longer than the palette.
mkdir -p "$scratch/project"
"$out/native/firedemo-assets" "$scratch/project" >/dev/null
python3 - "$scratch/hostile" <<'EOF'
import os, struct, sys
folder = sys.argv[1]
os.makedirs(folder)
seed = 12345
def rand(n):
    global seed
    seed = (seed * 1103515245 + 12345) % 2**31
    return (seed >> 8) % n
def coordinate():
    return [-128, 127, -127, 126, 0][rand(5)] if rand(3) == 0 else rand(256) - 128
lines = []
for i in range(310):
    slot = [0, 1, 2, 3, 4, 4, 4, -1, 7, 200][rand(10)]
    fields = [str(coordinate()) for _ in range(9)] + [str(slot)]
    if i % 37 == 5: fields = fields[:rand(9)]
    if i % 41 == 7: fields[3] = "99999999999"
    if i % 43 == 9: fields.append("junk")
    lines.append(" ".join(fields))
open(os.path.join(folder, "ball.mdl"), "w").write("\n".join(lines) + "\n")
def tga(name, width, height, entries, pixel, descriptor=0x20, ident=b""):
    head = struct.pack("<BBBHHBHHHHBB", len(ident), 1, 1, 0, entries, 24, 0, 0, width, height, 8, descriptor)
    cmap = bytes((i * 7 % 256, i * 13 % 256, i * 29 % 256)[c] for i in range(entries) for c in range(3))
    pixels = bytes(pixel(x, y) for y in range(height) for x in range(width))
    open(os.path.join(folder, name), "wb").write(head + ident + cmap + pixels)
tga("chrome.uta", 1, 250, 20, lambda x, y: rand(256))
# Mostly transparent (0), so what lies below shows through.
tga("mural.uta", 330, 198, 79, lambda x, y: rand(256) if (x + 2 * y) % 23 == 0 else 0, descriptor=0,
    ident=b"hostile")
tga("text.uta", 37, 11, 300, lambda x, y: rand(4))
EOF

# A varied key script: runs of each movement key, pauses, capitals and
# other keys that do nothing, then Escape after the last frame.
keys="$(python3 - "${frames[project]}" <<'EOF'
import sys
frames = int(sys.argv[1])
seed, keys = 99, ""
while len(keys) < frames:
    seed = (seed * 69069 + 1) % 2**32
    r = seed >> 16
    keys += ("jkimza"[r % 6] * (1 + r % 23)) if r % 5 else ("." * (r % 40) + "KZx "[r % 4])
print(keys[:frames], end="")
EOF
)"

# compare TARGET DATA: every refresh of the target's run against the native
# one, streamed (a run is about 64768 bytes a refresh).
compare() {
  local t="$1" data="$2" tag="$1-$(basename "$2")"
  local run=(--data "$data" --frames "${frames[$(basename "$data")]}" --keys "$keys" --raw -)
  local result
  result="$(cmp <("$out/native/firedemo-capture" "${run[@]}" 2>/dev/null; echo $? >"$scratch/$tag.native") \
                <(${runner[$t]} "$out/$t/firedemo-capture${program[$t]}" "${run[@]}" 2>/dev/null; echo $? >"$scratch/$tag.target") 2>&1)" &&
    result=same
  # A difference stops cmp, and with it both runs; only whole runs have a status.
  if [[ "$result" =~ EOF\ on\ .*\ after\ byte\ ([0-9]+) ]]; then
    result="differs: one run ends after $((BASH_REMATCH[1] / 64768)) refreshes"
  elif [[ "$result" =~ byte\ ([0-9]+) ]]; then
    result="differs from refresh $(((BASH_REMATCH[1] - 1) / 64768))"
  elif [ "$result" = same ] && { [ "$(cat "$scratch/$tag.native")" != 0 ] || [ "$(cat "$scratch/$tag.target")" != 0 ]; }; then
    result="the run failed (status $(cat "$scratch/$tag.native") native, $(cat "$scratch/$tag.target") $t)"
  fi
  echo "$result" >"$scratch/$tag.result"
}

# Data files written by the target's own generator against the native ones.
generate() {
  local t="$1"
  mkdir -p "$scratch/$t-assets"
  ${runner[$t]} "$out/$t/firedemo-assets${program[$t]}" "$scratch/$t-assets" >/dev/null 2>&1 &&
    diff -rq "$scratch/project" "$scratch/$t-assets" >/dev/null && echo same >"$scratch/$t-assets.result" ||
    echo differ >"$scratch/$t-assets.result"
}

pids=()
for t in "${targets[@]}"; do
  if [ "$t" = windows ]; then
    # One Wine program at a time: several started at once on a busy machine
    # have lost one's output.
    { generate "$t"; compare "$t" "$scratch/project"; compare "$t" "$scratch/hostile"; } &
    pids+=($!)
    continue
  fi
  generate "$t" &
  pids+=($!)
  for data in "$scratch/project" "$scratch/hostile"; do
    compare "$t" "$data" &
    pids+=($!)
  done
done
wait "${pids[@]}"

failed=0
for t in "${targets[@]}"; do
  project="$(cat "$scratch/$t-project.result")"
  hostile="$(cat "$scratch/$t-hostile.result")"
  assets="$(cat "$scratch/$t-assets.result")"
  verdict=same
  [ "$project" = same ] && [ "$hostile" = same ] && [ "$assets" = same ] || { verdict=DIFFERENT; failed=1; }
  printf 'cross-check: %-38s %s: %d refreshes on the project data %s, %d on the hostile set %s; data files %s\n' \
    "${title[$t]}" "$verdict" $((frames[project] + 1)) "$project" $((frames[hostile] + 1)) "$hostile" "$assets"
done

# Builds that would change the frames are refused, at compile or configure time.
refused=()
for flags in "-ffast-math" "-Ofast" "-m32" "-m32 -mfpmath=387" "-mfpmath=387"; do
  # shellcheck disable=SC2086
  if g++ -std=c++17 $flags -I"$root/src" -fsyntax-only "$root/src/engine3d/engine.cpp" 2>"$scratch/refused.log"; then
    echo "cross-check: a build with $flags was not refused" >&2
    failed=1
  elif grep -q 'changes the frames' "$scratch/refused.log"; then
    refused+=("$flags")
  else
    echo "cross-check: a build with $flags failed for another reason:" >&2
    head -n 5 "$scratch/refused.log" >&2
    failed=1
  fi
done
if cmake -S "$root" -B "$scratch/contract" -DCMAKE_CXX_FLAGS=-ffp-contract=fast -DFIREDEMO_WINDOW=OFF \
  -DFIREDEMO_TESTS=OFF -DFIREDEMO_BENCH=OFF -DFIREDEMO_IMAGE_WRITERS=OFF >"$scratch/contract.log" 2>&1; then
  echo "cross-check: CMAKE_CXX_FLAGS=-ffp-contract=fast was not refused" >&2
  failed=1
else
  refused+=("-ffp-contract=fast (at configure time)")
fi
printf 'cross-check: refused as they should be: %s\n' "$(IFS=,; echo "${refused[*]}" | sed 's/,/, /g')"
echo "cross-check: built in ${built} s, all in $((SECONDS - started)) s"
exit "$failed"
