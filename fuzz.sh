#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/fuzz and runs a campaign on it (the
# target's standard output is closed; libFuzzer reports on standard error).
#
#   ./fuzz.sh TARGET [SECONDS] [libFuzzer options...]   (default 600 seconds)
#   ./fuzz.sh --list
#
# The campaign starts from the target's seeds (written into
# build/fuzz/corpus/TARGET, where the inputs it finds are kept for the next
# run) and its regression inputs (tests/fuzz/regressions/TARGET). A crash,
# a leak or a hang is written to build/fuzz/crashes/TARGET/; copy it into
# the regressions folder once the fault is mended, so the tests replay it.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

targets() {
  sed -n 's/^zuv_fuzz_target(\([a-z0-9]*\) .*/\1/p' tests/fuzz/CMakeLists.txt
}

if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
  exit 2
fi
if [ "$1" = "--list" ]; then
  targets
  exit 0
fi
target=$1
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))
if ! targets | grep -qx "$target"; then
  echo "Unknown fuzz target '$target'; the targets are:" >&2
  targets >&2
  exit 2
fi

source scripts/deps.sh
source scripts/fuzz-deps.sh
zuv_ensure_packages
zuv_ensure_fuzz_packages

build=$root/build/fuzz
mkdir -p "$build"
# Campaigns may run side by side; their builds take turns.
(
  flock 9
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZUV_FUZZ=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" >/dev/null
  cmake --build "$build" --target "fuzz_$target" "fuzz_${target}_replay"
) 9>"$build/.build-lock"

corpus=$build/corpus/$target
crashes=$build/crashes/$target
mkdir -p "$corpus" "$crashes"
"$build/bin/fuzz_${target}_replay" --write-seeds "$corpus"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 REELPLAY_ALLOW_EXEC=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Every path is absolute: a target works in a folder of its own.
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
     -artifact_prefix="$crashes/" -print_final_stats=1 -close_fd_mask=1 "$@" \
     "$corpus" "$root/tests/fuzz/regressions/$target"
