// The benchmarks' desktop on Windows: the real one, in the look the system runs.
#include "bench_desktop.h"

#include "vcl/Themes.h"
#include "winutil/Dpi.h"
#include "winutil/Win32.h"

#include <string>

namespace kivo::bench {

namespace {

Look SystemLook() {
    if (DwmCompositionEnabled())
        return Look::Composited;
    return ThemeServices()->ThemesEnabled() ? Look::Themed : Look::Classic;
}

// The system's own settings apply; only its own look can be had.
bool SystemRuns(Look ALook, std::string& AWhyNot) {
    const Look system = SystemLook();
    if (ALook == system)
        return true;
    AWhyNot = std::string("the system runs the ") + LookName(system) + " look, not the " +
              LookName(ALook) + " one";
    return false;
}

} // namespace

bool PrepareDesktop(Look ALook, UINT ADpi, std::string& AWhyNot) {
    if (!SystemRuns(ALook, AWhyNot))
        return false;
    const UINT system = winutil::SystemDpi();
    if (system == ADpi)
        return true;
    AWhyNot = "the system runs at " + std::to_string(system) + " DPI, not " + std::to_string(ADpi);
    return false;
}

bool ProgramLookOptions(Look ALook, std::vector<std::string>& AOptions, std::string& AWhyNot) {
    AOptions.clear();
    return SystemRuns(ALook, AWhyNot);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A scene's forms are gone with the application's; what their going posted is handled here.
void ClearDesktop() {
    PumpMessages();
}

} // namespace kivo::bench
