#!/usr/bin/env bash
# Soaks the programs under AddressSanitizer and UndefinedBehaviorSanitizer: each program driven
# by a long seeded random script through the headless runner (scripts/soak.py, which finds the
# program's buttons through the runner's "layout" command).
#   scripts/soak.sh [PROGRAM...] [--steps N] [--seed S] [--short]
# Default: every program of demos/programs.txt, 20000 steps each, a fresh seed each run
# (printed; --seed with the same --steps replays a run). --short is 2000 steps (CI).
# The programs are built in build-asan/, as scripts/test.sh --sanitize builds them.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=()
steps=20000
seed=()
while [ $# -gt 0 ]; do
    case "$1" in
    --steps) steps=$2; shift 2 ;;
    --seed) seed=(--seed "$2"); shift 2 ;;
    --short) steps=2000; shift ;;
    -*) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
    *) programs+=("$1"); shift ;;
    esac
done
if [ ${#programs[@]} -eq 0 ]; then
    mapfile -t programs < <(grep -v '^#' demos/programs.txt)
fi
bash scripts/install-deps.sh
command -v python3 >/dev/null || bash scripts/install-fuzz-deps.sh
build=build-asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON -DKIVO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}"
# A small quarantine: freed memory kept for use-after-free checks would otherwise hide how the
# program's own memory moves (it fills to 256 MB and wanders).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for p in "${programs[@]}"; do
    python3 scripts/soak.py "$p" "$build/demos/$p/$p" --steps "$steps" "${seed[@]}" \
        --out "$build/soak" || failed=1
done
exit $failed
