#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   scripts/install-deps.sh            the build on the simulated desktop
#   scripts/install-deps.sh --windows  the Windows build and its tests on Wine
set -euo pipefail
if [ "${1:-}" = "--windows" ]; then
    # The MinGW-w64 cross compiler (POSIX threads), GoogleTest's sources to build with it,
    # Wine to run the programs and a virtual X server for Wine's windows; zlib for the tests that
    # damage PNG streams and mend their checksums.
    packages=(
        build-essential cmake g++-mingw-w64-x86-64-posix googletest libz-mingw-w64-dev
        wine wine64 xvfb xauth fonts-wine
    )
else
    packages=(
        build-essential cmake pkg-config
        libpixman-1-dev libfreetype-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core
        libpng-dev zlib1g-dev libsdl2-dev
        libgtest-dev libgmock-dev libbenchmark-dev
    )
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
