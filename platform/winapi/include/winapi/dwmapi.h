#pragma once
// dwmapi: desktop composition and the per-window non-client rendering attributes.

#include "winapi/winuser.h"

inline constexpr DWORD DWMWA_NCRENDERING_ENABLED = 1;
inline constexpr DWORD DWMWA_NCRENDERING_POLICY = 2;
inline constexpr DWORD DWMWA_TRANSITIONS_FORCEDISABLED = 3;
inline constexpr DWORD DWMWA_ALLOW_NCPAINT = 4;
inline constexpr int DWMNCRP_USEWINDOWSTYLE = 0;
inline constexpr int DWMNCRP_DISABLED = 1;
inline constexpr int DWMNCRP_ENABLED = 2;
inline constexpr HRESULT DWM_E_COMPOSITIONDISABLED = static_cast<HRESULT>(0x80263001);

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD dwAttribute, LPCVOID pvAttribute, DWORD cbAttribute);
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute);
