#!/usr/bin/env bash
# Sets up a fresh machine, builds and runs the main demonstration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/demos/barshow/barshow ]; then
    exec build/demos/barshow/barshow "$@"
fi
echo "No demonstration program exists yet; the platform layers and their tests are in place."
