// The window host on SDL's offscreen driver: it opens, shows the screen, turns an SDL event
// into simulated input, and closes the main form when the window is closed.
#include "KivoToolbar.h"
#include "host/host.h"
#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winapi/windows.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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

// A person's window on a program with a caption-bar toolbar: the window carries the
// application's title, the host shows the hover cursor of the button under the pointer, and
// the host window losing the focus leaves the form inactive.
TEST(WindowHost, TitleHoverCursorAndFocusLossFollowTheProgram) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    sim::ResetSettings();
    sim::ResetDesktop();
    bool activeBefore = false, activeAfter = true;
    int hoveredCursor = 0;
    const char* argv[] = {"edges"};
    const int status = host::RunProgram(1, argv, [&] {
        Application->Initialize();
        Application->SetTitle(u"Edge Test");
        // The application's main form, so that closing the host window ends the program.
        TForm* form = nullptr;
        Application->CreateForm(form);
        form->SetBounds(200, 100, 400, 200);
        form->SetCaption(u"Edge form");
        form->Show();
        auto* toolbar = new TKivoToolbar(form);
        toolbar->SetOffsetX(40);
        TKivoButton* button = toolbar->Buttons()->Add();
        auto bitmap = std::make_unique<TBitmap>(24, 16);
        bitmap->SetPixelFormat(pf24bit);
        button->Picture()->SetGraphic(bitmap.get());
        button->SetHoverCursor(crHandPoint);
        toolbar->SetVisible(true);
        sim::PumpMessages();
        const TRect r = toolbar->GetDisplayRect(button, false);
        PushMouse(SDL_MOUSEMOTION, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // Losing the activation is sent messages only, so nothing comes out of the queue after
        // it to look at the form by. A thread timer steps the test from the loop instead: its
        // first tick (after the host took the move) gives the focus to another program, the
        // second looks at the form and closes the host window.
        const UINT_PTR step = SetTimer(nullptr, 0, 10, nullptr);
        int ticks = 0;
        activeBefore = form->Active();
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == step) {
                SDL_Event event{};
                if (++ticks == 1) {
                    event.type = SDL_WINDOWEVENT;
                    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
                } else {
                    KillTimer(nullptr, step);
                    activeAfter = form->Active();
                    event.type = SDL_QUIT;
                }
                SDL_PushEvent(&event);
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (sim::CursorId(sim::CurrentCursor()) == 32649)
                hoveredCursor = 32649;
        }
        Application->DestroyForms();
    });
    unsetenv("SDL_VIDEODRIVER");

    EXPECT_EQ(status, 0);
    EXPECT_EQ(host::LastRun().WindowTitle, "Edge Test");
    EXPECT_EQ(hoveredCursor, 32649);
    const std::vector<int>& shown = host::LastRun().CursorsShown;
    EXPECT_NE(std::find(shown.begin(), shown.end(), 32649), shown.end()); // IDC_HAND
    EXPECT_TRUE(activeBefore);
    EXPECT_FALSE(activeAfter);
    sim::ResetDesktop();
}
