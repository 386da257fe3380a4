#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs one of them, or all in turn, for a given time each.
#   scripts/fuzz.sh [TARGET|all] [SECONDS]      default: all, 60 seconds each
# TARGET is one of: form_resource picture_data png image_list bitmap script.
# Each target starts from a seed corpus made from the project's resources and pictures
# (scripts/fuzz_seeds.py) and keeps what it learns in build-fuzz/corpus/TARGET. An input that
# crashes, leaks, hangs (10 s) or runs out of memory is written to build-fuzz/findings/TARGET/;
# the script then exits with status 1. Replay one with: build-fuzz/fuzz/fuzz_TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."
all=(form_resource picture_data png image_list bitmap script)
which=${1:-all}
seconds=${2:-60}
if [ "$which" = all ]; then
    targets=("${all[@]}")
elif [[ " ${all[*]} " == *" $which "* ]]; then
    targets=("$which")
else
    echo "fuzz.sh: no target '$which'; the targets are: ${all[*]}" >&2
    exit 2
fi
bash scripts/install-deps.sh
bash scripts/install-fuzz-deps.sh
build=build-fuzz
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DKIVO_FUZZ=ON -DKIVO_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
rm -rf "$build/seeds"
python3 scripts/fuzz_seeds.py "$build/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
summary=()
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    findings="$build/findings/$t"
    mkdir -p "$corpus" "$findings"
    log="$build/fuzz-$t.log"
    echo "== fuzz_$t for ${seconds} s"
    dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    status=0
    "$build/fuzz/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$build/seeds/$t" \
        >"$log" 2>&1 || status=$?
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    size=$(grep -o "corp: [0-9]*" "$log" | tail -n 1 | grep -o "[0-9]*$" || true)
    line="fuzz_$t: ${runs:-0} executions, corpus ${size:-0} inputs ($(ls "$corpus" | wc -l) new kept in $corpus)"
    if [ "$status" -ne 0 ]; then
        line="$line, FAILED (status $status): $(ls "$findings" | tr '\n' ' ')"
        failed+=("$t")
        tail -n 40 "$log"
    fi
    summary+=("$line")
done
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: findings in ${failed[*]}; logs in $build/fuzz-TARGET.log" >&2
    exit 1
fi
