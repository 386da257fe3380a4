#pragma once
// What the compositor's parts share: copies of a window's pixels onto the screen, the window
// the compositor sees at a point, a DC on the screen, and the flat frames of Windows 10 and 11.
#include "windows/window_manager.h"

#include <array>

namespace winapi::detail {

// Copies AArea (window coordinates) of a window's pixels to the screen, alpha forced opaque.
void CopyOpaque(Surface& AScreen, const Window& AWindow, const RECT& AArea);
// Lays AArea of a window's pixels over the screen as premultiplied colour and alpha: black
// with alpha 0 leaves the screen as it is.
void LayPremultiplied(Surface& AScreen, const Window& AWindow, const RECT& AArea);
// The window at a screen point as the compositor sees it: the topmost shown one there.
HWND TopWindowAt(POINT APoint);

// A caption button the compositor draws (glass and the flat frames alike): its slot on the
// screen, empty when the window has no such button, and the state it shows, from the cursor
// and the press the compositor is tracking.
enum class CompositorButtonState { Normal, Hot, Pushed, Disabled };
struct CompositorButton {
    LRESULT Hit = 0;
    RECT Slot{};
    CompositorButtonState State = CompositorButtonState::Normal;
};
// Minimise, maximise, close.
std::array<CompositorButton, 3> CompositorButtons(const Window& AWindow,
                                                  const FrameLayout& ALayout);

// The system's icon in a window's caption, for a window that does not paint its frame itself.
void DrawCaptionIcon(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout);

// A DC on the screen surface, given back when it goes.
class ScreenDC {
public:
    ScreenDC() : FDC(WindowManager::Instance().MakeScreenDC()) {}
    ~ScreenDC() {
        if (FDC)
            WindowManager::Instance().ReleaseMadeDC(FDC);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    operator HDC() const { return FDC; }

private:
    HDC FDC;
};

// A window with a flat frame (FrameLayout::Flat), whole: its caption, border and corners, its
// own caption painting or the system's icon and text, its client area, the caption buttons.
void ComposeFlatWindow(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout,
                       bool AActive);

} // namespace winapi::detail
