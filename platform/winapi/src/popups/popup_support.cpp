// Shared pieces of the system's popup windows.
#include "popups/popup_support.h"

#include "windows/window_manager.h"

#include <algorithm>

namespace winapi::detail {

// Registers popup window classes on demand and supplies the fonts, text measuring, line splitting
// and simple drawing that popups share. A class name already registered is left alone, so the
// first caller's procedure and style stay in force. The message box takes its DPI from PopupDpi,
// measures the lines from SplitLines with MeasureDC, and paints with a font from the same
// CreateSystemFont call, which keeps layout and drawing in step.
void EnsureSystemClass(LPCWSTR AName, WNDPROC AProc, UINT AStyle) {
    if (WindowManager::Instance().FindClass(AName))
        return;
    WNDCLASSW cls{};
    cls.style = AStyle;
    cls.lpfnWndProc = AProc;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = AName;
    RegisterClassW(&cls);
}

// The caller owns the font and must delete it; null comes back when the metrics can't be read.
HFONT CreateSystemFont(SystemFont AWhich, UINT ADpi) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, ADpi))
        return nullptr;
    const LOGFONTW& lf = AWhich == SystemFont::Menu      ? ncm.lfMenuFont
                         : AWhich == SystemFont::Message ? ncm.lfMessageFont
                                                         : ncm.lfStatusFont;
    return CreateFontIndirectW(&lf);
}

UINT PopupDpi(HWND AOwner) {
    const UINT dpi = AOwner ? GetDpiForWindow(AOwner) : 0;
    // A zero DPI, from no owner or a failed query, falls back to the system's.
    return dpi ? dpi : GetDpiForSystem();
}

// FOld is computed from FDC and FFont, so the class must declare it after both.
MeasureDC::MeasureDC(SystemFont AFont, UINT ADpi)
    : FDC(CreateCompatibleDC(nullptr)), FFont(CreateSystemFont(AFont, ADpi)),
      FOld(FDC && FFont ? SelectObject(FDC, FFont) : nullptr) {}

// The old font goes back first, because a font still selected into a DC must not be deleted.
MeasureDC::~MeasureDC() {
    if (FOld)
        SelectObject(FDC, FOld);
    if (FFont)
        DeleteObject(FFont);
    if (FDC)
        DeleteDC(FDC);
}

SIZE MeasureDC::Measure(const std::u16string& AText, UINT AFormat) const {
    RECT r{0, 0, 0, 0};
    if (!FDC || AText.empty()) {
        // An empty line still takes the font's height.
        TEXTMETRICW tm{};
        if (FDC && GetTextMetricsW(FDC, &tm))
            return {0, tm.tmHeight};
        return {0, 0};
    }
    // DT_CALCRECT only sizes the rectangle and draws nothing.
    DrawTextW(FDC, AText.c_str(), static_cast<int>(AText.size()), &r, AFormat | DT_CALCRECT);
    return {r.right - r.left, r.bottom - r.top};
}

void FillSolid(HDC ADC, const RECT& ARect, COLORREF AColor) {
    const winutil::BrushObject brush(CreateSolidBrush(AColor));
    FillRect(ADC, &ARect, brush.Get());
}

void OutlineRect(HDC ADC, const RECT& ARect, COLORREF AColor) {
    if (ARect.right <= ARect.left || ARect.bottom <= ARect.top)
        return;
    const winutil::BrushObject guard(CreateSolidBrush(AColor));
    const HBRUSH brush = guard.Get();
    // Right and bottom are exclusive: for {0, 0, 75, 23} the bottom edge is row 22 and the right
    // edge column 74, all inside the rectangle.
    const RECT edges[4] = {
        {ARect.left, ARect.top, ARect.right, ARect.top + 1},
        {ARect.left, ARect.bottom - 1, ARect.right, ARect.bottom},
        {ARect.left, ARect.top, ARect.left + 1, ARect.bottom},
        {ARect.right - 1, ARect.top, ARect.right, ARect.bottom},
    };
    for (const RECT& edge : edges)
        FillRect(ADC, &edge, brush);
}

std::u16string WindowText(HWND AWnd) {
    const int length = GetWindowTextLengthW(AWnd);
    if (length <= 0)
        return {};
    // One extra element for the terminator, which the returned string leaves out.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(AWnd, buffer.data(), length + 1);
    return std::u16string(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)));
}

std::vector<std::u16string> SplitLines(const std::u16string& AText) {
    // Starts with one line, so empty text still gives one; "a\r\nb\n" gives "a", "b" and an empty
    // third.
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < AText.size(); ++i) {
        const char16_t c = AText[i];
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

} // namespace winapi::detail
