#pragma once
// What the system's popup windows (menus, message boxes, hint windows) share: registering
// their window classes on first use, the fonts they take from the non-client metrics, and
// small guards that give GDI objects back on every path.

#include "winapi/windows.h"
#include "winutil/GdiGuards.h"

#include <string>
#include <vector>

namespace winapi::detail {

// Registers a system window class unless a class of that name exists. The desktop can be
// reset between runs (which unregisters every class), so each user calls this before it
// creates a window of the class.
void EnsureSystemClass(LPCWSTR AName, WNDPROC AProc, UINT AStyle = 0);

enum class SystemFont { Menu, Message, Status };
// A font made from the non-client metrics at ADpi; the caller owns it.
HFONT CreateSystemFont(SystemFont AWhich, UINT ADpi);
// The DPI a popup that belongs to AOwner is drawn at: its owner's, else the system's.
UINT PopupDpi(HWND AOwner);

// A screen DC with a system font selected, for measuring text.
class MeasureDC {
public:
    MeasureDC(SystemFont AFont, UINT ADpi);
    ~MeasureDC();
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    SIZE Measure(const std::u16string& AText, UINT AFormat = DT_SINGLELINE) const;

private:
    HDC FDC;
    HFONT FFont;
    HGDIOBJ FOld;
};

void FillSolid(HDC ADC, const RECT& ARect, COLORREF AColor);
// A one-pixel outline just inside ARect.
void OutlineRect(HDC ADC, const RECT& ARect, COLORREF AColor);

// A window's text, or empty for a dead window.
std::u16string WindowText(HWND AWnd);

// Splits text at line breaks (CR LF, LF or CR).
std::vector<std::u16string> SplitLines(const std::u16string& AText);

} // namespace winapi::detail
