#pragma once
// uxtheme: the built-in visual style, its caption parts and composited, glowing text.

#include "winapi/winuser.h"

// Window class parts and states.
inline constexpr int WP_CAPTION = 1;
inline constexpr int WP_SMALLCAPTION = 2;
inline constexpr int WP_MINCAPTION = 3;
inline constexpr int WP_MAXCAPTION = 5;
inline constexpr int WP_FRAMELEFT = 7;
inline constexpr int WP_FRAMERIGHT = 8;
inline constexpr int WP_FRAMEBOTTOM = 9;
inline constexpr int WP_SYSBUTTON = 13;
inline constexpr int WP_MINBUTTON = 15;
inline constexpr int WP_MAXBUTTON = 17;
inline constexpr int WP_CLOSEBUTTON = 18;
inline constexpr int WP_RESTOREBUTTON = 21;
inline constexpr int CS_ACTIVE = 1;
inline constexpr int CS_INACTIVE = 2;
inline constexpr int CS_DISABLED = 3;
inline constexpr int MXCS_ACTIVE = 1;
inline constexpr int MXCS_INACTIVE = 2;
inline constexpr int MXCS_DISABLED = 3;
inline constexpr int FS_ACTIVE = 1;
inline constexpr int FS_INACTIVE = 2;
// Caption buttons (WP_MINBUTTON, WP_MAXBUTTON, WP_CLOSEBUTTON, WP_RESTOREBUTTON).
inline constexpr int CBS_NORMAL = 1;
inline constexpr int CBS_HOT = 2;
inline constexpr int CBS_PUSHED = 3;
inline constexpr int CBS_DISABLED = 4;
inline constexpr int CBS_INACTIVE = 5;

HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList); // "window" is the one class it knows
// The parts drawn at dpi. OpenThemeData takes the window's DPI, or the system's without one.
HTHEME OpenThemeDataForDpi(HWND hwnd, LPCWSTR pszClassList, UINT dpi);
HRESULT CloseThemeData(HTHEME hTheme);
BOOL IsThemeActive();
BOOL IsAppThemed();
HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCRECT pRect,
                            LPCRECT pClipRect);

inline constexpr DWORD DTT_TEXTCOLOR = 1u << 0;
inline constexpr DWORD DTT_BORDERCOLOR = 1u << 1;
inline constexpr DWORD DTT_SHADOWCOLOR = 1u << 2;
inline constexpr DWORD DTT_SHADOWTYPE = 1u << 3;
inline constexpr DWORD DTT_SHADOWOFFSET = 1u << 4;
inline constexpr DWORD DTT_BORDERSIZE = 1u << 5;
inline constexpr DWORD DTT_FONTPROP = 1u << 6;
inline constexpr DWORD DTT_COLORPROP = 1u << 7;
inline constexpr DWORD DTT_STATEID = 1u << 8;
inline constexpr DWORD DTT_CALCRECT = 1u << 9;
inline constexpr DWORD DTT_APPLYOVERLAY = 1u << 10;
inline constexpr DWORD DTT_GLOWSIZE = 1u << 11;
inline constexpr DWORD DTT_CALLBACK = 1u << 12;
inline constexpr DWORD DTT_COMPOSITED = 1u << 13;

using DTT_CALLBACK_PROC = int (*)(HDC hdc, LPWSTR pszText, int cchText, LPRECT prc,
                                  UINT dwFlags, LPARAM lParam);

struct DTTOPTS {
    DWORD dwSize; // 64, the 32-bit record; the fields up to iGlowSize lie alike in both layouts
    DWORD dwFlags;
    COLORREF crText;
    COLORREF crBorder;
    COLORREF crShadow;
    int iTextShadowType;
    POINT ptShadowOffset;
    int iBorderSize;
    int iFontPropId;
    int iColorPropId;
    int iStateId;
    BOOL fApplyOverlay;
    int iGlowSize;
    DTT_CALLBACK_PROC pfnDrawTextCallback;
    LPARAM lParam;
};

HRESULT DrawThemeTextEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText,
                        int cchText, DWORD dwTextFlags, LPRECT pRect, const DTTOPTS* pOptions);
