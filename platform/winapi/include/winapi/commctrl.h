#pragma once
// comctl32: the common control classes. Only the tooltip window class exists here; it is the
// system's hint window (info colours, a one-pixel border, its window text).

#include "winapi/winuser.h"

inline constexpr const WCHAR* TOOLTIPS_CLASSW = u"tooltips_class32";

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004; // includes the tooltip class

// Registers the classes named in dwICC (the tooltip class for ICC_BAR_CLASSES or
// ICC_WIN95_CLASSES). Registering again is harmless.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);
void InitCommonControls();
