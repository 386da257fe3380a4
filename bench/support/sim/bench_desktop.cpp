// The benchmarks' desktop on the stand-in: the simulated desktop, reset and set to the look.
#include "bench_desktop.h"

#include "winapi/desktop.h"
#include "winapi/sim.h"

namespace kivo::bench {

bool PrepareDesktop(Look ALook, std::string&) {
    sim::ResetSettings();
    sim::ResetDesktop();
    sim::GetSettings().Themes = ALook != Look::Classic;
    sim::GetSettings().Composition = ALook == Look::Composited;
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
