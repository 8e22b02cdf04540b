#!/bin/sh
# Installs the Debian packages that building and testing wyc needs, if any
# are missing. The README's commands and CI both start here, so that the
# three never disagree about what the project needs.
set -eu

packages="cmake ninja-build g++ make binutils libc6-dev python3
llvm-14-dev libclang-14-dev libclang-common-14-dev lld zlib1g-dev libncurses-dev
libgtest-dev libgmock-dev llvm-14-tools clang-14 libclang-rt-14-dev libomp-14-dev gdb valgrind
man-db graphviz dpkg-dev file strace clang-format-14 clang-tidy-14
distcc bear clangd
libc6-dev-arm64-cross libgcc-12-dev-arm64-cross binutils-aarch64-linux-gnu
libc6-dev-riscv64-cross libgcc-12-dev-riscv64-cross binutils-riscv64-linux-gnu
qemu-user
csmith libcsmith-dev cvise
autoconf automake libtool meson ccache"

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "== installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null; then
    sudo="sudo"
else
    echo "deps.sh: these Debian packages are missing and I am not root:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine's package lists may be empty or stale: try once as they are.
# shellcheck disable=SC2086
$sudo apt-get install -y --no-install-recommends $missing ||
    { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends $missing; }
