/*
 * Shows a hint as a popup of the system's tooltip class while painting it and answering text
 * queries itself. Handle creates the native window on first need, stores the object pointer in it
 * and puts WindowProc in front of the class's own procedure, which still gets the messages not
 * handled here. ActivateHint fits the place to the screen, records text and bounds, then shows the
 * window without activating it. CalcHintRect and Paint split the text and find the line height
 * through the same helpers, so the size computed beforehand follows the same rules as the drawing.
 */
#include "vcl/HintWindow.h"

#include "vcl/Graphics.h"

#include "winutil/Dpi.h"
#include "winutil/GdiGuards.h"
#include "winutil/Win32.h"

#include <algorithm>
#include <vector>

namespace {

// The text sits this far inside the window's edges, at 96 DPI.
constexpr int kPadLeft = 4, kPadRight = 4, kPadTop = 2, kPadBottom = 2;

// A padding at the hint window's DPI (the system's before it has a window).
int Padding(HWND AHint, int AValue) {
    return winutil::ScaleForDpi(AValue, winutil::DpiForWindow(AHint));
}

// CR, LF and CR LF each end one line. The list starts with one empty line, so an empty text still
// counts as one, and "a\r\n\r\nb" gives "a", "" and "b".
std::vector<String> SplitLines(const String& AText) {
    std::vector<String> lines(1);
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char16_t c = AText[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// The height belongs to the font selected in the DC, so callers select theirs first.
int LineHeight(HDC ADC) {
    TEXTMETRICW tm{};
    GetTextMetricsW(ADC, &tm);
    return tm.tmHeight;
}

// DT_CALCRECT measures without drawing. DT_NOPREFIX matches Paint, so an ampersand is counted as
// the visible character it is.
int LineWidth(HDC ADC, const String& ALine) {
    if (ALine.empty())
        return 0;
    RECT r{0, 0, 0, 0};
    DrawTextW(ADC, winutil::Wide(ALine.c_str()), static_cast<int>(ALine.size()), &r,
              DT_CALCRECT | DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    return r.right - r.left;
}

// FillRect leaves out the right and bottom edges, so a rectangle from left to left + 1 is one
// pixel wide.
void FillSolid(HDC ADC, const RECT& ARect, COLORREF AColor) {
    HBRUSH brush = CreateSolidBrush(AColor);
    FillRect(ADC, &ARect, brush);
    DeleteObject(brush);
}

} // namespace

THintWindow::THintWindow(TComponent* AOwner)
    : TComponent(AOwner), FColor(clInfoBk), FFont(std::make_unique<TFont>()) {
    FFont->SetColor(clInfoText);
    FFont->SetOnChange(TNotifyEvent(this, &THintWindow::FontChanged));
}

THintWindow::~THintWindow() {
    Destroying();
    // The window goes while the members still exist, because the messages sent during destruction
    // reach WindowProc, which reads this object.
    ReleaseHandle();
}

void THintWindow::SetColor(TColor AValue) {
    if (AValue == FColor)
        return;
    FColor = AValue;
    // No erase is asked for, since Paint fills the whole client area.
    if (FHandle != nullptr)
        InvalidateRect(FHandle, nullptr, FALSE);
}

void THintWindow::SetFont(TFont* AValue) {
    // FFont stays the same object, so the handler attached in the constructor stays too, and
    // repainting is left to it.
    FFont->Assign(AValue);
}

void THintWindow::FontChanged(TObject*) {
    if (FHandle != nullptr)
        InvalidateRect(FHandle, nullptr, FALSE);
}

void THintWindow::SetCaption(const String& AValue) {
    if (AValue == FCaption)
        return;
    FCaption = AValue;
    if (FHandle != nullptr)
        SetWindowTextW(FHandle, winutil::Wide(FCaption.c_str()));
}

TRect THintWindow::CalcHintRect(int AMaxWidth, const String& AHint, void*) {
    winutil::MemoryDC dc;
    if (dc.Get() == nullptr)
        return {};
    winutil::SelectedObject font(dc.Get(), FFont->Handle());
    int width = 0;
    std::vector<String> lines = SplitLines(AHint);
    for (const String& line : lines)
        width = std::max(width, LineWidth(dc.Get(), line));
    int height = static_cast<int>(lines.size()) * LineHeight(dc.Get());
    width = std::min(width + Padding(FHandle, kPadLeft + kPadRight), std::max(AMaxWidth, 0));
    return {0, 0, width, height + Padding(FHandle, kPadTop + kPadBottom)};
}

HWND THintWindow::Handle() {
    if (FHandle != nullptr)
        return FHandle;
    // The tooltip class has to be registered before a window of it can be created.
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    HWND handle =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW,
                        winutil::Wide(FCaption.c_str()), WS_POPUP, FBounds.Left, FBounds.Top,
                        FBounds.Width(), FBounds.Height(), nullptr, nullptr, nullptr, nullptr);
    if (handle == nullptr)
        throw EInvalidOperation("Out of system resources: no hint window");
    // The system's class does the window's work; painting is ours, with Color and Font.
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The object pointer is already stored, so WindowProc finds it from its first message. Until
    // FSystemProc is set, messages go to DefWindowProcW.
    FSystemProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    // Set only after success, so a failed creation leaves null and the next call tries again.
    FHandle = handle;
    return FHandle;
}

bool THintWindow::Showing() const {
    return FHandle != nullptr && IsWindowVisible(FHandle);
}

// The right edge is corrected before the left and the bottom before the top, so a hint larger than
// the screen keeps its top left corner visible. On a screen 1920 wide, a hint from 1900 to 2000
// moves to 1820 to 1920.
void THintWindow::ActivateHint(const TRect& ARect, const String& AHint) {
    TRect r = ARect;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (r.Right > screenWidth)
        r = r.Offset(screenWidth - r.Right, 0);
    if (r.Left < 0)
        r = r.Offset(-r.Left, 0);
    if (r.Bottom > screenHeight)
        r = r.Offset(0, screenHeight - r.Bottom);
    if (r.Top < 0)
        r = r.Offset(0, -r.Top);

    // FBounds holds the corrected rectangle, so the comparison has to come after the corrections.
    const bool same = Showing() && r == FBounds && AHint == FCaption;
    if (same)
        return;
    // A new text or place is a new showing, which the system reports again.
    if (Showing())
        ShowWindow(FHandle, SW_HIDE);
    // Text and bounds are stored before Handle is called, because a new window is created from
    // both.
    SetCaption(AHint);
    FBounds = r;
    HWND handle = Handle();
    SetWindowPos(handle, HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    InvalidateRect(handle, nullptr, FALSE);
}

// FHandle is cleared first, so the WM_NCDESTROY branch finds nothing to forget. FSystemProc is
// cleared last, because messages sent during destruction are still passed to it.
void THintWindow::ReleaseHandle() {
    if (FHandle == nullptr)
        return;
    HWND handle = FHandle;
    FHandle = nullptr;
    if (IsWindow(handle))
        DestroyWindow(handle);
    FSystemProc = nullptr;
}

void THintWindow::Paint(HDC ADC) {
    RECT client{};
    GetClientRect(FHandle, &client);
    FillSolid(ADC, client, ColorToRGB(FColor));
    const COLORREF border = GetSysColor(COLOR_WINDOWFRAME);
    FillSolid(ADC, {client.left, client.top, client.right, client.top + 1}, border);
    FillSolid(ADC, {client.left, client.bottom - 1, client.right, client.bottom}, border);
    FillSolid(ADC, {client.left, client.top, client.left + 1, client.bottom}, border);
    FillSolid(ADC, {client.right - 1, client.top, client.right, client.bottom}, border);

    winutil::SelectedObject font(ADC, FFont->Handle());
    SetBkMode(ADC, TRANSPARENT);
    SetTextColor(ADC, ColorToRGB(FFont->Color()));
    const int lineHeight = LineHeight(ADC);
    // The paddings at the window's DPI, once for every line.
    const int left = Padding(FHandle, kPadLeft), right = client.right - Padding(FHandle, kPadRight);
    // An empty line draws nothing but still moves y on, so blank lines keep their height.
    int y = Padding(FHandle, kPadTop);
    for (const String& line : SplitLines(FCaption)) {
        RECT r{left, y, right, y + lineHeight};
        if (!line.empty())
            DrawTextW(ADC, winutil::Wide(line.c_str()), static_cast<int>(line.size()), &r,
                      DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        y += lineHeight;
    }
}

LRESULT THintWindow::WindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    auto* self = reinterpret_cast<THintWindow*>(GetWindowLongPtrW(AWnd, GWLP_USERDATA));
    if (self == nullptr || self->FSystemProc == nullptr)
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    WNDPROC system = self->FSystemProc;
    switch (AMsg) {
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        if (HDC dc = BeginPaint(AWnd, &ps))
            self->Paint(dc);
        EndPaint(AWnd, &ps);
        return 0;
    }
    case WM_GETTEXTLENGTH:
        // The text is the hint: the real system's tooltip class would answer with its tools'
        // text, of which a hint window has none.
        return static_cast<LRESULT>(self->FCaption.size());
    case WM_GETTEXT: {
        if (AWParam == 0 || ALParam == 0)
            return 0;
        // AWParam counts the terminator: a buffer of 5 gets "Hell" from "Hello", and 4 is
        // returned.
        const std::size_t n = std::min<std::size_t>(self->FCaption.size(), AWParam - 1);
        auto* buffer = winutil::Utf16(reinterpret_cast<WCHAR*>(ALParam));
        std::copy_n(self->FCaption.data(), n, buffer);
        buffer[n] = u'\0';
        return static_cast<LRESULT>(n);
    }
    case WM_NCDESTROY:
        // The window goes without ReleaseHandle (the desktop was reset): forget it.
        SetWindowLongPtrW(AWnd, GWLP_USERDATA, 0);
        // After ReleaseHandle this is already null; the test matters when the window is destroyed
        // from elsewhere.
        if (self->FHandle == AWnd)
            self->FHandle = nullptr;
        return CallWindowProcW(system, AWnd, AMsg, AWParam, ALParam);
    default:
        return CallWindowProcW(system, AWnd, AMsg, AWParam, ALParam);
    }
}
