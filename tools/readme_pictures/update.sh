#!/usr/bin/env bash
# Sets up a fresh machine and takes the README's pictures again (docs/pictures), from
# barshow's tour in the three looks.
#   tools/readme_pictures/update.sh [BUILD_DIR]    (build/ unless named)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target readme_pictures
