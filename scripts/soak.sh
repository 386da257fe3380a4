#!/usr/bin/env bash
# Soaks the programs: each program driven by a long seeded random script (scripts/soak.py, which
# finds the program's buttons through the host's "layout" command) while its GDI and USER objects
# and its memory are watched.
#   scripts/soak.sh [PROGRAM...] [--steps N] [--seed S] [--short] [--wine]
# Default: every program of demos/programs.txt, 20000 steps each, a fresh seed each run
# (printed; --seed with the same --steps replays a run). --short is 2000 steps (CI).
# On the simulated desktop the programs run under AddressSanitizer and
# UndefinedBehaviorSanitizer, built in build-asan/ as scripts/test.sh --sanitize builds them.
# With --wine the Windows programs (build-windows/) run on Wine with real input, all at once, each
# in a Wine prefix and on an Xvfb display of its own; there the waits take real time, some ten
# minutes for 2000 steps.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=()
steps=20000
seed=()
wine=false
while [ $# -gt 0 ]; do
    case "$1" in
    --steps) steps=$2; shift 2 ;;
    --seed) seed=(--seed "$2"); shift 2 ;;
    --short) steps=2000; shift ;;
    --wine) wine=true; shift ;;
    -*) echo "soak.sh: unknown option $1" >&2; exit 2 ;;
    *) programs+=("$1"); shift ;;
    esac
done
if [ ${#programs[@]} -eq 0 ]; then
    mapfile -t programs < <(grep -v '^#' demos/programs.txt)
fi

soak_on_the_simulated_desktop() {
    bash scripts/install-deps.sh
    command -v python3 >/dev/null || bash scripts/install-fuzz-deps.sh
    local build=build-asan
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON -DKIVO_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target "${programs[@]}"
    # A small quarantine: freed memory kept for use-after-free checks would otherwise hide how
    # the program's own memory moves (it fills to 256 MB and wanders).
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    local failed=0 p
    for p in "${programs[@]}"; do
        python3 scripts/soak.py "$p" "$build/demos/$p/$p" --steps "$steps" "${seed[@]}" \
            --out "$build/soak" || failed=1
    done
    return $failed
}

# Real input goes to whatever window is under the pointer: each program gets a screen of its
# own, and a Wine prefix of its own (scripts/wine-env.sh, sourced in a subshell, which takes both
# away when it ends).
soak_on_wine() {
    bash scripts/build-windows.sh "${programs[@]}"
    command -v python3 >/dev/null || bash scripts/install-fuzz-deps.sh
    local build=build-windows pids=() failed=0 p pid
    for p in "${programs[@]}"; do
        (
            source scripts/wine-env.sh
            python3 scripts/soak.py "$p" "$build/demos/$p/$p.exe" --wine --steps "$steps" \
                "${seed[@]}" --out "$build/soak"
        ) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    return $failed
}

if $wine; then
    soak_on_wine
else
    soak_on_the_simulated_desktop
fi
