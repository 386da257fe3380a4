#pragma once
// The DPI a window is drawn at and the system's measures at that DPI.
//
// 96 DPI is 100 %. A per-monitor aware program draws each window at its monitor's DPI; the
// system's own measures (GetSystemMetrics, SystemParametersInfoW) stay at the system DPI, so a
// window's figures are read through the ...ForDpi functions. Those exist from Windows 10 1607
// on; on older systems (and where the process is not per-monitor aware) every window is at the
// system DPI, and these helpers make the plain calls.

#include "winutil/Win32.h"

namespace winutil {

inline constexpr UINT DefaultDpi = 96;
// WM_DPICHANGED, which headers for older targets leave out: wParam the new DPI in both words,
// lParam the suggested window rectangle (RECT*).
inline constexpr UINT DpiChangedMessage = 0x02E0;

// AValue, given at 96 DPI, at ADpi: rounded as the system rounds its own metrics.
inline int ScaleForDpi(int AValue, UINT ADpi) {
    return MulDiv(AValue, static_cast<int>(ADpi), static_cast<int>(DefaultDpi));
}

// The DPI the process sees as the system's.
UINT SystemDpi();
// The DPI AWindow is drawn at; the system DPI for nullptr or a system without per-window DPI.
UINT DpiForWindow(HWND AWindow);
// GetSystemMetrics(AIndex) at ADpi.
int MetricForDpi(int AIndex, UINT ADpi);
// SystemParametersInfoW(SPI_GETNONCLIENTMETRICS) at ADpi, into a record whose cbSize the
// caller has set. False when the system refuses it.
bool NonClientMetricsForDpi(NONCLIENTMETRICSW& AMetrics, UINT ADpi);

} // namespace winutil
