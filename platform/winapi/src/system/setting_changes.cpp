// Settings changed while programs run: the setting, then the messages the real system sends
// for it, then every frame drawn again in the new setting.
#include "winapi/desktop.h"
#include "windows/window_manager.h"

#include <vector>

using winapi::detail::WindowManager;

namespace {

// Every window, the top of the z-order first; a window that dies on the way is skipped.
void TellEveryWindow(UINT AMessage, WPARAM AWParam, LPARAM ALParam) {
    const std::vector<HWND> windows = WindowManager::Instance().ZOrder();
    for (HWND window : windows)
        if (IsWindow(window))
            SendMessageW(window, AMessage, AWParam, ALParam);
}

// Every visible frame painted again; with ARecalculate its size is asked again first
// (WM_NCCALCSIZE), as after a change of the system's measures.
void RedrawFrames(bool ARecalculate) {
    const std::vector<HWND> windows = WindowManager::Instance().ZOrder();
    for (HWND window : windows) {
        if (!IsWindow(window) || !IsWindowVisible(window))
            continue;
        if (ARecalculate)
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                             SWP_NOACTIVATE);
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

} // namespace

bool sim::ChangeThemes(bool AOn) {
    if (GetSettings().Themes == AOn)
        return false;
    GetSettings().Themes = AOn;
    TellEveryWindow(WM_THEMECHANGED, 0, 0);
    RedrawFrames(false);
    return true;
}

bool sim::ChangeComposition(bool AOn) {
    Settings& s = GetSettings();
    // Composition exists from release 6.0 on, and is always on from Windows 8.
    if (s.VersionMajor < 6 || FlatFrames() || s.Composition == AOn)
        return false;
    s.Composition = AOn;
    TellEveryWindow(WM_DWMCOMPOSITIONCHANGED, 0, 0);
    RedrawFrames(false);
    return true;
}

bool sim::ChangeCaptionFont(LONG AHeight) {
    if (AHeight == 0 || GetSettings().CaptionFontHeight == AHeight)
        return false;
    GetSettings().CaptionFontHeight = AHeight;
    static const WCHAR area[] = u"WindowMetrics";
    TellEveryWindow(WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, reinterpret_cast<LPARAM>(area));
    RedrawFrames(true);
    return true;
}

bool sim::ChangeSysColor(int AIndex, COLORREF AColor) {
    auto& colors = GetSettings().SysColors;
    if (AIndex < 0 || AIndex >= static_cast<int>(colors.size()) ||
        colors[static_cast<std::size_t>(AIndex)] == AColor)
        return false;
    colors[static_cast<std::size_t>(AIndex)] = AColor;
    TellEveryWindow(WM_SYSCOLORCHANGE, 0, 0);
    RedrawFrames(false);
    return true;
}

bool sim::ChangeAppMode(bool ALight) {
    Settings& s = GetSettings();
    if (!FlatFrames() || s.AppsUseLightTheme == ALight)
        return false;
    s.AppsUseLightTheme = ALight;
    // The area Windows names with the change of the app mode (and of the accent colour).
    static const WCHAR area[] = u"ImmersiveColorSet";
    TellEveryWindow(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
    RedrawFrames(false);
    return true;
}
