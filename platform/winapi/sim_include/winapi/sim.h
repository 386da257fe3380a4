#pragma once
// What only the simulation has: system settings, the manual clock, object counts, event
// lines and pictures of surfaces. The real platform has none of this; code that must also
// build against the real Windows API includes only winapi/windows.h.

#include "winapi/windows.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// The metrics profile at 96 DPI; MetricsForDpi gives it at any other.
struct Metrics {
    int CxFrame = 4, CyFrame = 4;
    int CxBorder = 1, CyBorder = 1;
    int CxDlgFrame = 3, CyDlgFrame = 3;
    int CyCaption = 22;
    int CxSize = 26, CySize = 22;
    int CxSmIcon = 16, CySmIcon = 16;
    int CxIcon = 32, CyIcon = 32;
    int CyMenu = 19;
    int CxDoubleClick = 4, CyDoubleClick = 4;
    int CxDrag = 4, CyDrag = 4;
    // SM_CXPADDEDBORDER: added to the sizing frame of a captioned window. The Vista and 7
    // profile keeps it at 0, so its frame is the four pixels of SM_CXFRAME alone.
    int CxPaddedBorder = 0;
};

// How a process takes DPI into account (DPI_AWARENESS_CONTEXT on the real platform).
enum class DpiAwareness { Unaware, System, PerMonitor, PerMonitorV2 };

// A monitor to the right of the primary one, its top edge level with the primary's.
struct SecondMonitor {
    int Width = 0, Height = 0; // 0: there is none
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
};

struct Settings {
    ::sim::Metrics Metrics;
    int ScreenWidth = 1280, ScreenHeight = 800; // the primary monitor, at (0, 0)
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;         // the primary monitor's
    ::sim::SecondMonitor Second;
    DpiAwareness Awareness = DpiAwareness::Unaware;
    bool AwarenessSet = false; // by a manifest or SetProcessDpiAwarenessContext: fixed from then
    DWORD VersionMajor = 6, VersionMinor = 1; // 6.0 switches on what only that version does
    DWORD Build = 0; // 0: the release's usual build (6002, 7601, 19045); 22000 on is Windows 11
    // The subsystem version the program's executable declares: from 6 on the padded border is
    // SM_CXPADDEDBORDER of its own, before it is folded into SM_CXFRAME.
    DWORD SubsystemMajor = 6;
    bool AppsUseLightTheme = true;        // the user's app mode (Personalize\AppsUseLightTheme)
    bool Composition = true;              // desktop composition (glass)
    bool Themes = true;                   // visual styles
    std::array<COLORREF, 31> SysColors{}; // filled by ResetSettings
    std::u16string CaptionFontFace;       // empty: the default sans face
    LONG CaptionFontHeight = -12;
    DWORD DoubleClickTime = 500; // milliseconds
};

Settings& GetSettings();
void ResetSettings(); // the default profile, the clock at its start, no windows touched

// Chooses the release: its version, build (0: the usual one) and its metrics profile at
// 96 DPI. 10.0 is Windows 10, and Windows 11 from build 22000; their frames are drawn by the
// compositor, which is always on there, with the caption metrics and the padded border of
// those releases. Any other release keeps the Vista and 7 profile.
void SelectRelease(DWORD AMajor, DWORD AMinor, DWORD ABuild = 0);
// The build GetVersionExW reports.
DWORD WindowsBuild();
// The frames of Windows 10 and 11: flat, drawn by the compositor, with invisible resize
// borders outside a one-pixel visible border.
bool FlatFrames();
// Desktop composition in force: the setting before Windows 10, always from then on.
bool CompositionOn();
// Windows 11 (build 22000 and later): rounded corners, snap layouts, the colour attributes.
bool Windows11();

// The metrics profile at ADpi, scaled from the 96 DPI one as the real system scales its own.
Metrics MetricsForDpi(UINT ADpi);
// The caption font's height (LOGFONT units) at ADpi.
LONG CaptionFontHeightForDpi(UINT ADpi);
// What the program's manifest declares, taken before the program runs: the awareness is fixed
// from then on, as the loader fixes it from the real manifest.
void DeclareDpiAwareness(DpiAwareness AAwareness);
bool PerMonitorAware();
// The DPI the process sees as the system's: the primary monitor's once it is aware, else 96.
UINT ProcessSystemDpi();
// A monitor as the process sees it (Rect, in the coordinates of its windows) and as the display
// has it (DisplayRect, in screen pixels). They differ only for a process unaware of DPI: the
// system shows it every monitor at 96 DPI, a monitor of 1920 × 1200 at 144 DPI as 1280 × 800,
// and the compositor stretches its windows back onto the display.
struct Monitor {
    RECT Rect{};
    RECT DisplayRect{};
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
};
// The primary first, at (0, 0), then the second one to its right if there is one.
std::vector<Monitor> Monitors();
// The monitor that holds APoint (seen by the process), else the nearest one along x.
Monitor MonitorAt(POINT APoint);
// Both monitors together as the process sees them (the primary alone when there is no second).
RECT VirtualScreen();
// Both monitors together in the display's pixels: the size of the screen's picture.
RECT DisplayScreen();
// True when some monitor's DisplayRect differs from its Rect.
bool DisplayStretched();
// A display pixel as the process sees it, and the display pixel that shows a point it sees.
POINT DisplayToScreen(POINT APoint);
POINT ScreenToDisplay(POINT APoint);
// The DPI of the monitor that holds the larger part of ARect (the primary on a tie or when
// ARect touches neither).
UINT MonitorDpiFor(const RECT& ARect);

// The manual tick clock behind GetTickCount.
DWORD Ticks();
void SetTicks(DWORD AValue);

// Live GDI objects (device contexts included), stock objects not counted.
std::size_t LiveGdiObjects();
// Live USER objects: windows and menus. (The stand-in makes no cursor or icon objects: its
// cursors are the system's shared ones.)
std::size_t LiveUserObjects();
// Live BSTRs: made by SysAllocString or SysAllocStringLen and not yet freed.
std::size_t LiveBstrs();
// Live standard accessible objects: made by CreateStdAccessibleObject, not yet released.
std::size_t LiveAccessibleObjects();

// Event lines ("menu: X Y", "message: TEXT", "hint: X Y TEXT", "closed"). By default
// they go to standard output; a test or a host may take them.
using EventSink = std::function<void(const std::string&)>;
void SetEventSink(EventSink ASink); // an empty sink restores standard output
void EmitEvent(const std::string& ALine);

// Writes the pixels of a DC's target (a memory DC's bitmap, a window's surface) as an RGBA
// PNG. Alpha is written as it is stored; with AOpaque it is written as 255.
bool WriteDCPng(HDC AHdc, const std::string& APath, bool AOpaque = false);
bool WriteBitmapPng(HBITMAP ABitmap, const std::string& APath, bool AOpaque = false);

// A copy of a DC's target or a bitmap, rows top-down, each pixel 0xAARRGGBB (B, G, R, A in
// memory). False, and APixels untouched, for a handle that is not a live DC or bitmap.
struct Pixels {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Bgra;
};
bool ReadDCPixels(HDC AHdc, Pixels& APixels);
bool ReadBitmapPixels(HBITMAP ABitmap, Pixels& APixels);

} // namespace sim
