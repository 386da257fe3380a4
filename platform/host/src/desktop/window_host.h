#pragma once
// The window host: an SDL2 window that shows the simulated screen (1:1 where the display has
// room, else scaled down to fit) and feeds the real mouse and keyboard into the simulated
// input, pointer points mapped back to the screen's.

#include "session.h"

#include <memory>
#include <string>
#include <vector>

namespace host::detail {

// True when there is a display to open a window on (DISPLAY, WAYLAND_DISPLAY or an explicit
// SDL_VIDEODRIVER) and SDL's video starts on it.
bool WindowHostAvailable();

class WindowHost {
public:
    WindowHost(Session& ASession, bool AScripted);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    bool Open(const std::string& ATitle);
    // The input provider's turn: shows the screen when it changed, then runs a script
    // command or waits briefly for real input. False when input has ended.
    bool Step();
    int FramesPresented() const;
    std::string Title() const;
    // The simulated cursors (IDC_* numbers) shown with the host's cursors, in order.
    const std::vector<int>& CursorsShown() const;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

} // namespace host::detail
