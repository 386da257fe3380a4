#!/usr/bin/env bash
# Takes the README's pictures of the programs running on Wine (docs/pictures/*-wine.png): each
# program of demos/programs.txt, its Windows build hovered over a button of its bar, pictured by
# the Windows host from the screen and cut to its window. The window's size and the button come
# from the form's own layout (the host's "layout" command). Needs the native build's png_crop.
#   tools/readme_pictures/update-wine.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target png_crop
mapfile -t programs < <(grep -v '^#' demos/programs.txt)
bash scripts/build-windows.sh "${programs[@]}"
source scripts/wine-env.sh
shots="$wine_env_dir/shots"
mkdir -p "$shots"
for program in "${programs[@]}"; do
    exe="build-windows/demos/$program/$program.exe"
    printf 'layout\n' >"$shots/$program-layout.txt"
    # (Lines of a Windows program end in CR LF.)
    layout=$(wine "$exe" --script "$shots/$program-layout.txt" --out "$shots/$program" | tr -d '\r')
    # The window's size (centred on the 1280 x 800 screen), and the middle one of the bar's
    # command buttons to hover (the menu button when the bar has no commands).
    read -r width height < <(sed -n 's/^layout: window \([0-9]*\) \([0-9]*\) .*/\1 \2/p' <<<"$layout")
    read -r x y < <(awk '$1 == "button:" { centre = int(($2 + $4) / 2) " " int(($3 + $5) / 2) }
                         $6 == "command" { commands[n++] = centre }
                         $6 == "menu" && menu == "" { menu = centre }
                         END { print (n ? commands[int((n - 1) / 2)] : menu) }' <<<"$layout")
    if [ -z "${width:-}" ] || [ -z "${x:-}" ]; then
        echo "update-wine.sh: $program reported no layout or no button:" >&2
        echo "$layout" >&2
        exit 1
    fi
    # The host starts a script once the form is up (shown, active, painted), and each command
    # once the one before has been handled and painted: no fixed waits.
    printf 'wmove %s %s\nsnap wine\n' "$x" "$y" >"$shots/$program.txt"
    wine "$exe" --script "$shots/$program.txt" --out "$shots/$program" >/dev/null
    margin=10
    build/tools/readme_pictures/png_crop "$shots/$program/wine.png" "docs/pictures/$program-wine.png" \
        $(((1280 - width) / 2 - margin)) $(((800 - height) / 2 - margin)) \
        $((width + 2 * margin)) $((height + 2 * margin))
done
echo "docs/pictures: the programs on Wine taken again"
