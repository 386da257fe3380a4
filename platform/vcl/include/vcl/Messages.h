#pragma once
// The message record a control's window procedure receives, and the component library's own
// messages (CM_*), which travel through the same WindowProc but never reach the system.

#include "vcl/System.h"

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    WORD WParamLo() const { return LOWORD(WParam); }
    WORD WParamHi() const { return HIWORD(WParam); }
    WORD LParamLo() const { return LOWORD(static_cast<DWORD_PTR>(LParam)); }
    WORD LParamHi() const { return HIWORD(static_cast<DWORD_PTR>(LParam)); }
};

// A window procedure as a method: WindowProc can be replaced by anyone who keeps the old one
// and passes on what it does not handle.
using TWndMethod = TEvent<void(TMessage& Message)>;

// Component messages. They sit above the range applications use for WM_USER + n, as the
// platform's own do.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 11;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 12;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 13;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 15;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 16;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 23;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
