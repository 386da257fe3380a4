// The window host on SDL's offscreen driver: it opens, shows the screen, turns an SDL event
// into simulated input, and closes the main form when the window is closed. The driver's
// display is 1024 × 768, smaller than the default screen: tests that want the screen 1:1 use a
// screen that fits it.
#include "KivoToolbar.h"
#include "host/host.h"
#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winapi/windows.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

void UseScreenThatFits() {
    sim::GetSettings().ScreenWidth = 800;
    sim::GetSettings().ScreenHeight = 600;
}

} // namespace

TEST(WindowHost, OpensShowsAFrameTakesInputAndCloses) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    sim::ResetSettings();
    UseScreenThatFits();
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
    UseScreenThatFits();
    sim::ResetDesktop();
    bool activeBefore = false, activeAfter = true;
    int hoveredCursor = 0;
    std::vector<std::u16string> taskbar;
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
        const TRect r = toolbar->GetDisplayRect(button, TKivoButtonArea::Button);
        PushMouse(SDL_MOUSEMOTION, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // Losing the activation is sent messages only, so nothing comes out of the queue after
        // it to look at the form by. A thread timer steps the test from the loop instead: its
        // first tick (after the host took the move) gives the focus to another program, the
        // second looks at the form and closes the host window.
        const UINT_PTR step = SetTimer(nullptr, 0, 10, nullptr);
        int ticks = 0;
        activeBefore = form->Active();
        // A person's desktop has the taskbar that brings a minimised form back.
        for (const sim::TaskbarButton& b : sim::TaskbarButtons())
            taskbar.push_back(b.Text);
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
    EXPECT_EQ(taskbar, std::vector<std::u16string>{u"Edge Test"});
    EXPECT_EQ(sim::TaskbarWindow(), nullptr); // it went with the host's window
    sim::ResetDesktop();
}

// The default screen (1280 × 800) on the offscreen driver's smaller display, and then in windows
// made smaller (or larger) still: the host shows all of the screen scaled down with its aspect
// kept, a click lands at the screen point under it, and the window's pixel there shows that
// point. The address sanitizer build checks that no copy runs past the window's surface.
TEST(WindowHost, AWindowSmallerThanTheScreenShowsAllOfItAndMapsThePointer) {
    struct Case {
        int Width, Height; // the window's size; 0: as the host opened it
        SDL_Point At;      // the window point over screen point (640, 320)
        SDL_Point Beside;  // a window point beside the picture, or {-1, -1} for none
    };
    static const Case cases[] = {
        {0, 0, {512, 256}, {-1, -1}},        // fitted to the 1024 × 768 display: 0.8
        {640, 480, {320, 200}, {320, 10}},   // 0.5, bands above and below
        {400, 900, {200, 425}, {200, 100}},  // 0.3125, a tall window
        {2000, 1000, {1000, 420}, {100, 50}} // larger than the screen: 1:1, centred
    };
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    sim::ResetSettings();
    sim::ResetDesktop();
    gClicks.clear();
    struct Seen {
        int Width = 0, Height = 0;
        std::vector<POINT> Clicks;
        std::uint8_t AtRed = 0, AtGreen = 0, BesideRed = 1, BesideGreen = 1, BesideBlue = 1;
    };
    std::vector<Seen> seen;
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));

    const char* argv[] = {"small"};
    const int status = host::RunProgram(1, argv, [&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = SmokeProc;
        wc.lpszClassName = u"KivoSmall";
        wc.hbrBackground = red;
        RegisterClassW(&wc);
        // The client is x in [404, 876), y in [226, 496): screen point (640, 320) is in it.
        CreateWindowExW(0, u"KivoSmall", u"Small", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 200, 480,
                        300, nullptr, nullptr, nullptr, nullptr);
        // The host's window, by the event it announced itself with.
        SDL_Event shown{};
        ASSERT_EQ(SDL_PeepEvents(&shown, 1, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT), 1);
        SDL_Window* window = SDL_GetWindowFromID(shown.window.windowID);
        ASSERT_NE(window, nullptr);
        // A tick falls due only after the host has had its turn (the clock moves there), and
        // the host shows the screen first in its turn. So a tick starts a case, the next lets
        // the host show what came of it, and the one after looks at the window.
        const UINT_PTR step = SetTimer(nullptr, 0, 10, nullptr);
        int ticks = 0;
        std::size_t next = 0;
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0)) {
            if (msg.message == WM_TIMER && !msg.hwnd && msg.wParam == step && ++ticks % 2 == 1) {
                if (next > 0) {
                    const Case& done = cases[next - 1];
                    Seen look;
                    SDL_GetWindowSize(window, &look.Width, &look.Height);
                    look.Clicks = gClicks;
                    SDL_Surface* surface = SDL_GetWindowSurface(window);
                    auto pixel = [&](SDL_Point AAt, std::uint8_t& AR, std::uint8_t& AG,
                                     std::uint8_t& AB) {
                        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                                          AAt.y * surface->pitch;
                        Uint32 value = 0;
                        std::memcpy(&value, row + AAt.x * surface->format->BytesPerPixel,
                                    surface->format->BytesPerPixel);
                        SDL_GetRGB(value, surface->format, &AR, &AG, &AB);
                    };
                    std::uint8_t blue = 0;
                    pixel(done.At, look.AtRed, look.AtGreen, blue);
                    if (done.Beside.x >= 0)
                        pixel(done.Beside, look.BesideRed, look.BesideGreen, look.BesideBlue);
                    seen.push_back(look);
                }
                if (next < std::size(cases)) {
                    const Case& c = cases[next++];
                    if (c.Width > 0)
                        SDL_SetWindowSize(window, c.Width, c.Height);
                    gClicks.clear();
                    PushMouse(SDL_MOUSEBUTTONDOWN, c.At.x, c.At.y);
                    PushMouse(SDL_MOUSEBUTTONUP, c.At.x, c.At.y);
                } else {
                    KillTimer(nullptr, step);
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                }
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    });
    unsetenv("SDL_VIDEODRIVER");
    DeleteObject(red);

    EXPECT_EQ(status, 0);
    ASSERT_EQ(seen.size(), std::size(cases));
    EXPECT_EQ(seen[0].Width, 1024);
    EXPECT_EQ(seen[0].Height, 640);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        if (cases[i].Width > 0) {
            EXPECT_EQ(seen[i].Width, cases[i].Width);
            EXPECT_EQ(seen[i].Height, cases[i].Height);
        }
        ASSERT_EQ(seen[i].Clicks.size(), 1u);
        EXPECT_EQ(seen[i].Clicks[0].x, 640 - 404);
        EXPECT_EQ(seen[i].Clicks[0].y, 320 - 226);
        EXPECT_EQ(seen[i].AtRed, 255);
        EXPECT_EQ(seen[i].AtGreen, 0);
        if (cases[i].Beside.x >= 0) {
            EXPECT_EQ(seen[i].BesideRed, 0);
            EXPECT_EQ(seen[i].BesideGreen, 0);
            EXPECT_EQ(seen[i].BesideBlue, 0);
        }
    }
    sim::ResetDesktop();
}
