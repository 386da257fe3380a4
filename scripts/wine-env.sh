# Sourced by the scripts that run the Windows build: a private Xvfb display and a fresh Wine
# prefix, both taken away when the calling script exits.
#
# KIVO_WINE_DPI (96 unless set) is the prefix's system DPI (LogPixels), and KIVO_WINE_SCREEN
# (1280x800 unless set) the display's size: 144 on 1920x1200 is a screen at 150 %.
#
# The prefix is set so that Wine draws the windows' frames itself (X11 driver: Decorated=N,
# Managed=N), as Windows does, instead of leaving them to an X window manager: the frame the
# components meet is then the system's own. It runs in the classic look (see below).
wine_env_dir=$(mktemp -d)
wine_env_xvfb=
wine_env_cleanup() {
    WINEPREFIX="$wine_env_dir/prefix" wineserver -k 2>/dev/null || true
    [ -n "$wine_env_xvfb" ] && kill "$wine_env_xvfb" 2>/dev/null || true
    rm -rf "$wine_env_dir"
}
trap wine_env_cleanup EXIT
# The simulated desktop's screen size, so that the scripts' screen points mean the same place.
Xvfb -displayfd 3 -screen 0 "${KIVO_WINE_SCREEN:-1280x800}x24" -nolisten tcp \
    3>"$wine_env_dir/display" 2>/dev/null &
wine_env_xvfb=$!
for _ in $(seq 100); do [ -s "$wine_env_dir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$wine_env_dir/display")"
export WINEPREFIX="$wine_env_dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
# Debian's Wine does not find the Marlett font in its own data folder, and the frame draws its
# caption buttons with it: the prefix gets a copy.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# Wine reports its own visual style as active but draws every frame in the classic manner; the
# components draw their bar in the look the system reports, so the prefix runs without the
# style, as Windows does in its classic look. wine_env_visual_style 1 turns it on for the
# programs started after it (a program reads it when it starts): the components then draw
# their caption with the theme's caption part and text, on Wine's own theme.
wine_env_visual_style() {
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager' /v ThemeActive \
        /d "$1" /f >/dev/null 2>&1
}
wine_env_visual_style 0
# The frame metrics of the Windows release the stand-in follows (Wine's own are smaller): a
# 22-pixel caption (SM_CYCAPTION, one more than the caption height set here, in twips) and
# 26-pixel caption buttons, so that a script's points and the event lines mean the same places.
metrics='HKCU\Control Panel\Desktop\WindowMetrics'
wine reg add "$metrics" /v CaptionHeight /d -315 /f >/dev/null 2>&1
wine reg add "$metrics" /v CaptionWidth /d -390 /f >/dev/null 2>&1
# The system DPI a new program starts with. Wine scales the metrics above (in twips) by it, and
# a program aware of DPI is told it; Wine moves no window between DPIs.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${KIVO_WINE_DPI:-96}" /f \
    >/dev/null 2>&1
# The manifest tests (tests/windows/manifest_check.cpp) run as on Windows 10: a manifest decides
# the version a program is told only on a release after Windows 8, and the prefix reports 7.
for program in manifest.exe without_manifest.exe; do
    wine reg add 'HKCU\Software\Wine\AppDefaults\'"$program" /v Version /d win10 /f \
        >/dev/null 2>&1
done
# One server for the whole run, started here with no output of anyone's. Left to itself it
# would end three seconds after its last program and start again with the next, from that
# program: a test runner then waits for the server (which holds the test's output open) as
# long as any other test keeps it alive, and a program that starts while it is ending can
# fail before its first line. The registry lives in the server, so what is set above and in
# wine_env_visual_style reaches every program started after it.
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
