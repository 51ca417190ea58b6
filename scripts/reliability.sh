#!/usr/bin/env bash
# Reliability checks; any report fails the script:
#   1. the whole test suite built with AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan);
#   2. the libFuzzer targets (texture loader, model loader, recording reader,
#      short whole runs)
#      for about a minute each under both sanitizers (build-fuzz, clang);
#   3. a soak of a million headless frames with random keys (build);
#   4. the exhaustive precision proofs, firedemo-proofs (build; what they
#      prove is in docs/PRECISION.md);
#   5. valgrind's memcheck on short runs of firedemo-capture and, under Xvfb,
#      of firedemo (build).
# FIREDEMO_FUZZ_SECONDS (60) and FIREDEMO_SOAK_FRAMES (1000000) change the
# lengths. The fuzzers' corpora grow in build-fuzz/corpus from run to run;
# inputs that crash land in build-fuzz/crashes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz_seconds="${FIREDEMO_FUZZ_SECONDS:-60}"
soak_frames="${FIREDEMO_SOAK_FRAMES:-1000000}"
jobs="$(nproc)"
started=$SECONDS

scratch="$(mktemp -d)"
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

say() { printf '\nreliability: %s\n' "$*" >&2; }
summary=()
stage_started=$SECONDS
took() { summary+=("$1 ($((SECONDS - stage_started)) s)"); stage_started=$SECONDS; }

"$root/scripts/setup.sh"

# Leaks outside our code that we cannot mend: SDL's D-Bus connection keeps
# its read buffer to the end.
printf 'leak:libdbus-1.so\n' >"$scratch/lsan.supp"
cat >"$scratch/valgrind.supp" <<'EOF'
{
   sdl-dbus-read-buffer
   Memcheck:Leak
   match-leak-kinds: definite
   fun:realloc
   ...
   obj:*/libdbus-1.so*
}
EOF
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# print_suppressions=0: a program's standard error stays its own (tests
# check it is empty), not followed by the table of suppressions used.
export LSAN_OPTIONS="suppressions=$scratch/lsan.supp:print_suppressions=0"

say "1/5 the test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
asan="$root/build-asan"
# GCC's undefined-behaviour set leaves out floating values too large for the
# integer they are converted to; the engine converts many.
cmake -S "$root" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIREDEMO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow" -DFIREDEMO_BENCH=OFF >/dev/null
cmake --build "$asan" -j"$jobs" >/dev/null
ctest --test-dir "$asan" --output-on-failure -j"$jobs"
took "sanitizers: the whole suite passed with no report"

say "2/5 fuzzing, ${fuzz_seconds} s per target"
fuzz="$root/build-fuzz"
# Clang also reports a signed value changed by an implicit narrowing: 16-bit
# wrap-around must come from explicit conversions.
cmake -S "$root" -B "$fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIREDEMO_SANITIZE=ON -DFIREDEMO_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=implicit-signed-integer-truncation" \
  -DFIREDEMO_TESTS=OFF -DFIREDEMO_WINDOW=OFF -DFIREDEMO_BENCH=OFF >/dev/null
cmake --build "$fuzz" -j"$jobs" --target texture_fuzzer model_fuzzer run_fuzzer recording_fuzzer fuzz-corpora >/dev/null
targets=(texture model run recording)
declare -A fuzzer
mkdir -p "$fuzz/crashes"
for t in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$t"
  # The targets work in a folder of their own: every path given is absolute.
  "$fuzz/${t}_fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 \
    -close_fd_mask=1 -artifact_prefix="$fuzz/crashes/$t-" \
    "$fuzz/corpus/$t" "$fuzz/fuzz/seeds/$t" >"$fuzz/$t.log" 2>&1 &
  fuzzer[$t]=$!
  children+=($!)
done
fuzz_failed=0
for t in "${targets[@]}"; do
  if ! wait "${fuzzer[$t]}"; then
    fuzz_failed=1
    echo "reliability: the $t fuzzer failed; its log, $fuzz/$t.log, ends:" >&2
    tail -n 60 "$fuzz/$t.log" >&2
    # The input itself, so that a run on another machine can be reproduced.
    for input in "$fuzz/crashes/$t-"*; do
      [ -f "$input" ] || continue
      echo "reliability: $input, byte by byte in hex:" >&2
      od -An -tx1 -v "$input" | head -n 256 >&2
    done
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$fuzz/$t.log")"
  summary+=("fuzzing: ${t}_fuzzer ran ${runs:-?} inputs")
done
[ "$fuzz_failed" -eq 0 ]
took "fuzzing: no crash"

say "3/5 soak of ${soak_frames} frames"
"$root/scripts/build.sh" >/dev/null
soak="$(FIREDEMO_SOAK_FRAMES="$soak_frames" "$root/build/soak_tests")" || {
  echo "$soak" >&2
  exit 1
}
took "$(grep '^soak: ' <<<"$soak")"

say "4/5 exhaustive precision proofs"
# Built where long double is the x87 extended type, the proofs' reference.
if [ -x "$root/build/firedemo-proofs" ]; then
  "$root/build/firedemo-proofs" >"$scratch/proofs.txt" || {
    cat "$scratch/proofs.txt" >&2
    exit 1
  }
  cat "$scratch/proofs.txt" >&2
  took "proofs: $(tail -n 1 "$scratch/proofs.txt")"
else
  took "proofs: not built here (no x87 extended type)"
fi

say "5/5 valgrind memcheck"
# --child-silent-after-fork: libdbus forks a child to look for dbus-launch,
# which holds our threads' memory without the threads and exits at once.
memcheck=(valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect
          --child-silent-after-fork=yes --suppressions="$scratch/valgrind.supp")
"${memcheck[@]}" "$root/build/firedemo-capture" --data "$root/build" --frames 50 --raw "$scratch/run.raw" \
  --png "$scratch/png" --gif "$scratch/run.gif" --rgb "$scratch/run.rgb"
took "valgrind: firedemo-capture --frames 50 clean"
if [ -x "$root/build/firedemo" ]; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
  children+=($!)
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '\n' <"$scratch/display")"
  # --no-config: the same run whatever window settings this machine keeps.
  # --gpu no: the window draws in software; Mesa's drivers, which the GPU
  # path would try, leak and are unloaded before the check.
  (cd "$root/build" && exec "${memcheck[@]}" ./firedemo --no-config --gpu no) &
  demo=$!
  children+=($demo)
  window="$(timeout 120 xdotool search --sync --onlyvisible --name '^firedemo' | head -n 1)" || {
    echo "reliability: firedemo showed no window under valgrind" >&2
    exit 1
  }
  sleep 3  # a few hundred frames under valgrind
  xdotool windowfocus --sync "$window" key Escape
  wait "$demo" || {
    echo "reliability: valgrind reported on firedemo, or it did not end with status 0" >&2
    exit 1
  }
  took "valgrind: firedemo in a window, ended with Escape, clean"
fi

summary+=("all in $((SECONDS - started)) s")
say "all passed"
printf '  %s\n' "${summary[@]}" >&2
