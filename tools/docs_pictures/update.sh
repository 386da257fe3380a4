#!/usr/bin/env bash
# Sets up a fresh machine and takes the help's pictures again (docs/pictures): the caption-bar
# components on small forms in each look and state.
#   tools/docs_pictures/update.sh [BUILD_DIR]    (build/ unless named)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bash scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target docs_pictures
