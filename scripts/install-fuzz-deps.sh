#!/usr/bin/env bash
# Installs what the fuzzers need beyond the normal build (clang with libFuzzer and the
# sanitizer runtimes, python3 for the seed corpora), only what is missing. Used by
# scripts/fuzz.sh alone, so the normal test command stays lean.
set -euo pipefail
packages=(clang libclang-rt-dev python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
