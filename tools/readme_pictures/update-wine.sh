#!/usr/bin/env bash
# Takes the README's pictures of the programs running on Wine (docs/pictures/*-wine.png): each
# program's Windows build, hovered over a button of its bar, pictured by the Windows host from
# the screen and cut to its window. Needs the native build's png_crop as well.
#   tools/readme_pictures/update-wine.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
bash scripts/install-deps.sh --windows
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target png_crop
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j"$(nproc)" --target barshow barshow-lists knobshow
source scripts/wine-env.sh
shots="$wine_env_dir/shots"
mkdir -p "$shots"
# program, the window's width and height (centred on the 1280 x 800 screen), the point to hover
for entry in "barshow 651 456 172" "barshow-lists 651 456 172" "knobshow 588 385 60"; do
    read -r program width height hover <<<"$entry"
    printf 'wait 300\nwmove %s 11\nwait 200\nsnap wine\n' "$hover" >"$shots/$program.txt"
    wine "build-windows/demos/$program/$program.exe" --script "$shots/$program.txt" \
         --out "$shots/$program" >/dev/null
    margin=10
    build/tools/readme_pictures/png_crop "$shots/$program/wine.png" "docs/pictures/$program-wine.png" \
        $(((1280 - width) / 2 - margin)) $(((800 - height) / 2 - margin)) \
        $((width + 2 * margin)) $((height + 2 * margin))
done
echo "docs/pictures: the programs on Wine taken again"
