// The SDL2 window host.
#include "window_host.h"

#include "winapi/desktop.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

namespace host::detail {

namespace {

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

int ButtonOf(Uint8 AButton) {
    return AButton == SDL_BUTTON_LEFT ? VK_LBUTTON : AButton == SDL_BUTTON_RIGHT ? VK_RBUTTON : 0;
}

} // namespace

struct WindowHost::Impl {
    Session& Run;
    bool Scripted;
    SDL_Window* Window = nullptr;
    std::vector<std::uint32_t> Shown; // the last frame put on the window
    bool Exposed = true;
    int Frames = 0;
    int QuitRequests = 0;
    bool AskedClose = false;
    bool Started = false; // SDL video is ours to shut down
    Uint32 LastTicks = 0;

    Impl(Session& ASession, bool AScripted) : Run(ASession), Scripted(AScripted) {}

    void Present() {
        ComposeUpToDate();
        const sim::Settings& s = sim::GetSettings();
        const std::uint32_t* pixels = sim::ScreenPixels();
        if (!pixels)
            return;
        const std::size_t count = static_cast<std::size_t>(s.ScreenWidth) * s.ScreenHeight;
        if (!Exposed && Shown.size() == count &&
            std::memcmp(Shown.data(), pixels, count * sizeof(std::uint32_t)) == 0)
            return;
        Shown.assign(pixels, pixels + count);
        SDL_Surface* surface = SDL_GetWindowSurface(Window);
        if (!surface)
            return;
        // B,G,R,A bytes are SDL's ARGB8888 on a little-endian machine; the screen is opaque.
        SDL_ConvertPixels(s.ScreenWidth, s.ScreenHeight, SDL_PIXELFORMAT_ARGB8888, pixels,
                          s.ScreenWidth * 4, surface->format->format, surface->pixels,
                          surface->pitch);
        SDL_UpdateWindowSurface(Window);
        Exposed = false;
        ++Frames;
    }

    void Handle(const SDL_Event& AEvent) {
        switch (AEvent.type) {
        case SDL_QUIT:
            ++QuitRequests;
            break;
        case SDL_WINDOWEVENT:
            if (AEvent.window.event == SDL_WINDOWEVENT_EXPOSED)
                Exposed = true;
            break;
        case SDL_MOUSEMOTION:
            sim::MouseMove(AEvent.motion.x, AEvent.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int button = ButtonOf(AEvent.button.button)) {
                sim::MouseMove(AEvent.button.x, AEvent.button.y);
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
        } else if (SDL_WaitEventTimeout(&event, 16)) {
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
    const sim::Settings& s = sim::GetSettings();
    FImpl->Window = SDL_CreateWindow(ATitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     s.ScreenWidth, s.ScreenHeight, SDL_WINDOW_SHOWN);
    FImpl->LastTicks = SDL_GetTicks();
    return FImpl->Window != nullptr;
}

bool WindowHost::Step() {
    return FImpl->Step();
}

int WindowHost::FramesPresented() const {
    return FImpl->Frames;
}

} // namespace host::detail
