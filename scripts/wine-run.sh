#!/usr/bin/env bash
# Runs one Windows program of the build under Wine: the tests' emulator (see the toolchain file).
#
# Wine 8 now and then ends a program within its first tenth of a second, before any of the
# program's own code has run: status 1, nothing on either output. Measured here: about once in
# a few hundred starts on a busy machine, with one Wine server up throughout. Such a start is
# made once more, and said on the error output. A program that printed anything, ended with
# another status or ran longer keeps what it did, so a program that really fails at its start
# fails both times and the test with it.
set -uo pipefail
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    start=$(date +%s%N)
    wine "$@" >"$out" 2>"$err"
    status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    if [ "$attempt" = 1 ] && [ "$status" = 1 ] && [ "$elapsed_ms" -lt 1000 ] &&
        [ ! -s "$out" ] && [ ! -s "$err" ]; then
        echo "wine-run: $1 ended after $elapsed_ms ms with status 1 and printed nothing;" \
            "starting it once more" >&2
        continue
    fi
    break
done
cat "$out"
cat "$err" >&2
exit "$status"
