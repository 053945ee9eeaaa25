#!/usr/bin/env bash
# Installs what is missing, builds the release configuration into
# build/release and starts a program from build/release/bin.
#   ./run.sh [/OPTIONS]      the game (GrubsHavoc) in its run folder, build/release/run
#   ./run.sh GrubsHavoc [/OPTIONS]
#   ./run.sh Reelplay        the presentation program playing its showcase
#   ./run.sh Reelplay [args] the presentation program
#   ./run.sh --help (or -h)  this text; nothing is built or started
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

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUV_TESTS=OFF
cmake --build build/release

# A first word that starts with "/" or "-" is an option of the game.
program=GrubsHavoc
if [ $# -gt 0 ] && [ "${1#/}" = "$1" ] && [ "${1#-}" = "$1" ]; then program=$1; shift; fi
bin=build/release/bin/$program
if [ ! -x "$bin" ]; then
  echo "run.sh: there is no program '$program' in build/release/bin yet" >&2
  exit 1
fi
# Without arguments Reelplay plays the showcase the build drew: run.rps in
# its own folder, which is then the current folder (drive D:).
if [ "$program" = Reelplay ] && [ $# -eq 0 ]; then
  cd build/release/showcase
  exec ../bin/Reelplay
fi
# The game runs in its run folder: its data, its log and "ZUV/bin", through
# which the engine finds its plug-ins.
if [ "$program" = GrubsHavoc ]; then
  cd build/release/run
  exec ../bin/GrubsHavoc "$@"
fi
exec "$bin" "$@"
