#!/bin/sh
# Checks the checked-in styles: the C++ files of the formatted directories
# against .clang-format, and the sources of the driver and of the host tool
# chain against .clang-tidy (with the compile commands of a configured
# build). Exits non-zero on any
# difference or finding; CI runs it.
#
#   sh scripts/check-format.sh [BUILD_DIR]   check (BUILD_DIR: build)
#   sh scripts/check-format.sh --fix         reformat those files in place
set -eu
cd "$(dirname "$0")/.."

# The directories that keep the style, one list for both uses. host/tree is
# left out: its C headers are the tree's, installed as they are written.
formatted="src tests/unit tests/standin tests/faults tests/fuzz host tests/host/unit"
# The directories clang-tidy checks, and the one file it cannot: clang 14
# fails on LLVM 14's own JSON.h under C++20 with this libstdc++ (a vector of
# a type not yet complete), which the installer's main includes.
tidied="src host"
untidied="host/xlat386/xlat386.cpp"

clang_format=clang-format-14
clang_tidy=clang-tidy-14
for tool in $clang_format $clang_tidy; do
    command -v "$tool" >/dev/null || { echo "check-format.sh: $tool is missing (sh scripts/deps.sh)" >&2; exit 1; }
done

files() {
    # shellcheck disable=SC2086
    find $1 -path host/tree -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort
}

if [ "${1:-}" = "--fix" ]; then
    files "$formatted" | xargs "$clang_format" -i
    exit 0
fi

build=${1:-build}
status=0
echo "-- clang-format: $formatted"
files "$formatted" | xargs "$clang_format" --dry-run --Werror || status=1

echo "-- clang-tidy: $tidied"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-format.sh: $build/compile_commands.json is missing: configure the build first" >&2
    exit 1
fi
# shellcheck disable=SC2086
find $tidied -path host/tree -prune -o -type f -name '*.cpp' -print | sort | grep -vxF "$untidied" |
    xargs -P "$(nproc)" -n 1 "$clang_tidy" -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null >"$build/clang-tidy.log" || status=1
if grep -q 'warning:\|error:' "$build/clang-tidy.log"; then
    cat "$build/clang-tidy.log"
    status=1
fi
[ $status -eq 0 ] && echo "-- styles kept"
exit $status
