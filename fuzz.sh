#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/fuzz and runs a campaign on it (the
# target's standard output is closed; libFuzzer reports on standard error).
#
#   ./fuzz.sh TARGET [SECONDS] [libFuzzer options...]   (default 600 seconds)
#   ./fuzz.sh --list
#   ./fuzz.sh --rate [SECONDS] [TARGET...]              (default 20 seconds, every target)
#
# The campaign starts from the target's seeds (written into
# build/fuzz/corpus/TARGET, where the inputs it finds are kept for the next
# run) and its regression inputs (tests/fuzz/regressions/TARGET). A crash,
# a leak or a hang is written to build/fuzz/crashes/TARGET/; copy it into
# the regressions folder once the fault is mended, so the tests replay it.
#
# --rate runs each target alone, in one process, for SECONDS on inputs no
# longer than its largest seed (a scratch corpus of its seeds), and prints
# how many inputs it ran a second of wall-clock time and a second of the
# process's processor time (user and system; the figure of a quiet core
# even on a busy machine), and the coverage (libFuzzer's edges) it reached.
#
# The build runs CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, else as
# many as the machine has processors.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

targets() {
  sed -n 's/^zuv_fuzz_target(\([a-z0-9]*\) .*/\1/p' tests/fuzz/CMakeLists.txt
}

known() {
  if ! targets | grep -qx "$1"; then
    echo "Unknown fuzz target '$1'; the targets are:" >&2
    targets >&2
    exit 2
  fi
}

if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 2
fi
if [ "$1" = "--list" ]; then
  targets
  exit 0
fi

rate=0
if [ "$1" = "--rate" ]; then
  rate=1
  shift
  seconds=20
  if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
  fi
  if [ $# -gt 0 ]; then
    chosen=("$@")
  else
    mapfile -t chosen < <(targets)
  fi
  for target in "${chosen[@]}"; do known "$target"; done
else
  target=$1
  seconds=${2:-600}
  shift $(( $# >= 2 ? 2 : 1 ))
  known "$target"
  chosen=("$target")
fi

source scripts/deps.sh
source scripts/fuzz-deps.sh
zuv_ensure_packages
zuv_ensure_fuzz_packages

build=$root/build/fuzz
mkdir -p "$build"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
programs=()
for target in "${chosen[@]}"; do programs+=("fuzz_$target" "fuzz_${target}_replay"); done
# Campaigns may run side by side; their builds take turns.
(
  flock 9
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZUV_FUZZ=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" >/dev/null
  cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"
) 9>"$build/.build-lock"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 REELPLAY_ALLOW_EXEC=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A freed block waits in AddressSanitizer's quarantine (256 MB by default)
# before it is used again, so that almost every allocation of a campaign
# touches fresh pages: a quarantine of 4 MB still catches a use after free
# within an input and makes the targets several times faster. Options of
# the caller's own ASAN_OPTIONS come later and win.
export ASAN_OPTIONS=quarantine_size_mb=4${ASAN_OPTIONS:+:$ASAN_OPTIONS}
options=(-rss_limit_mb=2048 -timeout=25 -close_fd_mask=1)

if [ $rate -eq 1 ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  printf '%-12s %10s %14s %10s %8s\n' target inputs/s inputs/cpu-s max-len edges
  for target in "${chosen[@]}"; do
    corpus=$scratch/$target
    "$build/bin/fuzz_${target}_replay" --write-seeds "$corpus" >/dev/null
    longest=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
    [ "${longest:-0}" -gt 0 ] || longest=1
    log=$scratch/$target.log
    # Wall-clock, user and system seconds of the run (bash's own timing).
    TIMEFORMAT='%R %U %S'
    { time "$build/bin/fuzz_$target" -max_total_time="$seconds" -max_len="$longest" \
           -print_final_stats=1 "${options[@]}" -artifact_prefix="$scratch/" "$corpus" \
           2>"$log" || true; } 2>"$scratch/$target.time"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ -z "$runs" ]; then
      echo "$target: the run failed; its log:" >&2
      tail -30 "$log" >&2
      continue
    fi
    edges=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' "$log" | tail -1)
    awk -v t="$target" -v n="$runs" -v l="$longest" -v e="${edges:-0}" \
        '{ cpu = $2 + $3; if (cpu <= 0) cpu = 0.01; wall = $1; if (wall <= 0) wall = 0.01;
           printf "%-12s %10.0f %14.0f %10d %8d\n", t, n / wall, n / cpu, l, e }' "$scratch/$target.time"
  done
  exit 0
fi

corpus=$build/corpus/$target
crashes=$build/crashes/$target
mkdir -p "$corpus" "$crashes"
"$build/bin/fuzz_${target}_replay" --write-seeds "$corpus"

# Every path is absolute: a target works in a folder of its own.
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$crashes/" \
     -print_final_stats=1 "${options[@]}" "$@" \
     "$corpus" "$root/tests/fuzz/regressions/$target"
