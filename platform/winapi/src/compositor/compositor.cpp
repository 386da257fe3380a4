// The compositor: builds the screen image from the desktop background and the windows'
// surfaces, bottom of the z-order first, and owns the glass frame's caption buttons.
//
// Per window:
//   classic or themed frame, popups  the surface copied opaque (popups get a small shadow)
//   glass frame                      tinted, lightly blurred glass over what lies below, a
//                                    1-px edge and a highlight; then, with DWMWA_ALLOW_NCPAINT,
//                                    the window's non-client pixels laid over the glass as
//                                    premultiplied colour and alpha, else the system's icon
//                                    and glowing caption text; then the client area opaque;
//                                    then the three caption buttons (hot under the cursor,
//                                    pushed while pressed)
#include "compositor/compositor_internal.h"
#include "frame/frame.h"
#include "gdi/gdi_internal.h"
#include "gdi/rect_math.h"
#include "winapi/desktop.h"
#include "winapi/uxtheme.h"
#include "winutil/Dpi.h"
#include "winutil/ThemeData.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace winapi::detail {

// ---- Copies ---------------------------------------------------------------------------------

namespace {

// Composites AArea (window coordinates) of a window's pixels onto the screen with AOp. The
// source is a view of the window's own bits in AFormat: x8r8g8b8 reads the alpha byte as
// opaque, which is how GDI-drawn pixels (alpha 0) must reach the screen.
void CompositeWindow(Surface& AScreen, const Window& AWindow, const RECT& AArea, pixman_op_t AOp,
                     pixman_format_code_t AFormat) {
    const Surface& src = *AWindow.Pixels;
    const RECT area = Intersect(AArea, RECT{0, 0, src.Width(), src.Height()});
    if (Empty(area))
        return;
    // Row(0) is the picture's top row; in bottom-up memory that is the last row, walked upwards.
    auto* top = const_cast<std::uint32_t*>(src.Row(0));
    const PixmanImage view(pixman_image_create_bits(AFormat, src.Width(), src.Height(), top,
                                                    src.BottomUp() ? -src.Stride() : src.Stride()));
    if (!view)
        return;
    // pixman clips the destination to the screen image itself.
    pixman_image_composite32(AOp, view.get(), nullptr, AScreen.Image(), area.left, area.top, 0, 0,
                             AWindow.Rect.left + area.left, AWindow.Rect.top + area.top,
                             area.right - area.left, area.bottom - area.top);
}

} // namespace

void CopyOpaque(Surface& AScreen, const Window& AWindow, const RECT& AArea) {
    CompositeWindow(AScreen, AWindow, AArea, PIXMAN_OP_SRC, PIXMAN_x8r8g8b8);
}

void LayPremultiplied(Surface& AScreen, const Window& AWindow, const RECT& AArea) {
    CompositeWindow(AScreen, AWindow, AArea, PIXMAN_OP_OVER, PIXMAN_a8r8g8b8);
}

std::array<CompositorButton, 3> CompositorButtons(const Window& AWindow,
                                                  const FrameLayout& ALayout) {
    const POINT cursor = WindowManager::Instance().CursorPos();
    const bool underCursor = TopWindowAt(cursor) == AWindow.Handle;
    const LRESULT pushed = PushedCaptionButton(AWindow.Handle);
    std::array<CompositorButton, 3> buttons;
    const LRESULT hits[] = {HTMINBUTTON, HTMAXBUTTON, HTCLOSE};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        CompositorButton& b = buttons[i];
        b.Hit = hits[i];
        b.Slot = Offset(CaptionButtonRect(ALayout, b.Hit), AWindow.Rect.left, AWindow.Rect.top);
        if (!CaptionButtonEnabled(ALayout, b.Hit))
            b.State = CompositorButtonState::Disabled;
        else if (pushed == b.Hit)
            b.State = CompositorButtonState::Pushed;
        else if (!pushed && underCursor && PtInRect(&b.Slot, cursor))
            b.State = CompositorButtonState::Hot;
    }
    return buttons;
}

void DrawCaptionIcon(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout) {
    if (!ALayout.HasIcon)
        return;
    const RECT band = Offset(ALayout.Caption, AWindow.Rect.left, AWindow.Rect.top);
    const POINT at = AppIconOrigin(ALayout);
    DrawAppIcon(AScreen, PixmanRegion(band), AWindow.Rect.left + at.x, AWindow.Rect.top + at.y,
                false, sim::MetricsForDpi(ALayout.Dpi).CxSmIcon);
}

HWND TopWindowAt(POINT APoint) {
    WindowManager& wm = WindowManager::Instance();
    for (HWND handle : wm.ZOrder()) {
        const Window* window = wm.Get(handle);
        if (!window || !window->Visible() || window->Show == ShowState::Minimized)
            continue;
        const RECT& r = window->Rect;
        if (APoint.x >= r.left && APoint.x < r.right && APoint.y >= r.top && APoint.y < r.bottom)
            return handle;
    }
    return nullptr;
}

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

struct Color {
    int R, G, B;
};

constexpr std::uint32_t Pack(int AR, int AG, int AB) {
    return Opaque | (std::uint32_t(AR) << 16) | (std::uint32_t(AG) << 8) | std::uint32_t(AB);
}
constexpr int Red(std::uint32_t APixel) {
    return int((APixel >> 16) & 0xFF);
}
constexpr int Green(std::uint32_t APixel) {
    return int((APixel >> 8) & 0xFF);
}
constexpr int Blue(std::uint32_t APixel) {
    return int(APixel & 0xFF);
}

// ASrc laid over ADst with AAlpha / 256 of its weight (AAlpha in [0, 256]).
std::uint32_t Blend(std::uint32_t ADst, Color ASrc, int AAlpha) {
    const auto mix = [&](int d, int s) { return (d * (256 - AAlpha) + s * AAlpha) >> 8; };
    return Pack(mix(Red(ADst), ASrc.R), mix(Green(ADst), ASrc.G), mix(Blue(ADst), ASrc.B));
}

// ---- Desktop background ---------------------------------------------------------------------

// A calm diagonal blue gradient, made once per screen size.
void DrawDesktop(Surface& AScreen) {
    static std::vector<std::uint32_t> cache;
    static int cachedW = 0, cachedH = 0;
    const int w = AScreen.Width(), h = AScreen.Height();
    if (cachedW != w || cachedH != h) {
        cache.assign(std::size_t(w) * std::size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double t = (0.75 * y / std::max(1, h - 1)) + (0.25 * x / std::max(1, w - 1));
                cache[std::size_t(y) * w + x] =
                    Pack(int(64 - 44 * t), int(112 - 62 * t), int(160 - 64 * t));
            }
        cachedW = w;
        cachedH = h;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(cache.data() + std::size_t(y) * w, w, AScreen.Row(y));
}

void DrawShadow(Surface& AScreen, const RECT& AWindowRect) {
    constexpr int depth = 4;
    const RECT bounds{0, 0, AScreen.Width(), AScreen.Height()};
    const RECT right = Intersect({AWindowRect.right, AWindowRect.top + depth,
                                  AWindowRect.right + depth, AWindowRect.bottom + depth},
                                 bounds);
    const RECT below = Intersect({AWindowRect.left + depth, AWindowRect.bottom, AWindowRect.right,
                                  AWindowRect.bottom + depth},
                                 bounds);
    const auto shade = [&](const RECT& R) {
        for (int y = R.top; y < R.bottom; ++y)
            for (int x = R.left; x < R.right; ++x) {
                const int dist = std::max(x - AWindowRect.right + 1, y - AWindowRect.bottom + 1);
                const int alpha = 72 * (depth + 1 - std::clamp(dist, 1, depth)) / depth;
                AScreen.Row(y)[x] = Blend(AScreen.Row(y)[x], {0, 0, 0}, alpha);
            }
    };
    if (!Empty(right))
        shade(right);
    if (!Empty(below))
        shade(below);
}

// ---- Glass ----------------------------------------------------------------------------------

// A box blur of radius 2 of the screen under ARect (screen coordinates, inside the screen).
std::vector<std::uint32_t> Blurred(const Surface& AScreen, const RECT& ARect) {
    constexpr int radius = 2;
    const int w = ARect.right - ARect.left, h = ARect.bottom - ARect.top;
    const auto clampX = [&](int x) { return std::clamp(x, 0, AScreen.Width() - 1); };
    const auto clampY = [&](int y) { return std::clamp(y, 0, AScreen.Height() - 1); };
    // Horizontal pass over the rows the vertical pass needs.
    const int rows = h + 2 * radius;
    std::vector<std::uint32_t> horizontal(std::size_t(rows) * w);
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t* row = AScreen.Row(clampY(ARect.top - radius + r));
        for (int x = 0; x < w; ++x) {
            int sr = 0, sg = 0, sb = 0;
            for (int k = -radius; k <= radius; ++k) {
                const std::uint32_t p = row[clampX(ARect.left + x + k)];
                sr += Red(p);
                sg += Green(p);
                sb += Blue(p);
            }
            constexpr int n = 2 * radius + 1;
            horizontal[std::size_t(r) * w + x] = Pack(sr / n, sg / n, sb / n);
        }
    }
    std::vector<std::uint32_t> out(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sr = 0, sg = 0, sb = 0;
            for (int k = 0; k <= 2 * radius; ++k) {
                const std::uint32_t p = horizontal[std::size_t(y + k) * w + x];
                sr += Red(p);
                sg += Green(p);
                sb += Blue(p);
            }
            constexpr int n = 2 * radius + 1;
            out[std::size_t(y) * w + x] = Pack(sr / n, sg / n, sb / n);
        }
    return out;
}

void DrawGlassFrame(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout,
                    bool AActive) {
    const SIZE size = AWindow.Size();
    const FrameInsets& in = ALayout.Insets;
    const RECT bounds{0, 0, AScreen.Width(), AScreen.Height()};
    const RECT pieces[] = {{0, 0, size.cx, in.Top},
                           {0, size.cy - in.Bottom, size.cx, size.cy},
                           {0, in.Top, in.Left, size.cy - in.Bottom},
                           {size.cx - in.Right, in.Top, size.cx, size.cy - in.Bottom}};
    const Color tint = AActive ? Color{72, 124, 186} : Color{168, 178, 192};
    const int tintAlpha = AActive ? 130 : 110;

    // Every piece is blurred from the screen as it was before any glass of this window.
    std::vector<std::pair<RECT, std::vector<std::uint32_t>>> blurred;
    for (const RECT& piece : pieces) {
        const RECT area = Intersect(Offset(piece, AWindow.Rect.left, AWindow.Rect.top), bounds);
        if (!Empty(area))
            blurred.emplace_back(area, Blurred(AScreen, area));
    }
    const int captionBottom = AWindow.Rect.top + in.Top;
    for (const auto& [area, pixels] : blurred) {
        const int w = area.right - area.left;
        for (int y = area.top; y < area.bottom; ++y) {
            std::uint32_t* row = AScreen.Row(y);
            // A highlight fades down the caption, brightest at its top.
            const int rowInWindow = y - AWindow.Rect.top;
            const int shine =
                y < captionBottom && in.Top > 0 ? 60 * (in.Top - rowInWindow) / in.Top : 0;
            for (int x = area.left; x < area.right; ++x) {
                std::uint32_t p =
                    Blend(pixels[std::size_t(y - area.top) * w + (x - area.left)], tint, tintAlpha);
                if (shine > 0)
                    p = Blend(p, {255, 255, 255}, shine);
                row[x] = p;
            }
        }
    }

    // The edges: dark outside, a faint light line inside it, and dark around the client area.
    const auto ring = [&](const RECT& R, Color AColor, int AAlpha) {
        const auto put = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < AScreen.Width() && y < AScreen.Height())
                AScreen.Row(y)[x] = Blend(AScreen.Row(y)[x], AColor, AAlpha);
        };
        for (int x = R.left; x < R.right; ++x) {
            put(x, R.top);
            if (R.bottom - 1 > R.top)
                put(x, R.bottom - 1);
        }
        for (int y = R.top + 1; y < R.bottom - 1; ++y) {
            put(R.left, y);
            if (R.right - 1 > R.left)
                put(R.right - 1, y);
        }
    };
    const Color edge{24, 34, 52};
    ring(AWindow.Rect, edge, 190);
    RECT inner = AWindow.Rect;
    InflateRect(&inner, -1, -1);
    ring(inner, {255, 255, 255}, 60);
    RECT client = AWindow.Client;
    InflateRect(&client, 1, 1);
    ring(client, edge, 120);
}

// The system's own icon and caption text, for a window that does not paint its frame itself.
void DrawGlassCaption(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout,
                      bool AActive) {
    DrawCaptionIcon(AScreen, AWindow, ALayout);
    if (AWindow.Text.empty())
        return;
    const winutil::ThemeData theme(AWindow.Handle, u"Window");
    ScreenDC dc;
    if (!theme.Get() || !dc)
        return;
    RECT text = Offset(CaptionTextRect(ALayout), AWindow.Rect.left, AWindow.Rect.top);
    if (Empty(text))
        return;
    IntersectClipRect(dc, AWindow.Rect.left, AWindow.Rect.top, AWindow.Rect.right,
                      AWindow.Client.top);
    HFONT font = CreateCaptionFont(false, ALayout.Dpi);
    HGDIOBJ old = SelectObject(dc, font);
    DTTOPTS options{};
    options.dwSize = sizeof(options);
    options.dwFlags = DTT_COMPOSITED | DTT_GLOWSIZE | DTT_TEXTCOLOR;
    options.crText = AActive ? RGB(0, 0, 0) : RGB(70, 76, 86);
    options.iGlowSize = winutil::ScaleForDpi(10, ALayout.Dpi);
    DrawThemeTextEx(theme.Get(), dc, WP_CAPTION, AActive ? CS_ACTIVE : CS_INACTIVE,
                    AWindow.Text.c_str(), static_cast<int>(AWindow.Text.size()),
                    CaptionTextFormat(ALayout), &text, &options);
    SelectObject(dc, old);
    DeleteObject(font);
}

void DrawGlassButtons(const Window& AWindow, const FrameLayout& ALayout, bool AActive) {
    const winutil::ThemeData theme(AWindow.Handle, u"Window");
    ScreenDC dc;
    if (!theme.Get() || !dc)
        return;
    for (const CompositorButton& button : CompositorButtons(AWindow, ALayout)) {
        if (Empty(button.Slot))
            continue;
        int state = AActive ? CBS_NORMAL : CBS_INACTIVE;
        switch (button.State) {
        case CompositorButtonState::Disabled:
            state = CBS_DISABLED;
            break;
        case CompositorButtonState::Pushed:
            state = CBS_PUSHED;
            break;
        case CompositorButtonState::Hot:
            state = CBS_HOT;
            break;
        case CompositorButtonState::Normal:
            break;
        }
        const RECT face = CaptionButtonFace(button.Slot, ALayout.Dpi);
        DrawThemeBackground(theme.Get(), dc, CaptionButtonPart(AWindow, button.Hit), state, &face,
                            nullptr);
    }
}

void ComposeWindow(Surface& AScreen, const Window& AWindow) {
    const SIZE size = AWindow.Size();
    const RECT whole{0, 0, size.cx, size.cy};
    if (!GlassFrame(AWindow)) {
        if ((AWindow.Style & WS_POPUP) && (AWindow.Style & WS_CAPTION) != WS_CAPTION)
            DrawShadow(AScreen, AWindow.Rect);
        CopyOpaque(AScreen, AWindow, whole);
        return;
    }
    const FrameLayout layout = FrameLayoutOf(AWindow);
    const bool active = FrameActive(AWindow);
    if (layout.Flat) {
        ComposeFlatWindow(AScreen, AWindow, layout, active);
        return;
    }
    DrawGlassFrame(AScreen, AWindow, layout, active);
    if (AWindow.AllowNcPaint) {
        const FrameInsets& in = layout.Insets;
        const RECT pieces[] = {{0, 0, size.cx, in.Top},
                               {0, size.cy - in.Bottom, size.cx, size.cy},
                               {0, in.Top, in.Left, size.cy - in.Bottom},
                               {size.cx - in.Right, in.Top, size.cx, size.cy - in.Bottom}};
        for (const RECT& piece : pieces)
            LayPremultiplied(AScreen, AWindow, piece);
    } else {
        DrawGlassCaption(AScreen, AWindow, layout, active);
    }
    CopyOpaque(AScreen, AWindow, AWindow.ClientInWindow());
    DrawGlassButtons(AWindow, layout, active);
}

// The press the glass caption buttons are tracking.
struct GlassPress {
    HWND Window = nullptr;
    LRESULT Hit = 0;
    RECT Button{}; // screen
};
std::optional<GlassPress> gPress;
bool gInFilter = false;

bool Inside(const RECT& ARect, POINT APoint) {
    return APoint.x >= ARect.left && APoint.x < ARect.right && APoint.y >= ARect.top &&
           APoint.y < ARect.bottom;
}

bool GlassButtonInputCore(const InputEvent& AEvent) {
    WindowManager& wm = WindowManager::Instance();
    const bool left = AEvent.Key == VK_LBUTTON;
    if (gPress) {
        if (!wm.Find(gPress->Window)) {
            gPress.reset();
            return false;
        }
        switch (AEvent.Type) {
        case InputEvent::Kind::MouseMove:
            SetPushedCaptionButton(gPress->Window,
                                   Inside(gPress->Button, AEvent.Point) ? gPress->Hit : 0);
            return true;
        case InputEvent::Kind::ButtonDown:
            return true;
        case InputEvent::Kind::ButtonUp: {
            if (!left)
                return true;
            wm.KeyState()[VK_LBUTTON] &= BYTE(~0x80);
            const GlassPress press = *gPress;
            gPress.reset();
            SetPushedCaptionButton(press.Window, 0);
            const Window* window = wm.Get(press.Window);
            if (window && Inside(press.Button, AEvent.Point))
                wm.Deliver(press.Window, WM_SYSCOMMAND, CaptionButtonCommand(*window, press.Hit),
                           MAKELPARAM(WORD(AEvent.Point.x), WORD(AEvent.Point.y)));
            return true;
        }
        default:
            return false;
        }
    }
    if (AEvent.Type != InputEvent::Kind::ButtonDown || !left || wm.Capture())
        return false;
    const HWND target = TopWindowAt(AEvent.Point);
    const Window* window = wm.Get(target);
    if (!window || !window->Enabled() || !GlassFrame(*window))
        return false;
    const FrameLayout layout = FrameLayoutOf(*window);
    for (LRESULT hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
        const RECT slot =
            Offset(CaptionButtonRect(layout, hit), window->Rect.left, window->Rect.top);
        if (Empty(slot) || !Inside(slot, AEvent.Point))
            continue;
        if (!CaptionButtonEnabled(layout, hit))
            return false;
        wm.KeyState()[VK_LBUTTON] |= BYTE(0x80);
        if (wm.Active() != target)
            wm.Activate(target, true);
        if (!wm.Find(target))
            return true;
        gPress = GlassPress{target, hit, slot};
        SetPushedCaptionButton(target, hit);
        return true;
    }
    return false;
}

// A program unaware of DPI is drawn at 96 DPI and its windows are stretched onto a scaled
// monitor with a bilinear filter, as the real compositor does (the blur is the point: it is
// what a user of such a program sees). The stand-in has one program, so the whole screen it
// sees is stretched, each monitor by its own scale.
void StretchOntoDisplay(Surface& AScreen, Surface& ADisplay) {
    for (const sim::Monitor& monitor : sim::Monitors()) {
        const RECT& from = monitor.Rect;
        const RECT& to = monitor.DisplayRect;
        const int fw = from.right - from.left, fh = from.bottom - from.top;
        const int tw = to.right - to.left, th = to.bottom - to.top;
        if (fw <= 0 || fh <= 0 || tw <= 0 || th <= 0)
            continue;
        PixmanImage source(pixman_image_create_bits(
            PIXMAN_x8r8g8b8, fw, fh, AScreen.Row(from.top) + from.left, AScreen.Stride()));
        if (!source)
            continue;
        StretchSource(source.get(), fw, fh, tw, th);
        pixman_image_composite32(PIXMAN_OP_SRC, source.get(), nullptr, ADisplay.Image(), 0, 0, 0, 0,
                                 to.left, to.top, tw, th);
    }
}

} // namespace

bool GlassButtonInput(const InputEvent& AEvent) {
    // A command the press sends may create windows, which install the filter again; the
    // filter must not be replaced while it runs.
    const bool outer = !gInFilter;
    gInFilter = true;
    const bool consumed = GlassButtonInputCore(AEvent);
    if (outer)
        gInFilter = false;
    return consumed;
}

void InstallGlassButtonFilter() {
    if (!gInFilter)
        WindowManager::Instance().SetSystemInputFilter(&GlassButtonInput);
}

} // namespace winapi::detail

using namespace winapi::detail;

void sim::ComposeScreen() {
    InstallGlassButtonFilter();
    WindowManager& wm = WindowManager::Instance();
    std::shared_ptr<Surface> screen = wm.ScreenSurface();
    if (!screen)
        return;
    DrawDesktop(*screen);
    const std::vector<HWND> order = wm.ZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Window* window = wm.Get(*it);
        if (!window || !window->Visible() || window->Show == ShowState::Minimized ||
            !window->Pixels)
            continue;
        ComposeWindow(*screen, *window);
    }
    if (std::shared_ptr<Surface> display = wm.DisplaySurface(); display && display != screen)
        StretchOntoDisplay(*screen, *display);
}

bool sim::WriteScreenPng(const std::string& APath) {
    ComposeScreen();
    HDC dc = WindowManager::Instance().MakeScreenDC(true);
    if (!dc)
        return false;
    const bool written = sim::WriteDCPng(dc, APath, true);
    WindowManager::Instance().ReleaseMadeDC(dc);
    return written;
}
