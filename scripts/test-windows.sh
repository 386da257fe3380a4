#!/usr/bin/env bash
# The Windows build on Wine: installs the cross compiler, Wine and Xvfb from Debian's packages,
# cross-compiles into build-windows/ (scripts/build-windows.sh) and runs its tests under Wine, in
# a fresh Wine prefix on a private Xvfb display (scripts/wine-env.sh): everything in the classic
# look, then the scenario scripts once more with the prefix's visual style on, then once more at
# 150 % in a second prefix whose system DPI is 144.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh
source scripts/wine-env.sh
# The programs that Wine ended before they began and scripts/wine-run.sh started once more.
wine_restarts() {
    grep -h '^wine-run: ' build-windows/Testing/Temporary/LastTest.log || true
}
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --label-exclude 'themed-prefix|dpi-prefix'
wine_restarts
# The programs once more with the prefix's visual style on: the components' themed drawing on a
# real theme implementation.
wine_env_visual_style 1
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --label-regex themed-prefix
wine_restarts
# The scenario scripts at 150 %: a prefix and a display of their own, the prefix at 144 DPI and
# the display 1920 x 1200, as the stand-in's screen for these tests.
(
    export KIVO_WINE_DPI=144 KIVO_WINE_SCREEN=1920x1200
    source scripts/wine-env.sh
    ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --label-regex dpi-prefix
    wine_restarts
)
