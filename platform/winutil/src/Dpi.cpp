#include "winutil/Dpi.h"

namespace winutil {

#if defined(_WIN32)

namespace {

// The per-DPI functions of user32, from Windows 10 1607 on; null before. Looked up by name so
// that the programs still start on Windows 7, and typed here because the headers declare them
// only for newer targets.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

template <class F> F User32(const char* AName) {
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, AName)))
                  : nullptr;
}

} // namespace

UINT SystemDpi() {
    static const auto forSystem = User32<GetDpiForSystemFn>("GetDpiForSystem");
    if (forSystem)
        return forSystem();
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : DefaultDpi;
}

UINT DpiForWindow(HWND AWindow) {
    static const auto forWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = AWindow && forWindow ? forWindow(AWindow) : 0;
    return dpi != 0 ? dpi : SystemDpi();
}

int MetricForDpi(int AIndex, UINT ADpi) {
    static const auto forDpi = User32<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (ADpi == SystemDpi() || !forDpi)
        return GetSystemMetrics(AIndex);
    return forDpi(AIndex, ADpi);
}

bool NonClientMetricsForDpi(NONCLIENTMETRICSW& AMetrics, UINT ADpi) {
    static const auto forDpi = User32<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
    if (ADpi == SystemDpi() || !forDpi)
        return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &AMetrics, 0) != 0;
    return forDpi(SPI_GETNONCLIENTMETRICS, AMetrics.cbSize, &AMetrics, 0, ADpi) != 0;
}

#else

// The stand-in has every function; at the system DPI the plain calls answer the same.
UINT SystemDpi() {
    return GetDpiForSystem();
}

UINT DpiForWindow(HWND AWindow) {
    const UINT dpi = AWindow ? GetDpiForWindow(AWindow) : 0;
    return dpi != 0 ? dpi : SystemDpi();
}

int MetricForDpi(int AIndex, UINT ADpi) {
    if (ADpi == SystemDpi())
        return GetSystemMetrics(AIndex);
    return GetSystemMetricsForDpi(AIndex, ADpi);
}

bool NonClientMetricsForDpi(NONCLIENTMETRICSW& AMetrics, UINT ADpi) {
    if (ADpi == SystemDpi())
        return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &AMetrics, 0) != 0;
    return SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, AMetrics.cbSize, &AMetrics, 0,
                                      ADpi) != 0;
}

#endif

} // namespace winutil
