#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build/test and runs every test headless.
# Extra arguments go to ctest, e.g. ./test.sh -L ZKern
#   ./test.sh --help (or -h) this text; nothing is built or run
set -euo pipefail
# --help or -h as the first word prints the comment above and stops.
if [ "${1-}" = --help ] || [ "${1-}" = -h ]; then
  sed -n '2,/^set -euo pipefail$/{/^#/s/^# \{0,1\}//p}' "$0"
  exit 0
fi
cd "$(dirname "$0")"
source scripts/deps.sh
zuv_ensure_packages
# The compiler cache hashes paths relative to this folder, so that a clone
# elsewhere (CI's, a second work tree) reuses what an earlier build compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

# -g1: line tables only, which the sanitizers' reports need; full debug
# information made the build take half as long again.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUV_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1"
cmake --build build/test

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 REELPLAY_ALLOW_EXEC=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j"$(nproc)" "$@"
