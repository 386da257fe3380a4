#!/usr/bin/env bash
# The benchmarks of the Windows build, run on Wine, and the same benchmarks on the stand-in, so
# that their ratios can be set side by side (bench/on-windows.txt names them). Run by hand, not
# by CI.
#
#   scripts/bench-windows.sh [BENCHMARK OPTIONS]             on Wine: build-windows-bench/,
#                                                            Release, in a fresh Wine prefix on
#                                                            a private display (wine-env.sh)
#   scripts/bench-windows.sh --stand-in [BENCHMARK OPTIONS]  on the stand-in: build-bench/,
#                                                            RelWithDebInfo as scripts/test.sh
#
# BENCHMARK OPTIONS go to every benchmark, e.g. --benchmark_filter=Hover or
# --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#
# Google Benchmark is not packaged for the cross compiler. Debian's sources of it (the version
# of the stand-in's libbenchmark-dev when that is installed) are fetched with apt-get into
# build-windows-bench/google-benchmark/, unpacked with Debian's patches, and built with the cross compiler as
# part of the build (KIVO_BENCHMARK_SOURCE_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t benchmarks < <(grep -v '^#' bench/on-windows.txt)

if [ "${1:-}" = "--stand-in" ]; then
    shift
    bash scripts/install-deps.sh
    build=build-bench
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target "${benchmarks[@]}" -j"$(nproc)"
    for name in "${benchmarks[@]}"; do
        "$build/bench/$name" "$@"
    done
    exit 0
fi

# Fetches Debian's source package of Google Benchmark into the folder $1 and unpacks it into
# $1/src, once.
fetch_benchmark_sources() {
    local dir=$1
    [ -f "$dir/src/CMakeLists.txt" ] && return
    mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial"
    printf 'deb-src http://deb.debian.org/debian bookworm main\n' >"$dir/apt/sources.list"
    local apt_options=(-o "Dir::Etc::SourceList=$dir/apt/sources.list"
                       -o Dir::Etc::SourceParts=/dev/null -o "Dir::State::Lists=$dir/apt/lists"
                       -o "Dir::Cache=$dir/apt/cache")
    local package=benchmark version
    version=$(dpkg-query -W -f='${Version}' libbenchmark-dev 2>/dev/null || true)
    [ -n "$version" ] && package="benchmark=$version"
    apt-get "${apt_options[@]}" update -qq
    (cd "$dir" && apt-get "${apt_options[@]}" source --download-only "$package")
    rm -rf "$dir/src"
    if command -v dpkg-source >/dev/null; then
        # apt-get has checked the files against Debian's signed index; dpkg-source has no
        # keyring of its own to check them again.
        dpkg-source --no-check -x "$dir"/benchmark_*.dsc "$dir/src" >/dev/null
    else
        echo "dpkg-source is missing: Google Benchmark is built without Debian's patches" >&2
        mkdir -p "$dir/src"
        tar -xzf "$dir"/benchmark_*.orig.tar.gz -C "$dir/src" --strip-components=1
    fi
}

bash scripts/install-deps.sh --windows
build=build-windows-bench
fetch_benchmark_sources "$PWD/$build/google-benchmark"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DKIVO_BENCHMARK_SOURCE_DIR="$PWD/$build/google-benchmark/src" \
      >/dev/null
cmake --build "$build" --target "${benchmarks[@]}" -j"$(nproc)"
source scripts/wine-env.sh
for name in "${benchmarks[@]}"; do
    wine "$build/bench/$name.exe" "$@"
done
