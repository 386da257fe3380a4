#!/usr/bin/env bash
# Cross-compiles the Windows build into build-windows/ with Debian's MinGW-w64 compiler, after
# installing it (with Wine and Xvfb, which run what it builds) when missing.
#   scripts/build-windows.sh [TARGET...]      the targets named, or everything
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --windows
build=build-windows
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
