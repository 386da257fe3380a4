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

} // namespace winutil
