// The system settings object, the manual tick clock, and the user32/kernel32 calls that read
// them: metrics, colours, non-client metrics and the version.

#include "winapi/sim.h"
#include "winapi/windows.h"

#include "text/text_font.h"

#include <algorithm>
#include <cstring>

namespace {

// Windows 7 "Aero" defaults; index 25 has no name and reads as 0.
constexpr std::array<COLORREF, 31> kDefaultSysColors = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(0, 0, 0),       // COLOR_BACKGROUND
    RGB(153, 180, 209), // COLOR_ACTIVECAPTION
    RGB(191, 205, 219), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(0, 0, 0),       // COLOR_CAPTIONTEXT
    RGB(180, 180, 180), // COLOR_ACTIVEBORDER
    RGB(244, 247, 252), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(51, 153, 255),  // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(67, 78, 84),    // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0),       // (25, unnamed)
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),  // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};

sim::Settings MakeDefaultSettings() {
    sim::Settings settings;
    settings.SysColors = kDefaultSysColors;
    return settings;
}

DWORD gTicks = 0;

// The record size before iPaddedBorderWidth was added, and the full one.
constexpr UINT kNonClientMetricsOld = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
constexpr UINT kNonClientMetricsFull = sizeof(NONCLIENTMETRICSW);
static_assert(kNonClientMetricsOld == 500);

bool VersionAtLeast(const sim::Settings& s, DWORD major, DWORD minor) {
    return s.VersionMajor > major || (s.VersionMajor == major && s.VersionMinor >= minor);
}

LOGFONTW MakeLogFont(const std::u16string& face, LONG height, LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::u16string name = face.empty() ? winapi::detail::DefaultSansFamily() : face;
    const std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(name.begin(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
    return lf;
}

} // namespace

namespace sim {

Settings& GetSettings() {
    static Settings settings = MakeDefaultSettings();
    return settings;
}

void ResetSettings() {
    GetSettings() = MakeDefaultSettings();
    gTicks = 0;
}

DWORD Ticks() {
    return gTicks;
}
void SetTicks(DWORD AValue) {
    gTicks = AValue;
}

} // namespace sim

DWORD GetTickCount() {
    return gTicks;
}

int GetSystemMetrics(int nIndex) {
    const sim::Settings& s = sim::GetSettings();
    const sim::Metrics& m = s.Metrics;
    switch (nIndex) {
    case SM_CXSCREEN:
        return s.ScreenWidth;
    case SM_CYSCREEN:
        return s.ScreenHeight;
    case SM_CYCAPTION:
        return m.CyCaption;
    case SM_CXBORDER:
        return m.CxBorder;
    case SM_CYBORDER:
        return m.CyBorder;
    case SM_CXDLGFRAME:
        return m.CxDlgFrame;
    case SM_CYDLGFRAME:
        return m.CyDlgFrame;
    case SM_CXICON:
        return m.CxIcon;
    case SM_CYICON:
        return m.CyIcon;
    case SM_CYMENU:
        return m.CyMenu;
    case SM_CXSIZE:
        return m.CxSize;
    case SM_CYSIZE:
        return m.CySize;
    case SM_CXFRAME:
        return m.CxFrame;
    case SM_CYFRAME:
        return m.CyFrame;
    case SM_CXDOUBLECLK:
        return m.CxDoubleClick;
    case SM_CYDOUBLECLK:
        return m.CyDoubleClick;
    case SM_CXSMICON:
        return m.CxSmIcon;
    case SM_CYSMICON:
        return m.CySmIcon;
    case SM_CXDRAG:
        return m.CxDrag;
    case SM_CYDRAG:
        return m.CyDrag;
    default:
        return 0;
    }
}

DWORD GetSysColor(int nIndex) {
    const auto& colors = sim::GetSettings().SysColors;
    if (nIndex < 0 || nIndex >= static_cast<int>(colors.size()))
        return 0;
    return colors[static_cast<std::size_t>(nIndex)];
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT /*fWinIni*/) {
    if (uiAction != SPI_GETNONCLIENTMETRICS || !pvParam)
        return FALSE;
    const sim::Settings& s = sim::GetSettings();
    UINT cbSize = 0;
    std::memcpy(&cbSize, pvParam, sizeof cbSize);
    // Callers commonly pass 0 for uiParam and let cbSize speak; a nonzero uiParam that
    // contradicts cbSize is refused.
    if (uiParam != 0 && uiParam != cbSize)
        return FALSE;
    const bool full = cbSize == kNonClientMetricsFull;
    if (cbSize != kNonClientMetricsOld && !(full && VersionAtLeast(s, 6, 0)))
        return FALSE;

    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = cbSize;
    ncm.iBorderWidth = s.Metrics.CxBorder;
    ncm.iScrollWidth = 17;
    ncm.iScrollHeight = 17;
    ncm.iCaptionWidth = s.Metrics.CxSize;
    ncm.iCaptionHeight = s.Metrics.CySize;
    ncm.lfCaptionFont = MakeLogFont(s.CaptionFontFace, s.CaptionFontHeight, FW_NORMAL);
    ncm.iSmCaptionWidth = s.Metrics.CxSize - 4;
    ncm.iSmCaptionHeight = s.Metrics.CySize - 4;
    ncm.lfSmCaptionFont = ncm.lfCaptionFont;
    ncm.iMenuWidth = s.Metrics.CyMenu;
    ncm.iMenuHeight = s.Metrics.CyMenu;
    ncm.lfMenuFont = MakeLogFont(s.CaptionFontFace, -12, FW_NORMAL);
    ncm.lfStatusFont = ncm.lfMenuFont;
    ncm.lfMessageFont = ncm.lfMenuFont;
    ncm.iPaddedBorderWidth = 0;
    // The short record ends before iPaddedBorderWidth: nothing past cbSize is written.
    std::memcpy(pvParam, &ncm, cbSize);
    return TRUE;
}

BOOL GetVersionExW(OSVERSIONINFOW* lpVersionInformation) {
    if (!lpVersionInformation ||
        lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))
        return FALSE;
    const sim::Settings& s = sim::GetSettings();
    lpVersionInformation->dwMajorVersion = s.VersionMajor;
    lpVersionInformation->dwMinorVersion = s.VersionMinor;
    lpVersionInformation->dwBuildNumber = s.VersionMajor == 6 && s.VersionMinor == 0   ? 6002
                                          : s.VersionMajor == 6 && s.VersionMinor == 1 ? 7601
                                          : s.VersionMajor >= 10                       ? 19045
                                                                                       : 2600;
    lpVersionInformation->dwPlatformId = 2; // VER_PLATFORM_WIN32_NT
    std::fill(std::begin(lpVersionInformation->szCSDVersion),
              std::end(lpVersionInformation->szCSDVersion), u'\0');
    return TRUE;
}
