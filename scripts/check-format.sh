#!/bin/sh
# Checks the checked-in styles: the C++ files of the formatted directories
# against .clang-format, and the driver's sources against .clang-tidy (with
# the compile commands of a configured build). Exits non-zero on any
# difference or finding; CI runs it.
#
#   sh scripts/check-format.sh [BUILD_DIR]   check (BUILD_DIR: build)
#   sh scripts/check-format.sh --fix         reformat those files in place
set -eu
cd "$(dirname "$0")/.."

# The directories that keep the style, one list for both uses. The host tool
# chain's (host/, tests/host/unit) join it once they are formatted.
formatted="src tests/unit tests/standin tests/faults tests/fuzz"
# The directories clang-tidy checks.
tidied="src"

clang_format=clang-format-14
clang_tidy=clang-tidy-14
for tool in $clang_format $clang_tidy; do
    command -v "$tool" >/dev/null || { echo "check-format.sh: $tool is missing (sh scripts/deps.sh)" >&2; exit 1; }
done

files() {
    # shellcheck disable=SC2086
    find $1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort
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
find $tidied -type f -name '*.cpp' | sort |
    xargs -P "$(nproc)" -n 1 "$clang_tidy" -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null >"$build/clang-tidy.log" || status=1
if grep -q 'warning:\|error:' "$build/clang-tidy.log"; then
    cat "$build/clang-tidy.log"
    status=1
fi
[ $status -eq 0 ] && echo "-- styles kept"
exit $status
