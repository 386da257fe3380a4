#pragma once
// The running Windows version, as the components ask for it.

#include "winutil/Win32.h"

namespace winutil {

// Major and minor version of the running system; 0.0 when the system will not tell.
inline OSVERSIONINFOW WindowsVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info))
        info.dwMajorVersion = info.dwMinorVersion = 0;
    return info;
}

// Windows Vista (6.0), whose glass frame needs the components' extra care.
inline bool IsWindowsVista() {
    const OSVERSIONINFOW info = WindowsVersion();
    return info.dwMajorVersion == 6 && info.dwMinorVersion == 0;
}

// Windows 10 or later (11 reports 10.0 too), whose frames are flat and always composed.
inline bool IsWindows10OrLater() {
    return WindowsVersion().dwMajorVersion >= 10;
}

// Windows 11: Windows 10's version with a build of 22000 or later.
inline bool IsWindows11OrLater() {
    const OSVERSIONINFOW info = WindowsVersion();
    return info.dwMajorVersion >= 10 && info.dwBuildNumber >= 22000;
}

// Where Windows 10 and 11 put a window's caption buttons (DWMWA_CAPTION_BUTTON_BOUNDS, window
// coordinates), on the flat frames they draw in the compositor. False on earlier releases, where
// composition is off (Wine reports Windows 10 without it) and where the window has none.
inline bool FlatFrameCaptionButtons(HWND AWindow, RECT& ABounds) {
    BOOL composed = FALSE;
    RECT bounds{};
    if (AWindow == nullptr || !IsWindows10OrLater() || FAILED(DwmIsCompositionEnabled(&composed)) ||
        !composed ||
        FAILED(
            DwmGetWindowAttribute(AWindow, DWMWA_CAPTION_BUTTON_BOUNDS, &bounds, sizeof bounds)) ||
        bounds.right <= bounds.left)
        return false;
    ABounds = bounds;
    return true;
}

} // namespace winutil
