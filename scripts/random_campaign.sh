#!/bin/sh
# A long differential campaign of random programs, offline: csmith's programs
# of seeds FIRST..LAST, each built by gcc and by the build tree's wyc in every
# mode and compared (tests/random/differential.py; CTest's test "random" runs
# its first few hundred seeds). Miscompiled programs are kept under OUT with
# their commands; reduce one with
#   python3 tests/random/differential.py ... --reduce SEED:MODE
#
#   sh scripts/random_campaign.sh [FIRST [LAST [OUT]]]
#
# The build tree is copied first, so that rebuilding during the run changes
# nothing of it. JOBS (default: the processors less two) programs at once;
# CSMITH, csmith's options in place of the test's (CSMITH=" " for csmith's
# own defaults, larger programs).
set -eu
cd "$(dirname "$0")/.."
first=${1:-1000}
last=${2:-100999}
out=${3:-build/random-campaign}
jobs=${JOBS:-$(($(nproc) > 3 ? $(nproc) - 2 : 1))}
sh scripts/deps.sh
[ -x build/wyc ] && [ -d build/dist/lib/wyc ] || { echo "build the tree first (README)" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out/snapshot"
cp build/wyc "$out/snapshot/wyc"
cp -a build/dist/lib/wyc "$out/snapshot/tree"
exec python3 tests/random/differential.py --driver "$out/snapshot/wyc" --tree "$out/snapshot/tree" \
    --seeds "$first-$last" --jobs "$jobs" --out "$out/programs" ${CSMITH:+--csmith "$CSMITH"}
