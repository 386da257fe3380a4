#!/usr/bin/env bash
# The Windows build on Wine: installs the cross compiler, Wine and Xvfb from Debian's packages,
# cross-compiles into build-windows/ and runs its tests under Wine, in a fresh Wine prefix on a
# private Xvfb display.
#
# The prefix is set so that Wine draws the windows' frames itself (X11 driver: Decorated=N,
# Managed=N), as Windows does, instead of leaving them to an X window manager: the frame the
# components meet is then the system's own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --windows
build=build-windows
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The simulated desktop's screen size, so that the scripts' screen points mean the same place.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
