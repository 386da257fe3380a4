// MessageBoxW: the event line, and with a person to answer it a modal box window (caption,
// text, an OK button). Only MB_OK boxes exist here, so every answer is IDOK.
//
//   state     event                                   next
//   shown     press on OK                             pressed (the box takes the capture)
//   pressed   move off / back on OK                   pressed, drawn up / down
//   pressed   release on OK                           confirmed
//   pressed   release elsewhere                       shown
//   shown     Enter, Escape, Space, close (Alt+F4)    confirmed
//   any       quit or input ended                     confirmed, the quit posted again
#include "popups/popup_support.h"
#include "winapi/popups.h"
#include "windows/window_manager.h"
#include "winutil/Dpi.h"
#include "winutil/Text.h"

#include <algorithm>

namespace winapi::detail {

namespace {

constexpr const WCHAR* BoxClassName = u"#32770";
constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD BoxExStyle = WS_EX_DLGMODALFRAME;

// Client geometry of the default profile at 96 DPI; it scales with the box's DPI.
constexpr int TextMargin = 20;
constexpr int BandHeight = 42;
constexpr int ButtonWidth = 75, ButtonHeight = 23, ButtonMargin = 12;
constexpr int MinClientWidth = 180;

sim::MessageBoxMode gMode = sim::MessageBoxMode::ConfirmAtOnce;

struct Box {
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    int TextMargin = 0, BandHeight = 0; // at the box's DPI
    std::vector<std::u16string> Lines;
    int LineHeight = 0;
    SIZE Client{};
    RECT Button{};
    bool Tracking = false; // the press started on OK
    bool Down = false;     // OK drawn pressed
    bool Confirmed = false;
};

Box* BoxOf(HWND AWnd) {
    return reinterpret_cast<Box*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
}

void LayOut(Box& ABox, const std::u16string& AText) {
    const auto scaled = [&ABox](int AValue) { return winutil::ScaleForDpi(AValue, ABox.Dpi); };
    MeasureDC measure(SystemFont::Message, ABox.Dpi);
    ABox.Lines = SplitLines(AText);
    int width = 0;
    for (const std::u16string& line : ABox.Lines) {
        const SIZE size = measure.Measure(line, DT_SINGLELINE | DT_NOPREFIX);
        width = std::max<int>(width, size.cx);
        ABox.LineHeight = std::max<int>(ABox.LineHeight, size.cy);
    }
    const int textHeight = ABox.LineHeight * static_cast<int>(ABox.Lines.size());
    ABox.TextMargin = scaled(TextMargin);
    ABox.BandHeight = scaled(BandHeight);
    ABox.Client.cx = std::max(width + 2 * ABox.TextMargin, scaled(MinClientWidth));
    ABox.Client.cy = textHeight + 2 * ABox.TextMargin + ABox.BandHeight;
    const int bandTop = ABox.Client.cy - ABox.BandHeight;
    ABox.Button.right = ABox.Client.cx - scaled(ButtonMargin);
    ABox.Button.left = ABox.Button.right - scaled(ButtonWidth);
    ABox.Button.top = bandTop + (ABox.BandHeight - scaled(ButtonHeight)) / 2;
    ABox.Button.bottom = ABox.Button.top + scaled(ButtonHeight);
}

void PaintBox(HDC ADC, const Box& ABox) {
    const int bandTop = ABox.Client.cy - ABox.BandHeight;
    FillSolid(ADC, RECT{0, 0, ABox.Client.cx, bandTop}, GetSysColor(COLOR_WINDOW));
    FillSolid(ADC, RECT{0, bandTop, ABox.Client.cx, ABox.Client.cy}, GetSysColor(COLOR_BTNFACE));
    FillSolid(ADC, RECT{0, bandTop, ABox.Client.cx, bandTop + 1}, GetSysColor(COLOR_3DLIGHT));

    HFONT font = CreateSystemFont(SystemFont::Message, ABox.Dpi);
    const winutil::FontObject fontGuard(font);
    const winutil::SelectedObject selectFont(ADC, font);
    SetBkMode(ADC, TRANSPARENT);
    SetTextColor(ADC, GetSysColor(COLOR_WINDOWTEXT));
    int y = ABox.TextMargin;
    for (const std::u16string& line : ABox.Lines) {
        RECT r{ABox.TextMargin, y, ABox.Client.cx - ABox.TextMargin, y + ABox.LineHeight};
        DrawTextW(ADC, line.c_str(), static_cast<int>(line.size()), &r,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        y += ABox.LineHeight;
    }

    // The default push button: a highlighted outline, a lighter face while pressed.
    FillSolid(ADC, ABox.Button, GetSysColor(ABox.Down ? COLOR_3DLIGHT : COLOR_BTNFACE));
    OutlineRect(ADC, ABox.Button, GetSysColor(COLOR_HIGHLIGHT));
    RECT inner = ABox.Button;
    InflateRect(&inner, -1, -1);
    OutlineRect(ADC, inner, GetSysColor(ABox.Down ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
    RECT label = ABox.Button;
    if (ABox.Down)
        OffsetRect(&label, 1, 1);
    SetTextColor(ADC, GetSysColor(COLOR_BTNTEXT));
    DrawTextW(ADC, u"OK", 2, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Repaint(HWND AWnd) {
    InvalidateRect(AWnd, nullptr, FALSE);
    UpdateWindow(AWnd);
}

LRESULT BoxWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    Box* box = BoxOf(AWnd);
    if (!box)
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    const POINT pt{GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)};
    switch (AMsg) {
    case WM_ERASEBKGND:
        return 1; // the paint covers the client
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        if (HDC dc = BeginPaint(AWnd, &ps))
            PaintBox(dc, *box);
        EndPaint(AWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (PtInRect(&box->Button, pt)) {
            box->Tracking = box->Down = true;
            SetCapture(AWnd);
            Repaint(AWnd);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (box->Tracking && box->Down != (PtInRect(&box->Button, pt) != FALSE)) {
            box->Down = !box->Down;
            Repaint(AWnd);
        }
        return 0;
    case WM_LBUTTONUP:
        if (box->Tracking) {
            box->Tracking = box->Down = false;
            ReleaseCapture();
            if (PtInRect(&box->Button, pt))
                box->Confirmed = true;
            else
                Repaint(AWnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (box->Tracking && reinterpret_cast<HWND>(ALParam) != AWnd) {
            box->Tracking = box->Down = false;
            Repaint(AWnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (AWParam == VK_RETURN || AWParam == VK_ESCAPE || AWParam == VK_SPACE)
            box->Confirmed = true;
        return 0;
    case WM_CLOSE:
        box->Confirmed = true; // the loop destroys the box once it has returned
        return 0;
    default:
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }
}

RECT PlaceBox(HWND AOwner, SIZE AWindowSize) {
    RECT area = sim::Monitors()[0].Rect;
    if (AOwner)
        GetWindowRect(AOwner, &area);
    // Centred on the owner, kept on the monitor that holds the owner's middle.
    const RECT screen =
        sim::MonitorAt(POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2}).Rect;
    int x = (area.left + area.right - AWindowSize.cx) / 2;
    int y = (area.top + area.bottom - AWindowSize.cy) / 2;
    x = std::clamp(x, static_cast<int>(screen.left),
                   std::max<int>(screen.left, screen.right - AWindowSize.cx));
    y = std::clamp(y, static_cast<int>(screen.top),
                   std::max<int>(screen.top, screen.bottom - AWindowSize.cy));
    return RECT{x, y, x + AWindowSize.cx, y + AWindowSize.cy};
}

int RunModalBox(HWND AOwner, const std::u16string& AText, const std::u16string& ACaption) {
    Box box;
    box.Dpi = PopupDpi(AOwner);
    LayOut(box, AText);
    RECT frame{0, 0, box.Client.cx, box.Client.cy};
    AdjustWindowRectExForDpi(&frame, BoxStyle, FALSE, BoxExStyle, box.Dpi);
    const RECT at = PlaceBox(AOwner, SIZE{frame.right - frame.left, frame.bottom - frame.top});

    EnsureSystemClass(BoxClassName, BoxWindowProc);
    HWND wnd =
        CreateWindowExW(BoxExStyle, BoxClassName, ACaption.c_str(), BoxStyle, at.left, at.top,
                        at.right - at.left, at.bottom - at.top, AOwner, nullptr, nullptr, nullptr);
    if (!wnd)
        return IDOK; // nothing could be shown; the line has been emitted and the box counts as read
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    // The owner takes no input while its box is up, as with the real modal box.
    const bool disableOwner = AOwner && IsWindowEnabled(AOwner);
    if (disableOwner)
        EnableWindow(AOwner, FALSE);
    ShowWindow(wnd, SW_SHOW);
    UpdateWindow(wnd);

    MSG msg{};
    bool quit = false;
    while (!box.Confirmed && IsWindow(wnd)) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Enabled before the box goes, so activation returns to the owner.
    if (disableOwner && IsWindow(AOwner))
        EnableWindow(AOwner, TRUE);
    if (IsWindow(wnd)) {
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
        DestroyWindow(wnd);
    }
    if (quit)
        PostQuitMessage(static_cast<int>(msg.wParam));
    return IDOK;
}

} // namespace

} // namespace winapi::detail

using namespace winapi::detail;

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT) {
    const std::u16string text = lpText ? lpText : u"";
    // The event is one line: line breaks in the text become blanks.
    std::u16string flat = text;
    std::replace_if(
        flat.begin(), flat.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    sim::EmitEvent("message: " + winutil::ToUtf8(flat));
    if (gMode == sim::MessageBoxMode::ConfirmAtOnce)
        return IDOK;
    if (hWnd && !IsWindow(hWnd))
        hWnd = nullptr;
    return RunModalBox(hWnd, text, lpCaption ? lpCaption : u"Error");
}

void sim::SetMessageBoxMode(MessageBoxMode AMode) {
    gMode = AMode;
}
sim::MessageBoxMode sim::GetMessageBoxMode() {
    return gMode;
}
