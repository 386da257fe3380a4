// The system's hint window class (the tooltip class of the common controls): a popup the
// system paints with the info colours, a one-pixel border and the window's text. Its owner
// creates, sizes and shows it; each time it is shown it reports "hint: X Y TEXT".
#include "popups/popup_support.h"
#include "winapi/commctrl.h"
#include "windows/window_manager.h"
#include "winutil/Dpi.h"
#include "winutil/Text.h"

#include <set>

namespace winapi::detail {

namespace {

constexpr int TextLeft = 4, TextTop = 2; // at 96 DPI; they scale with the hint's

// Hints shown and not hidden since: a show while already shown reports nothing.
std::set<HWND>& ShownHints() {
    static std::set<HWND> shown;
    return shown;
}

// The text the hint was given: the class does not answer WM_GETTEXT with it.
std::u16string HintText(HWND AWnd) {
    const Window* window = WindowManager::Instance().Get(AWnd);
    return window ? window->Text : std::u16string();
}

void PaintHint(HWND AWnd, HDC ADC) {
    RECT client{};
    GetClientRect(AWnd, &client);
    FillSolid(ADC, client, GetSysColor(COLOR_INFOBK));
    OutlineRect(ADC, client, GetSysColor(COLOR_INFOTEXT));

    std::u16string text = HintText(AWnd);
    const UINT dpi = PopupDpi(AWnd);
    const int textLeft = winutil::ScaleForDpi(TextLeft, dpi);
    HFONT font = CreateSystemFont(SystemFont::Status, dpi);
    const winutil::FontObject fontGuard(font);
    const winutil::SelectedObject selectFont(ADC, font);
    SetBkMode(ADC, TRANSPARENT);
    SetTextColor(ADC, GetSysColor(COLOR_INFOTEXT));
    TEXTMETRICW tm{};
    GetTextMetricsW(ADC, &tm);
    int y = winutil::ScaleForDpi(TextTop, dpi);
    for (const std::u16string& line : SplitLines(text)) {
        RECT r{textLeft, y, client.right - textLeft + 2, y + tm.tmHeight};
        if (!line.empty())
            DrawTextW(ADC, line.c_str(), static_cast<int>(line.size()), &r,
                      DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        y += tm.tmHeight;
    }
}

void ReportShown(HWND AWnd) {
    if (!ShownHints().insert(AWnd).second)
        return;
    RECT r{};
    GetWindowRect(AWnd, &r);
    std::u16string text = HintText(AWnd);
    for (char16_t& c : text)
        if (c == u'\r' || c == u'\n')
            c = u' '; // the event is one line
    sim::EmitEvent("hint: " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                   winutil::ToUtf8(text));
}

LRESULT HintWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    switch (AMsg) {
    case WM_NCCREATE:
        // Hints float above everything, whatever style their creator asked for.
        SetWindowLongPtrW(AWnd, GWL_EXSTYLE,
                          GetWindowLongPtrW(AWnd, GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse reaches what lies below the hint
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1; // the paint covers the client
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        if (HDC dc = BeginPaint(AWnd, &ps))
            PaintHint(AWnd, dc);
        EndPaint(AWnd, &ps);
        return 0;
    }
    case WM_GETTEXTLENGTH:
        return 0;
    case WM_GETTEXT:
        // The tooltip class answers with its current tool's text, and this window has no
        // tools (checked on Wine): the text it was given is only what it paints and reports.
        if (AWParam > 0 && ALParam != 0)
            *reinterpret_cast<WCHAR*>(ALParam) = 0;
        return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
        InvalidateRect(AWnd, nullptr, FALSE);
        return result;
    }
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(ALParam);
        if (pos && (pos->flags & SWP_HIDEWINDOW))
            ShownHints().erase(AWnd);
        else if (pos && (pos->flags & SWP_SHOWWINDOW) && IsWindowVisible(AWnd))
            ReportShown(AWnd);
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }
    case WM_NCDESTROY:
        ShownHints().erase(AWnd);
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    default:
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }
}

} // namespace

} // namespace winapi::detail

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX))
        return FALSE;
    if (picce->dwICC & (ICC_BAR_CLASSES | ICC_WIN95_CLASSES))
        winapi::detail::EnsureSystemClass(TOOLTIPS_CLASSW, winapi::detail::HintWindowProc,
                                          CS_DROPSHADOW);
    return TRUE;
}

void InitCommonControls() {
    const INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
}
