// The SDL2 window host.
#include "window_host.h"

#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winutil/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

namespace host::detail {

namespace {

// Both monitors of the simulated desktop, side by side, in the display's pixels: what the host
// shows.
struct ScreenSize {
    int ScreenWidth = 0, ScreenHeight = 0;
};
ScreenSize VirtualScreenSize() {
    const RECT screen = sim::DisplayScreen();
    return {static_cast<int>(screen.right), static_cast<int>(screen.bottom)};
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

int VirtualKeyOf(SDL_Keycode AKey) {
    if (AKey >= SDLK_a && AKey <= SDLK_z)
        return 'A' + (AKey - SDLK_a);
    if (AKey >= SDLK_0 && AKey <= SDLK_9)
        return '0' + (AKey - SDLK_0);
    if (AKey >= SDLK_F1 && AKey <= SDLK_F12)
        return 0x70 + (AKey - SDLK_F1);
    switch (AKey) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    default:
        return 0;
    }
}

// The host's own cursor for a simulated standard cursor (IDC_* number).
SDL_SystemCursor SystemCursorFor(int AId) {
    switch (AId) {
    case 32513: // IDC_IBEAM
        return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: // IDC_WAIT
        return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: // IDC_CROSS
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: // IDC_SIZENWSE
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: // IDC_SIZENESW
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: // IDC_SIZEWE
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: // IDC_SIZENS
        return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: // IDC_SIZEALL
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: // IDC_NO
        return SDL_SYSTEM_CURSOR_NO;
    case 32649: // IDC_HAND
        return SDL_SYSTEM_CURSOR_HAND;
    default: // IDC_ARROW and anything the host has no shape for
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The longest a person's idle program sleeps before looking again, with no timer due.
constexpr Uint32 IdleWait = 500;

// Where the simulated screen sits in a window of a given size: whole and 1:1 when it fits,
// otherwise scaled down to fit with its aspect ratio kept; centred, the rest black. A small
// display (or a window a person made small) then still shows all of the desktop.
struct ScreenFit {
    int X = 0, Y = 0, Width = 0, Height = 0; // the picture's place in the window
    int ScreenWidth = 0, ScreenHeight = 0;

    [[nodiscard]] bool Scaled() const { return Width != ScreenWidth || Height != ScreenHeight; }

    // The screen point under a window point; a point beside the picture is taken to its edge,
    // as the real cursor stops at the edge of the screen.
    [[nodiscard]] SDL_Point ToScreen(int AX, int AY) const {
        if (Width <= 0 || Height <= 0)
            return {0, 0};
        const auto map = [](int AValue, int AOffset, int ASize, int AScreen) {
            const long long p = (static_cast<long long>(AValue) - AOffset) * AScreen;
            const long long v = p < 0 ? -((-p + ASize - 1) / ASize) : p / ASize; // floor
            return static_cast<int>(std::clamp<long long>(v, 0, std::max(0, AScreen - 1)));
        };
        return {map(AX, X, Width, ScreenWidth), map(AY, Y, Height, ScreenHeight)};
    }
};

[[nodiscard]] ScreenFit FitScreen(int AScreenWidth, int AScreenHeight, int AWidth, int AHeight) {
    ScreenFit fit;
    fit.ScreenWidth = AScreenWidth;
    fit.ScreenHeight = AScreenHeight;
    if (AScreenWidth <= 0 || AScreenHeight <= 0 || AWidth <= 0 || AHeight <= 0)
        return fit;
    if (AWidth >= AScreenWidth && AHeight >= AScreenHeight) {
        fit.Width = AScreenWidth;
        fit.Height = AScreenHeight;
    } else if (static_cast<long long>(AWidth) * AScreenHeight <=
               static_cast<long long>(AHeight) * AScreenWidth) {
        fit.Width = AWidth; // the width is the narrower fit
        fit.Height = std::max<int>(
            1, static_cast<int>(static_cast<long long>(AScreenHeight) * AWidth / AScreenWidth));
    } else {
        fit.Height = AHeight;
        fit.Width = std::max<int>(
            1, static_cast<int>(static_cast<long long>(AScreenWidth) * AHeight / AScreenHeight));
    }
    fit.X = (AWidth - fit.Width) / 2;
    fit.Y = (AHeight - fit.Height) / 2;
    return fit;
}

int ButtonOf(Uint8 AButton) {
    return AButton == SDL_BUTTON_LEFT ? VK_LBUTTON : AButton == SDL_BUTTON_RIGHT ? VK_RBUTTON : 0;
}

} // namespace

struct WindowHost::Impl {
    Session& Run;
    bool Scripted;
    SDL_Window* Window = nullptr;
    SDL_Surface* Frame = nullptr;     // the screen in the window's pixel format, before scaling
    std::vector<std::uint32_t> Shown; // the last frame put on the window
    bool Exposed = true;
    int Frames = 0;
    int QuitRequests = 0;
    bool AskedClose = false;
    bool Started = false; // SDL video is ours to shut down
    Uint32 LastTicks = 0;
    // What the window shows of the desktop: the message count it was composed at.
    std::uint64_t ComposedAt = ~std::uint64_t(0);
    std::string Title;
    std::map<int, SDL_Cursor*> Cursors; // per IDC_* number, made on first use
    int CursorShown = 0;
    std::vector<int> CursorsShown;
    HWND DeactivatedForm = nullptr; // active when the host window lost the focus

    Impl(Session& ASession, bool AScripted) : Run(ASession), Scripted(AScripted) {}
    ~Impl() {
        for (auto& [id, cursor] : Cursors)
            SDL_FreeCursor(cursor);
        SDL_FreeSurface(Frame);
    }

    // The window's title is the application's; until the program names itself, the host's.
    void FollowTitle() {
        const std::string title = winutil::ToUtf8(Application->Title());
        if (title.empty() || title == Title)
            return;
        Title = title;
        SDL_SetWindowTitle(Window, title.c_str());
    }

    void FollowCursor() {
        const int id = sim::CursorId(sim::CurrentCursor());
        if (id == CursorShown)
            return;
        CursorShown = id;
        CursorsShown.push_back(id);
        SDL_Cursor*& cursor = Cursors[id];
        if (!cursor)
            cursor = SDL_CreateSystemCursor(SystemCursorFor(id));
        if (cursor)
            SDL_SetCursor(cursor);
    }

    // Idle means no message went to any window since the last picture: the screen is the same.
    void Present() {
        FollowTitle();
        FollowCursor();
        if (!Exposed && sim::DeliveredMessages() == ComposedAt)
            return;
        ComposeUpToDate();
        ComposedAt = sim::DeliveredMessages();
        const ScreenSize s = VirtualScreenSize();
        const std::uint32_t* pixels = sim::ScreenPixels();
        if (!pixels || s.ScreenWidth <= 0 || s.ScreenHeight <= 0)
            return;
        const std::size_t count = static_cast<std::size_t>(s.ScreenWidth) * s.ScreenHeight;
        if (!Exposed && Shown.size() == count &&
            std::memcmp(Shown.data(), pixels, count * sizeof(std::uint32_t)) == 0)
            return;
        Shown.assign(pixels, pixels + count);
        // The window may be smaller than the screen (a small display, a window manager's
        // limit, a person's resize): what is written goes by the surface's own size.
        SDL_Surface* surface = SDL_GetWindowSurface(Window);
        if (!surface || !PrepareFrame(surface->format))
            return;
        // B,G,R,A bytes are SDL's ARGB8888 on a little-endian machine; the screen is opaque.
        SDL_ConvertPixels(s.ScreenWidth, s.ScreenHeight, SDL_PIXELFORMAT_ARGB8888, pixels,
                          s.ScreenWidth * 4, Frame->format->format, Frame->pixels, Frame->pitch);
        const ScreenFit fit = FitScreen(s.ScreenWidth, s.ScreenHeight, surface->w, surface->h);
        SDL_Rect place{fit.X, fit.Y, fit.Width, fit.Height};
        if (fit.Width != surface->w || fit.Height != surface->h)
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (!fit.Scaled())
            SDL_BlitSurface(Frame, nullptr, surface, &place);
        else if (Frame->format->format != surface->format->format ||
                 SDL_SoftStretchLinear(Frame, nullptr, surface, &place) != 0)
            SDL_BlitScaled(Frame, nullptr, surface, &place); // nearest pixel: still all of it
        SDL_UpdateWindowSurface(Window);
        Exposed = false;
        ++Frames;
    }

    // The screen-sized frame in the window's format when it has four bytes a pixel (the
    // smooth scaling needs both alike), else in the screen's own.
    bool PrepareFrame(const SDL_PixelFormat* AWindowFormat) {
        const ScreenSize s = VirtualScreenSize();
        const Uint32 format = AWindowFormat->BytesPerPixel == 4
                                  ? AWindowFormat->format
                                  : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        if (Frame && Frame->w == s.ScreenWidth && Frame->h == s.ScreenHeight &&
            Frame->format->format == format)
            return true;
        SDL_FreeSurface(Frame);
        Frame = SDL_CreateRGBSurfaceWithFormat(0, s.ScreenWidth, s.ScreenHeight, 32, format);
        if (Frame)
            SDL_SetSurfaceBlendMode(Frame, SDL_BLENDMODE_NONE); // copied, never blended
        return Frame != nullptr;
    }

    // The screen point under a point of the window, which mouse events carry.
    SDL_Point ToScreen(int AX, int AY) const {
        const ScreenSize s = VirtualScreenSize();
        int width = 0, height = 0;
        SDL_GetWindowSize(Window, &width, &height);
        return FitScreen(s.ScreenWidth, s.ScreenHeight, width, height).ToScreen(AX, AY);
    }

    void Handle(const SDL_Event& AEvent) {
        switch (AEvent.type) {
        case SDL_QUIT:
            ++QuitRequests;
            break;
        case SDL_WINDOWEVENT:
            switch (AEvent.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                Exposed = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Another program came to the front: the form looks inactive, as it would.
                if (!Scripted && (DeactivatedForm = GetActiveWindow()) != nullptr)
                    SetActiveWindow(nullptr);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (!Scripted && DeactivatedForm && IsWindow(DeactivatedForm) && !GetActiveWindow())
                    SetActiveWindow(DeactivatedForm);
                DeactivatedForm = nullptr;
                break;
            case SDL_WINDOWEVENT_LEAVE:
                // The pointer went off the screen: nothing of the desktop is under it any more.
                if (!Scripted)
                    sim::MouseMove(-1, -1);
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A script is the only input of a scripted run: a person's hand does not mix in.
            if (!Scripted)
                HandleInput(AEvent);
            break;
        default:
            break;
        }
    }

    void HandleInput(const SDL_Event& AEvent) {
        switch (AEvent.type) {
        case SDL_MOUSEMOTION: {
            const SDL_Point p = ToScreen(AEvent.motion.x, AEvent.motion.y);
            sim::MouseMove(p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int button = ButtonOf(AEvent.button.button)) {
                const SDL_Point p = ToScreen(AEvent.button.x, AEvent.button.y);
                sim::MouseMove(p.x, p.y);
                if (AEvent.type == SDL_MOUSEBUTTONDOWN)
                    sim::MouseDown(button);
                else
                    sim::MouseUp(button);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const int vk = VirtualKeyOf(AEvent.key.keysym.sym)) {
                if (AEvent.type == SDL_KEYDOWN)
                    sim::KeyDown(vk);
                else
                    sim::KeyUp(vk);
            }
            break;
        default:
            break;
        }
    }

    // Sleeps until input or the next timer; with nothing to wait for, a while.
    Uint32 IdleTimeout() const {
        DWORD due = 0;
        if (!sim::NextTimerDue(due))
            return IdleWait;
        return std::clamp<Uint32>(static_cast<Uint32>(due), 1, IdleWait);
    }

    // The simulated clock follows real time while a person drives the program.
    void AdvanceClock() {
        const Uint32 now = SDL_GetTicks();
        if (now != LastTicks)
            sim::AdvanceClock(now - LastTicks);
        LastTicks = now;
    }

    bool Step() {
        if (Run.Failed() || Run.MainClosed())
            return false;
        Present();
        SDL_Event event;
        if (Scripted && Run.HasNextCommand()) {
            while (SDL_PollEvent(&event))
                Handle(event);
            if (!QuitRequests)
                return Run.RunNextCommand();
        } else if (Scripted && !QuitRequests) {
            // The script has ended: the run ends as a headless one does, the main form closed
            // once, then input has ended.
            while (SDL_PollEvent(&event))
                Handle(event);
            return !Run.CloseRequested() && Run.CloseMainForm();
        } else if (SDL_WaitEventTimeout(&event, static_cast<int>(IdleTimeout()))) {
            AdvanceClock();
            Handle(event);
            while (SDL_PollEvent(&event))
                Handle(event);
        } else {
            AdvanceClock();
        }
        // Input that came before the close request is taken first, as it happened first.
        if (QuitRequests == 0 || sim::InputPending())
            return true;
        // The first close request closes the main form; another one, or none to close, ends.
        if (!AskedClose) {
            AskedClose = true;
            return Run.CloseMainForm();
        }
        return QuitRequests == 1;
    }
};

bool WindowHostAvailable() {
    if (!HasDisplay())
        return false;
    // A probe only: the host that opens the window starts video again and owns it.
    const bool works = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_Quit();
    return works;
}

WindowHost::WindowHost(Session& ASession, bool AScripted)
    : FImpl(std::make_unique<Impl>(ASession, AScripted)) {}

WindowHost::~WindowHost() {
    sim::ShowTaskbar(false);
    if (FImpl->Window)
        SDL_DestroyWindow(FImpl->Window);
    if (FImpl->Started)
        SDL_Quit();
}

bool WindowHost::Open(const std::string& ATitle) {
    // The screen is a software image already: the plain window framebuffer shows it without
    // loading a GL stack behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    FImpl->Started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!FImpl->Started)
        return false;
    const ScreenSize s = VirtualScreenSize();
    // The screen 1:1 where the display has room for it, else scaled down to the room there is;
    // resizable, so a person can choose the size and the picture follows.
    SDL_Rect room{0, 0, s.ScreenWidth, s.ScreenHeight};
    const bool knowsRoom = SDL_GetDisplayUsableBounds(0, &room) == 0;
    ScreenFit fit = FitScreen(s.ScreenWidth, s.ScreenHeight, room.w, room.h);
    if (fit.Width <= 0 || fit.Height <= 0)
        fit = FitScreen(s.ScreenWidth, s.ScreenHeight, s.ScreenWidth, s.ScreenHeight);
    FImpl->Window = SDL_CreateWindow(ATitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, fit.Width), std::max(1, fit.Height),
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!FImpl->Window)
        return false;
    // The frame the window manager adds is known only now; the window goes inside the room.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (knowsRoom && SDL_GetWindowBordersSize(FImpl->Window, &top, &left, &bottom, &right) == 0 &&
        (fit.Width + left + right > room.w || fit.Height + top + bottom > room.h)) {
        fit =
            FitScreen(s.ScreenWidth, s.ScreenHeight, room.w - left - right, room.h - top - bottom);
        if (fit.Width > 0 && fit.Height > 0)
            SDL_SetWindowSize(FImpl->Window, fit.Width, fit.Height);
    }
    // A person needs the taskbar to bring a minimised form back; pictures of the desktop are
    // taken without it.
    sim::ShowTaskbar(true);
    FImpl->LastTicks = SDL_GetTicks();
    return true;
}

bool WindowHost::Step() {
    return FImpl->Step();
}

int WindowHost::FramesPresented() const {
    return FImpl->Frames;
}

std::string WindowHost::Title() const {
    return FImpl->Window ? SDL_GetWindowTitle(FImpl->Window) : std::string();
}

const std::vector<int>& WindowHost::CursorsShown() const {
    return FImpl->CursorsShown;
}

} // namespace host::detail
