#pragma once
// The desktop a benchmark sets its scene on, on either platform. The simulated desktop is
// reset and put in the look a benchmark asks for; on Windows the system's own settings apply,
// so a benchmark of a look the system does not run in is skipped (the Wine prefix of
// scripts/wine-env.sh runs the classic look).

#include "winutil/Win32.h"

#include <string>
#include <vector>

namespace kivo::bench {

enum class Look { Classic, Themed, Composited };

inline const char* LookName(Look ALook) {
    switch (ALook) {
    case Look::Classic:
        return "classic";
    case Look::Themed:
        return "themed";
    case Look::Composited:
        return "composited";
    }
    return "?";
}

// A fresh desktop in ALook at ADpi, nothing on it yet: on the stand-in a screen of 1280 × 800
// at 96 DPI scaled by ADpi / 96, the process per-monitor aware; on Windows the system's own,
// which must run at ADpi. False, with the reason in AWhyNot, when this platform cannot give
// that look or that DPI.
bool PrepareDesktop(Look ALook, UINT ADpi, std::string& AWhyNot);

// The options that start a program in ALook: on the stand-in its --composition and --themes;
// none on Windows, where a program runs in the system's look. False, with the reason in
// AWhyNot, when this platform cannot give that look.
bool ProgramLookOptions(Look ALook, std::vector<std::string>& AOptions, std::string& AWhyNot);

// Dispatches what is waiting (posted messages, input, paints) and returns when nothing is.
void PumpMessages();

// Takes away whatever the scene left on the desktop.
void ClearDesktop();

} // namespace kivo::bench
