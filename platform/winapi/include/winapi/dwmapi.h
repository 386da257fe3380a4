/*
 * Declares what is needed to ask whether composition is on and to read or write one window
 * attribute at a time. A DWMWA_ number selects the attribute, and the caller's untyped buffer must
 * match the type that attribute uses.
 */
#pragma once
// dwmapi: desktop composition and the per-window non-client rendering attributes.

#include "winapi/winuser.h"

inline constexpr DWORD DWMWA_NCRENDERING_ENABLED = 1;
inline constexpr DWORD DWMWA_NCRENDERING_POLICY = 2;
inline constexpr DWORD DWMWA_TRANSITIONS_FORCEDISABLED = 3;
inline constexpr DWORD DWMWA_ALLOW_NCPAINT = 4;
inline constexpr DWORD DWMWA_CAPTION_BUTTON_BOUNDS = 5;
inline constexpr DWORD DWMWA_EXTENDED_FRAME_BOUNDS = 9;
// Windows 10 from build 18985 (19 before it, from build 17763).
inline constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
// Windows 11 (build 22000 and later).
inline constexpr DWORD DWMWA_WINDOW_CORNER_PREFERENCE = 33;
inline constexpr DWORD DWMWA_BORDER_COLOR = 34;
inline constexpr DWORD DWMWA_CAPTION_COLOR = 35;
inline constexpr DWORD DWMWA_TEXT_COLOR = 36;
// Values for DWMWA_WINDOW_CORNER_PREFERENCE.
inline constexpr int DWMWCP_DEFAULT = 0;
inline constexpr int DWMWCP_DONOTROUND = 1;
inline constexpr int DWMWCP_ROUND = 2;
inline constexpr int DWMWCP_ROUNDSMALL = 3;
// An ordinary COLORREF has a zero top byte, so these two markers cannot collide with a real
// colour.
inline constexpr COLORREF DWMWA_COLOR_DEFAULT = 0xFFFFFFFF;
inline constexpr COLORREF DWMWA_COLOR_NONE = 0xFFFFFFFE;
// Values for DWMWA_NCRENDERING_POLICY.
inline constexpr int DWMNCRP_USEWINDOWSTYLE = 0;
inline constexpr int DWMNCRP_DISABLED = 1;
inline constexpr int DWMNCRP_ENABLED = 2;
// The cast makes the value negative, as failure codes are.
inline constexpr HRESULT DWM_E_COMPOSITIONDISABLED = static_cast<HRESULT>(0x80263001);

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD dwAttribute, LPCVOID pvAttribute, DWORD cbAttribute);
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute);
