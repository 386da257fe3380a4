// The benchmarks' desktop on the stand-in: the simulated desktop, reset and set to the look.
#include "bench_desktop.h"

#include "winapi/desktop.h"
#include "winapi/sim.h"

namespace kivo::bench {

// Maps each look to two simulator switches, themes and composition, either directly in the
// settings or as command-line options, and can refuse neither look nor DPI.
bool PrepareDesktop(Look ALook, UINT ADpi, std::string&) {
    sim::ResetSettings();
    sim::ResetDesktop();
    sim::Settings& s = sim::GetSettings();
    s.Themes = ALook != Look::Classic;
    s.Composition = ALook == Look::Composited;
    if (ADpi != USER_DEFAULT_SCREEN_DPI) {
        s.Dpi = ADpi;
        // Scales the size that ResetSettings has just restored, so repeated calls do not compound:
        // 1280 at 192 DPI gives 1280 × 192 / 96 = 2560.
        s.ScreenWidth = MulDiv(s.ScreenWidth, static_cast<int>(ADpi), USER_DEFAULT_SCREEN_DPI);
        s.ScreenHeight = MulDiv(s.ScreenHeight, static_cast<int>(ADpi), USER_DEFAULT_SCREEN_DPI);
        sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    }
    return true;
}

bool ProgramLookOptions(Look ALook, std::vector<std::string>& AOptions, std::string&) {
    AOptions = {"--composition", ALook == Look::Composited ? "on" : "off", "--themes",
                ALook == Look::Classic ? "off" : "on"};
    return true;
}

void PumpMessages() {
    sim::PumpMessages();
}

void ClearDesktop() {
    sim::ResetDesktop();
}

} // namespace kivo::bench
