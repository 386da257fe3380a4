#!/usr/bin/env bash
# The Windows build on Wine: installs the cross compiler, Wine and Xvfb from Debian's packages,
# cross-compiles into build-windows/ (scripts/build-windows.sh) and runs its tests under Wine, in
# a fresh Wine prefix on a private Xvfb display (scripts/wine-env.sh): everything in the classic
# look, then the scenario scripts once more with the prefix's visual style on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh
source scripts/wine-env.sh
# The programs that Wine ended before they began and scripts/wine-run.sh started once more.
wine_restarts() {
    grep -h '^wine-run: ' build-windows/Testing/Temporary/LastTest.log || true
}
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --label-exclude themed-prefix
wine_restarts
# The programs once more with the prefix's visual style on: the components' themed drawing on a
# real theme implementation.
wine_env_visual_style 1
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" --label-regex themed-prefix
wine_restarts
