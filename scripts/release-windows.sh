#!/usr/bin/env bash
# The Windows programs built for release and the package, stripped and small:
#
#   scripts/release-windows.sh [PREFIX]
#
# builds build-windows-release/ (Release: see the top CMakeLists.txt), whose programs are
# build-windows-release/demos/<program>/<program>.exe, and installs the package into PREFIX
# (build-windows-release/kivo-windows when none is given) with `cmake --install --strip`.
set -euo pipefail
prefix=${1:+$(realpath -m "$1")} # as the caller names it, before the change of folder
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --windows
build=build-windows-release
prefix=${prefix:-$PWD/$build/kivo-windows}
mapfile -t programs < <(grep -v '^#' demos/programs.txt)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target "${programs[@]}" package_libraries -j"$(nproc)"
cmake --install "$build" --strip --prefix "$prefix"
