// The window host on SDL's offscreen driver: it opens, shows the screen, turns an SDL event
// into simulated input, and closes the main form when the window is closed.
#include "host/host.h"
#include "winapi/desktop.h"
#include "winapi/windows.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<POINT> gClicks;

LRESULT SmokeProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    if (AMsg == WM_LBUTTONDOWN) {
        gClicks.push_back(POINT{GET_X_LPARAM(ALParam), GET_Y_LPARAM(ALParam)});
        return 0;
    }
    if (AMsg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
}

void PushMouse(Uint32 AType, int AX, int AY) {
    SDL_Event event{};
    event.type = AType;
    if (AType == SDL_MOUSEMOTION) {
        event.motion.x = AX;
        event.motion.y = AY;
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = AX;
        event.button.y = AY;
    }
    SDL_PushEvent(&event);
}

} // namespace

TEST(WindowHost, OpensShowsAFrameTakesInputAndCloses) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    sim::ResetSettings();
    sim::ResetDesktop();
    std::vector<std::string> lines;
    sim::SetEventSink([&](const std::string& ALine) { lines.push_back(ALine); });
    gClicks.clear();

    const char* argv[] = {"smoke"};
    const int status = host::RunProgram(1, argv, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = SmokeProc;
        wc.lpszClassName = u"KivoSmoke";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&wc);
        CreateWindowExW(0, u"KivoSmoke", u"Smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 100, 300,
                        200, nullptr, nullptr, nullptr, nullptr);
        // A person clicks into the client, then closes the host window.
        PushMouse(SDL_MOUSEMOTION, 250, 170);
        PushMouse(SDL_MOUSEBUTTONDOWN, 250, 170);
        PushMouse(SDL_MOUSEBUTTONUP, 250, 170);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    sim::SetEventSink({});
    unsetenv("SDL_VIDEODRIVER");

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(host::LastRun().Windowed);
    EXPECT_GE(host::LastRun().FramesPresented, 1);
    // The client starts at (200 + 4, 100 + 4 + 22).
    ASSERT_EQ(gClicks.size(), 1u);
    EXPECT_EQ(gClicks[0].x, 250 - 204);
    EXPECT_EQ(gClicks[0].y, 170 - 126);
    EXPECT_EQ(lines, std::vector<std::string>{"closed"});
    sim::ResetDesktop();
}
