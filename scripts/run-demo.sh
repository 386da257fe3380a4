#!/usr/bin/env bash
# Sets up a fresh machine, builds one demonstration program and runs it.
#   scripts/run-demo.sh [PROGRAM] [OPTIONS...]
# PROGRAM is one of demos/programs.txt, barshow by default; the options go to the program
# (see the README). Only the program is built, not the tests or the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
program=barshow
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    program=$1
    shift
fi
if ! grep -qx -- "$program" demos/programs.txt; then
    echo "run-demo.sh: no program '$program'; the programs are: $(grep -v '^#' demos/programs.txt | tr '\n' ' ')" >&2
    exit 2
fi
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target "$program"
exec "build/demos/$program/$program" "$@"
