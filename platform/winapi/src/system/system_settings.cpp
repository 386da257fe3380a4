// The system settings object, the manual tick clock, and the user32/kernel32 calls that read
// them: metrics, colours, non-client metrics and the version.

#include "winapi/sim.h"
#include "winapi/windows.h"
#include "winutil/Dpi.h"

#include "text/text_font.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

bool OldSubsystem() {
    return sim::GetSettings().SubsystemMajor < 6;
}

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

// The Windows 10 and 11 profile at 96 DPI. Microsoft documents none of these figures; they
// are what those releases report at 100 % with the default settings, as widely published in
// dumps of their system metrics (SM_CYCAPTION 23, SM_CXSIZE 36, SM_CYSIZE 22, SM_CXFRAME 4 and
// SM_CXPADDEDBORDER 4, the last two together the eight pixels of the frame).
void SelectRelease(DWORD AMajor, DWORD AMinor, DWORD ABuild) {
    Settings& s = GetSettings();
    s.VersionMajor = AMajor;
    s.VersionMinor = AMinor;
    s.Build = ABuild;
    s.Metrics = Metrics{};
    if (AMajor >= 10) {
        s.Metrics.CyCaption = 23;
        s.Metrics.CxSize = 36;
        s.Metrics.CySize = 22;
        s.Metrics.CxPaddedBorder = 4;
    }
}

DWORD WindowsBuild() {
    const Settings& s = GetSettings();
    if (s.Build != 0)
        return s.Build;
    if (s.VersionMajor == 6)
        return s.VersionMinor == 0 ? 6002 : 7601;
    return s.VersionMajor >= 10 ? 19045 : 2600;
}

bool FlatFrames() {
    return GetSettings().VersionMajor >= 10;
}

bool CompositionOn() {
    return GetSettings().Composition || FlatFrames();
}

bool Windows11() {
    return FlatFrames() && WindowsBuild() >= 22000;
}

DWORD Ticks() {
    return gTicks;
}

// How the real system scales its metrics, measured on Wine 8 with this project's prefix (the
// caption and button sizes of the 96 DPI profile set in scripts/wine-env.sh) through
// GetSystemMetricsForDpi and SystemParametersInfoForDpi at 96, 120, 144, 168 and 192:
//   SM_CYCAPTION 22/27/33/38/43: the caption height less its one-pixel border is scaled, the
//                border is not (SM_CYSIZE and SM_CYMENU 19/24/28/33/37 the same way);
//   SM_CXSIZE    26/33/39/46/52: scaled, rounded half up (MulDiv);
//   SM_CXFRAME   4/4/5/5/5: the border width (iBorderWidth 1/1/2/2/2) is scaled, the three
//                pixels of the frame inside it are not;
//   SM_CXBORDER 1 and SM_CXDLGFRAME 3 at every DPI;
//   SM_CXSMICON 16/20/24/28/32, SM_CXICON 32/40/48/56/64: scaled.
// The caption font scales with MulDiv. The double-click area and the drag threshold scale as
// Microsoft documents for GetSystemMetricsForDpi (Wine does not).
Metrics MetricsForDpi(UINT ADpi) {
    const Metrics& at96 = GetSettings().Metrics;
    if (ADpi == USER_DEFAULT_SCREEN_DPI || ADpi == 0)
        return at96;
    const auto scale = [ADpi](int AValue) { return winutil::ScaleForDpi(AValue, ADpi); };
    const auto bordered = [&](int AValue) { return scale(AValue - 1) + 1; };
    Metrics m = at96;
    const int borderWidth = scale(1);
    m.CxFrame = borderWidth + (at96.CxFrame - 1);
    m.CyFrame = borderWidth + (at96.CyFrame - 1);
    m.CyCaption = bordered(at96.CyCaption);
    m.CxSize = scale(at96.CxSize);
    m.CySize = bordered(at96.CySize);
    m.CxSmIcon = scale(at96.CxSmIcon);
    m.CySmIcon = scale(at96.CySmIcon);
    m.CxIcon = scale(at96.CxIcon);
    m.CyIcon = scale(at96.CyIcon);
    m.CyMenu = bordered(at96.CyMenu);
    m.CxDoubleClick = scale(at96.CxDoubleClick);
    m.CyDoubleClick = scale(at96.CyDoubleClick);
    m.CxDrag = scale(at96.CxDrag);
    m.CyDrag = scale(at96.CyDrag);
    m.CxPaddedBorder = scale(at96.CxPaddedBorder);
    return m;
}

LONG CaptionFontHeightForDpi(UINT ADpi) {
    return winutil::ScaleForDpi(GetSettings().CaptionFontHeight, ADpi);
}

void DeclareDpiAwareness(DpiAwareness AAwareness) {
    Settings& s = GetSettings();
    s.Awareness = AAwareness;
    s.AwarenessSet = true;
}

bool PerMonitorAware() {
    const DpiAwareness a = GetSettings().Awareness;
    return a == DpiAwareness::PerMonitor || a == DpiAwareness::PerMonitorV2;
}

UINT ProcessSystemDpi() {
    const Settings& s = GetSettings();
    return s.Awareness == DpiAwareness::Unaware ? USER_DEFAULT_SCREEN_DPI : s.Dpi;
}

std::vector<Monitor> Monitors() {
    const Settings& s = GetSettings();
    // An unaware process sees each monitor at 96 DPI, side by side as they stand.
    const bool unaware = s.Awareness == DpiAwareness::Unaware;
    const auto seen = [unaware](int AValue, UINT ADpi) {
        return unaware ? MulDiv(AValue, USER_DEFAULT_SCREEN_DPI, static_cast<int>(ADpi)) : AValue;
    };
    std::vector<Monitor> monitors;
    monitors.push_back({RECT{0, 0, seen(s.ScreenWidth, s.Dpi), seen(s.ScreenHeight, s.Dpi)},
                        RECT{0, 0, s.ScreenWidth, s.ScreenHeight}, s.Dpi});
    if (s.Second.Width > 0 && s.Second.Height > 0) {
        const LONG left = monitors[0].Rect.right;
        monitors.push_back({RECT{left, 0, left + seen(s.Second.Width, s.Second.Dpi),
                                 seen(s.Second.Height, s.Second.Dpi)},
                            RECT{s.ScreenWidth, 0, s.ScreenWidth + s.Second.Width, s.Second.Height},
                            s.Second.Dpi});
    }
    return monitors;
}

namespace {

RECT Union(const std::vector<Monitor>& AMonitors, RECT Monitor::*AArea) {
    RECT r{};
    for (const Monitor& m : AMonitors) {
        r.right = std::max(r.right, (m.*AArea).right);
        r.bottom = std::max(r.bottom, (m.*AArea).bottom);
    }
    return r;
}

// The monitor whose area (AArea) holds APoint, else the nearest one along x.
const Monitor& MonitorAt(const std::vector<Monitor>& AMonitors, POINT APoint,
                         RECT Monitor::*AArea) {
    return AMonitors.size() > 1 && APoint.x >= (AMonitors[1].*AArea).left ? AMonitors[1]
                                                                          : AMonitors[0];
}

} // namespace

Monitor MonitorAt(POINT APoint) {
    const std::vector<Monitor> monitors = Monitors();
    return MonitorAt(monitors, APoint, &Monitor::Rect);
}

RECT VirtualScreen() {
    return Union(Monitors(), &Monitor::Rect);
}

RECT DisplayScreen() {
    return Union(Monitors(), &Monitor::DisplayRect);
}

bool DisplayStretched() {
    for (const Monitor& m : Monitors())
        if (!EqualRect(&m.Rect, &m.DisplayRect))
            return true;
    return false;
}

namespace {

// APoint in AFrom's area carried to the same place in ATo's, rounded down or up.
POINT MapBetween(POINT APoint, const RECT& AFrom, const RECT& ATo, bool ARoundUp) {
    const auto map = [ARoundUp](LONG AValue, LONG AFrom0, LONG AFromSize, LONG ATo0, LONG AToSize) {
        if (AFromSize <= 0)
            return ATo0;
        const long long scaled = static_cast<long long>(AValue - AFrom0) * AToSize;
        long long q = scaled / AFromSize;
        if (scaled % AFromSize != 0 && (scaled < 0) != ARoundUp)
            q += ARoundUp ? 1 : -1;
        return ATo0 + static_cast<LONG>(q);
    };
    return {map(APoint.x, AFrom.left, AFrom.right - AFrom.left, ATo.left, ATo.right - ATo.left),
            map(APoint.y, AFrom.top, AFrom.bottom - AFrom.top, ATo.top, ATo.bottom - ATo.top)};
}

} // namespace

// The display's pixel x shows the point seen at floor(x × 96 / DPI); a point seen is shown
// first at ceil(x × DPI / 96), so that the one maps back onto the other.
POINT DisplayToScreen(POINT APoint) {
    const std::vector<Monitor> monitors = Monitors();
    const Monitor& m = MonitorAt(monitors, APoint, &Monitor::DisplayRect);
    return MapBetween(APoint, m.DisplayRect, m.Rect, false);
}

POINT ScreenToDisplay(POINT APoint) {
    const std::vector<Monitor> monitors = Monitors();
    const Monitor& m = MonitorAt(monitors, APoint, &Monitor::Rect);
    return MapBetween(APoint, m.Rect, m.DisplayRect, true);
}

UINT MonitorDpiFor(const RECT& ARect) {
    const std::vector<Monitor> monitors = Monitors();
    const auto overlap = [&ARect](const RECT& AArea) {
        const long long w = std::min(ARect.right, AArea.right) - std::max(ARect.left, AArea.left);
        const long long h = std::min(ARect.bottom, AArea.bottom) - std::max(ARect.top, AArea.top);
        return w > 0 && h > 0 ? w * h : 0LL;
    };
    if (monitors.size() > 1 && overlap(monitors[1].Rect) > overlap(monitors[0].Rect))
        return monitors[1].Dpi;
    return monitors[0].Dpi;
}
void SetTicks(DWORD AValue) {
    gTicks = AValue;
}

} // namespace sim

DWORD GetTickCount() {
    return gTicks;
}

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    long long half = std::llabs(static_cast<long long>(nDenominator)) / 2;
    // Rounded half away from zero.
    const bool negative = (product < 0) != (nDenominator < 0);
    long long result =
        (std::llabs(product) + half) / std::llabs(static_cast<long long>(nDenominator));
    if (negative)
        result = -result;
    if (result > INT_MAX || result < INT_MIN)
        return -1;
    return static_cast<int>(result);
}

// ---- DPI awareness -------------------------------------------------------------------------

namespace {

DPI_AWARENESS_CONTEXT ContextOf(sim::DpiAwareness AAwareness) {
    switch (AAwareness) {
    case sim::DpiAwareness::System:
        return DPI_AWARENESS_CONTEXT_SYSTEM_AWARE;
    case sim::DpiAwareness::PerMonitor:
        return DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
    case sim::DpiAwareness::PerMonitorV2:
        return DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2;
    default:
        return DPI_AWARENESS_CONTEXT_UNAWARE;
    }
}

bool AwarenessOf(DPI_AWARENESS_CONTEXT AContext, sim::DpiAwareness& AAwareness) {
    for (auto a : {sim::DpiAwareness::Unaware, sim::DpiAwareness::System,
                   sim::DpiAwareness::PerMonitor, sim::DpiAwareness::PerMonitorV2})
        if (ContextOf(a) == AContext) {
            AAwareness = a;
            return true;
        }
    return false;
}

} // namespace

BOOL SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT value) {
    sim::Settings& s = sim::GetSettings();
    sim::DpiAwareness awareness{};
    if (s.AwarenessSet || !AwarenessOf(value, awareness))
        return FALSE;
    sim::DeclareDpiAwareness(awareness);
    return TRUE;
}

DPI_AWARENESS_CONTEXT GetThreadDpiAwarenessContext() {
    return ContextOf(sim::GetSettings().Awareness);
}

DPI_AWARENESS GetAwarenessFromDpiAwarenessContext(DPI_AWARENESS_CONTEXT value) {
    sim::DpiAwareness awareness{};
    if (!AwarenessOf(value, awareness))
        return DPI_AWARENESS_INVALID;
    switch (awareness) {
    case sim::DpiAwareness::Unaware:
        return DPI_AWARENESS_UNAWARE;
    case sim::DpiAwareness::System:
        return DPI_AWARENESS_SYSTEM_AWARE;
    default:
        return DPI_AWARENESS_PER_MONITOR_AWARE;
    }
}

BOOL AreDpiAwarenessContextsEqual(DPI_AWARENESS_CONTEXT dpiContextA,
                                  DPI_AWARENESS_CONTEXT dpiContextB) {
    sim::DpiAwareness a{}, b{};
    return AwarenessOf(dpiContextA, a) && AwarenessOf(dpiContextB, b) && a == b ? TRUE : FALSE;
}

UINT GetDpiForSystem() {
    return sim::ProcessSystemDpi();
}

int GetSystemMetricsForDpi(int nIndex, UINT dpi) {
    const sim::Metrics m = sim::MetricsForDpi(dpi);
    switch (nIndex) {
    case SM_CXSCREEN:
        return sim::Monitors()[0].Rect.right;
    case SM_CYSCREEN:
        return sim::Monitors()[0].Rect.bottom;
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
    // A program made for releases before 6.0 gets the padded border inside SM_CXFRAME and none
    // of its own (a judgement: Microsoft documents the folding, not the second figure), so
    // the two always add up to the frame it has.
    case SM_CXFRAME:
        return m.CxFrame + (OldSubsystem() ? m.CxPaddedBorder : 0);
    case SM_CYFRAME:
        return m.CyFrame + (OldSubsystem() ? m.CxPaddedBorder : 0);
    case SM_CXPADDEDBORDER:
        return OldSubsystem() ? 0 : m.CxPaddedBorder;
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

int GetSystemMetrics(int nIndex) {
    return GetSystemMetricsForDpi(nIndex, sim::ProcessSystemDpi());
}

DWORD GetSysColor(int nIndex) {
    const auto& colors = sim::GetSettings().SysColors;
    if (nIndex < 0 || nIndex >= static_cast<int>(colors.size()))
        return 0;
    return colors[static_cast<std::size_t>(nIndex)];
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
    return SystemParametersInfoForDpi(uiAction, uiParam, pvParam, fWinIni, sim::ProcessSystemDpi());
}

BOOL SystemParametersInfoForDpi(UINT uiAction, UINT uiParam, PVOID pvParam, UINT /*fWinIni*/,
                                UINT dpi) {
    if (uiAction != SPI_GETNONCLIENTMETRICS || !pvParam || dpi == 0)
        return FALSE;
    const sim::Settings& s = sim::GetSettings();
    const sim::Metrics m = sim::MetricsForDpi(dpi);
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
    // The sizing border's own width, which grows with the DPI while SM_CXBORDER does not.
    ncm.iBorderWidth = dpi == USER_DEFAULT_SCREEN_DPI ? m.CxBorder : winutil::ScaleForDpi(1, dpi);
    ncm.iScrollWidth = winutil::ScaleForDpi(17, dpi);
    ncm.iScrollHeight = ncm.iScrollWidth;
    ncm.iCaptionWidth = m.CxSize;
    ncm.iCaptionHeight = m.CySize;
    ncm.lfCaptionFont =
        MakeLogFont(s.CaptionFontFace, sim::CaptionFontHeightForDpi(dpi), FW_NORMAL);
    ncm.iSmCaptionWidth = m.CxSize - winutil::ScaleForDpi(4, dpi);
    ncm.iSmCaptionHeight = m.CySize - winutil::ScaleForDpi(4, dpi);
    ncm.lfSmCaptionFont = ncm.lfCaptionFont;
    ncm.iMenuWidth = m.CyMenu;
    ncm.iMenuHeight = m.CyMenu;
    ncm.lfMenuFont = MakeLogFont(s.CaptionFontFace, winutil::ScaleForDpi(-12, dpi), FW_NORMAL);
    ncm.lfStatusFont = ncm.lfMenuFont;
    ncm.lfMessageFont = ncm.lfMenuFont;
    ncm.iPaddedBorderWidth = OldSubsystem() ? 0 : m.CxPaddedBorder;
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
    lpVersionInformation->dwBuildNumber = sim::WindowsBuild();
    lpVersionInformation->dwPlatformId = 2; // VER_PLATFORM_WIN32_NT
    std::fill(std::begin(lpVersionInformation->szCSDVersion),
              std::end(lpVersionInformation->szCSDVersion), u'\0');
    return TRUE;
}

// ---- The registry ----------------------------------------------------------------------------

namespace {

bool SameText(LPCWSTR AText, std::u16string_view AExpected) {
    if (!AText)
        return false;
    std::size_t i = 0;
    for (; AText[i] && i < AExpected.size(); ++i) {
        const auto lower = [](WCHAR c) {
            return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c;
        };
        if (lower(AText[i]) != lower(AExpected[i]))
            return false;
    }
    return !AText[i] && i == AExpected.size();
}

} // namespace

// Key and value names compare without regard to case, as the registry compares them.
LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, DWORD* pdwType,
                     PVOID pvData, DWORD* pcbData) {
    if (hkey != HKEY_CURRENT_USER || (pvData && !pcbData))
        return ERROR_INVALID_PARAMETER;
    if (!SameText(lpSubKey, u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize") ||
        !SameText(lpValue, u"AppsUseLightTheme") || !sim::FlatFrames())
        return ERROR_FILE_NOT_FOUND;
    if (!(dwFlags & RRF_RT_REG_DWORD))
        return ERROR_UNSUPPORTED_TYPE;
    if (pdwType)
        *pdwType = REG_DWORD;
    const DWORD value = sim::GetSettings().AppsUseLightTheme ? 1 : 0;
    if (pcbData) {
        const DWORD room = *pcbData;
        *pcbData = sizeof value;
        if (pvData && room < sizeof value)
            return ERROR_MORE_DATA;
    }
    if (pvData)
        std::memcpy(pvData, &value, sizeof value);
    return ERROR_SUCCESS;
}
