#pragma once
// The Windows declarations: the real headers on Windows, the stand-in's elsewhere. The one
// place where the code above the platform chooses between the two.

#if defined(_WIN32)
// windows.h first: the others build on its types.
#include <windows.h>

#include <commctrl.h>
#include <dwmapi.h>
#include <oleacc.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <windowsx.h>
#else
#include "winapi/commctrl.h"
#include "winapi/windows.h"

// Accessibility builds on windows.h's types.
#include "winapi/oleacc.h"
#endif

namespace winutil {

// The system's wide text and the program's UTF-16 strings are the same 16-bit units; only the
// character type differs (wchar_t on Windows, char16_t in the program and the stand-in). These
// are the one crossing point between the two.
inline const WCHAR* Wide(const char16_t* AText) {
    return reinterpret_cast<const WCHAR*>(AText);
}
inline WCHAR* Wide(char16_t* AText) {
    return reinterpret_cast<WCHAR*>(AText);
}
inline const char16_t* Utf16(const WCHAR* AText) {
    return reinterpret_cast<const char16_t*>(AText);
}
inline char16_t* Utf16(WCHAR* AText) {
    return reinterpret_cast<char16_t*>(AText);
}

static_assert(sizeof(WCHAR) == sizeof(char16_t));

// AWindow's client area in its window rectangle's coordinates (the origin at the window's
// top-left corner). Also for a mirrored window, whose client origin lies at the client area's
// right edge: MapWindowPoints takes the two corners as a rectangle and keeps left below right.
inline bool ClientRectInWindow(HWND AWindow, RECT& ARect) {
    RECT window{}, client{};
    if (!GetWindowRect(AWindow, &window) || !GetClientRect(AWindow, &client))
        return false;
    MapWindowPoints(AWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window.left, -window.top);
    ARect = client;
    return true;
}

} // namespace winutil
