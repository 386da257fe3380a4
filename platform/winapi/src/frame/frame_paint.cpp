// The default WM_NCPAINT: the frame, icon, caption text and caption buttons of the default
// profile in the classic and themed looks, and the cleared non-client area on glass.
#include "frame/frame.h"
#include "gdi/gdi_internal.h"
#include "winapi/uxtheme.h"
#include "winutil/Dpi.h"
#include "winutil/GdiGuards.h"
#include "winutil/ThemeData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace winapi::detail {

namespace {

// Per window, beside the window record. The owner check keeps a reset desktop that hands out
// a handle value again from inheriting an old window's state.
struct FrameState {
    std::weak_ptr<Window> Owner;
    bool HasActive = false;
    bool Active = false;
    LRESULT Pushed = 0;
    LRESULT Hot = 0;
    bool SnapLayouts = false; // Windows 11's snap layouts were offered for this hover
};

std::map<HWND, FrameState>& States() {
    static std::map<HWND, FrameState> states;
    return states;
}

const FrameState* FindState(HWND AHandle) {
    auto it = States().find(AHandle);
    if (it == States().end())
        return nullptr;
    auto owner = it->second.Owner.lock();
    return owner && owner == WindowManager::Instance().Find(AHandle) ? &it->second : nullptr;
}

// The state of a live window, made fresh when missing or left by an older window.
FrameState* StateFor(HWND AHandle) {
    auto window = WindowManager::Instance().Find(AHandle);
    if (!window)
        return nullptr;
    FrameState& state = States()[AHandle];
    if (state.Owner.lock() != window)
        state = FrameState{window};
    return &state;
}

void Fill(HDC ADC, int ALeft, int ATop, int ARight, int ABottom, COLORREF AColor) {
    if (ARight <= ALeft || ABottom <= ATop)
        return;
    const RECT r{ALeft, ATop, ARight, ABottom};
    const winutil::BrushObject brush(CreateSolidBrush(AColor));
    FillRect(ADC, &r, brush.Get());
}

// A 3-D edge one pixel wide along the inside of ARect.
void Edge(HDC ADC, const RECT& ARect, COLORREF ATopLeft, COLORREF ABottomRight) {
    Fill(ADC, ARect.left, ARect.top, ARect.right - 1, ARect.top + 1, ATopLeft);
    Fill(ADC, ARect.left, ARect.top + 1, ARect.left + 1, ARect.bottom - 1, ATopLeft);
    Fill(ADC, ARect.left, ARect.bottom - 1, ARect.right, ARect.bottom, ABottomRight);
    Fill(ADC, ARect.right - 1, ARect.top, ARect.right, ARect.bottom - 1, ABottomRight);
}

void PaintIcon(HDC ADC, const FrameLayout& ALayout) {
    if (!ALayout.HasIcon)
        return;
    DeviceContext* dc = LookupDC(ADC);
    if (!dc || !dc->Target)
        return;
    const POINT at = AppIconOrigin(ALayout);
    const int size = sim::MetricsForDpi(ALayout.Dpi).CxSmIcon;
    const RECT box =
        dc->ToSurface(at.x, at.y, (long long)at.x + size, (long long)at.y + size).Clamped();
    DrawAppIcon(*dc->Target, dc->EffectiveClip(), box.left, box.top, true, size);
}

void PaintCaptionText(HDC ADC, const Window& AWindow, const FrameLayout& ALayout, bool ABold,
                      COLORREF AColor) {
    if (AWindow.Text.empty())
        return;
    RECT text = CaptionTextRect(ALayout);
    if (text.right <= text.left)
        return;
    const winutil::FontObject font(CreateCaptionFont(ABold, ALayout.Dpi));
    const winutil::SelectedObject selected(ADC, font.Get());
    const int oldMode = SetBkMode(ADC, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(ADC, AColor);
    DrawTextW(ADC, AWindow.Text.c_str(), static_cast<int>(AWindow.Text.size()), &text,
              CaptionTextFormat(ALayout));
    SetTextColor(ADC, oldColor);
    SetBkMode(ADC, oldMode);
}

// ---- Classic -------------------------------------------------------------------------------

void PaintClassicButton(HDC ADC, const Window& AWindow, const FrameLayout& ALayout, LRESULT AHit,
                        bool APushed) {
    const RECT slot = CaptionButtonRect(ALayout, AHit);
    if (slot.right <= slot.left)
        return;
    RECT face = CaptionButtonFace(slot, ALayout.Dpi);
    Fill(ADC, face.left, face.top, face.right, face.bottom, GetSysColor(COLOR_BTNFACE));
    if (APushed) {
        Edge(ADC, face, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        InflateRect(&face, -1, -1);
        Edge(ADC, face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
        OffsetRect(&face, 1, 1);
    } else {
        Edge(ADC, face, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        InflateRect(&face, -1, -1);
        Edge(ADC, face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    const int part = CaptionButtonPart(AWindow, AHit);
    if (CaptionButtonEnabled(ALayout, AHit)) {
        DrawCaptionGlyph(ADC, part, face, GetSysColor(COLOR_BTNTEXT), ALayout.Dpi);
    } else {
        RECT shadow = face;
        OffsetRect(&shadow, 1, 1);
        DrawCaptionGlyph(ADC, part, shadow, GetSysColor(COLOR_BTNHIGHLIGHT), ALayout.Dpi);
        DrawCaptionGlyph(ADC, part, face, GetSysColor(COLOR_GRAYTEXT), ALayout.Dpi);
    }
}

void PaintClassic(HDC ADC, const Window& AWindow, const FrameLayout& ALayout, bool AActive,
                  LRESULT APushed) {
    const SIZE size = AWindow.Size();
    const FrameInsets& in = ALayout.Insets;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    Fill(ADC, 0, 0, size.cx, in.Top, face);
    Fill(ADC, 0, size.cy - in.Bottom, size.cx, size.cy, face);
    Fill(ADC, 0, in.Top, in.Left, size.cy - in.Bottom, face);
    Fill(ADC, size.cx - in.Right, in.Top, size.cx, size.cy - in.Bottom, face);
    if (in.Left >= 2 && in.Top >= 2) {
        RECT outer{0, 0, size.cx, size.cy};
        Edge(ADC, outer, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        InflateRect(&outer, -1, -1);
        Edge(ADC, outer, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    } else if (in.Left >= 1) {
        RECT outer{0, 0, size.cx, size.cy};
        Edge(ADC, outer, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    if (!ALayout.HasCaption)
        return;

    // The band keeps one row of button face under it, as the classic caption always has. The
    // gradient runs from the caption's start, the right end of a mirrored one.
    const RECT& band = ALayout.Caption;
    COLORREF from = GetSysColor(AActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF to =
        GetSysColor(AActive ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    if (ALayout.Mirrored)
        std::swap(from, to);
    TRIVERTEX v[2] = {
        {band.left, band.top, COLOR16(GetRValue(from) << 8), COLOR16(GetGValue(from) << 8),
         COLOR16(GetBValue(from) << 8), 0},
        {band.right, band.bottom - 1, COLOR16(GetRValue(to) << 8), COLOR16(GetGValue(to) << 8),
         COLOR16(GetBValue(to) << 8), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    GradientFill(ADC, v, 2, &mesh, 1, GRADIENT_FILL_RECT_H);

    PaintIcon(ADC, ALayout);
    PaintCaptionText(ADC, AWindow, ALayout, true,
                     GetSysColor(AActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    for (LRESULT hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE})
        PaintClassicButton(ADC, AWindow, ALayout, hit, APushed == hit);
}

// ---- Themed --------------------------------------------------------------------------------

void PaintThemed(HDC ADC, const Window& AWindow, const FrameLayout& ALayout, bool AActive,
                 LRESULT APushed, LRESULT AHot) {
    const winutil::ThemeData theme(AWindow.Handle, u"Window");
    if (!theme.Get()) {
        PaintClassic(ADC, AWindow, ALayout, AActive, APushed);
        return;
    }
    const SIZE size = AWindow.Size();
    const FrameInsets& in = ALayout.Insets;
    const bool maximized = AWindow.Show == ShowState::Maximized;
    const int frameState = AActive ? FS_ACTIVE : FS_INACTIVE;
    const RECT top{0, 0, size.cx, in.Top};
    const RECT left{0, in.Top, in.Left, size.cy - in.Bottom};
    const RECT right{size.cx - in.Right, in.Top, size.cx, size.cy - in.Bottom};
    const RECT bottom{0, size.cy - in.Bottom, size.cx, size.cy};
    if (ALayout.HasCaption)
        DrawThemeBackground(theme.Get(), ADC, maximized ? WP_MAXCAPTION : WP_CAPTION,
                            AActive ? CS_ACTIVE : CS_INACTIVE, &top, nullptr);
    else
        DrawThemeBackground(theme.Get(), ADC, WP_FRAMEBOTTOM, frameState, &top, nullptr);
    DrawThemeBackground(theme.Get(), ADC, WP_FRAMELEFT, frameState, &left, nullptr);
    DrawThemeBackground(theme.Get(), ADC, WP_FRAMERIGHT, frameState, &right, nullptr);
    DrawThemeBackground(theme.Get(), ADC, WP_FRAMEBOTTOM, frameState, &bottom, nullptr);
    if (!ALayout.HasCaption)
        return;

    PaintIcon(ADC, ALayout);
    PaintCaptionText(ADC, AWindow, ALayout, false,
                     GetSysColor(AActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    for (LRESULT hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
        const RECT slot = CaptionButtonRect(ALayout, hit);
        if (slot.right <= slot.left)
            continue;
        int state = AActive ? CBS_NORMAL : CBS_INACTIVE;
        if (!CaptionButtonEnabled(ALayout, hit))
            state = CBS_DISABLED;
        else if (APushed == hit)
            state = CBS_PUSHED;
        else if (AHot == hit && !APushed)
            state = CBS_HOT;
        const RECT face = CaptionButtonFace(slot, ALayout.Dpi);
        DrawThemeBackground(theme.Get(), ADC, CaptionButtonPart(AWindow, hit), state, &face,
                            nullptr);
    }
}

// ---- Glass ---------------------------------------------------------------------------------

// On glass the compositor draws the frame; the window's own non-client pixels start clear so
// that only what the window paints there itself is laid over the glass.
void ClearNonClient(HDC ADC, const Window& AWindow, const FrameLayout& ALayout) {
    const SIZE size = AWindow.Size();
    const FrameInsets& in = ALayout.Insets;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT parts[] = {{0, 0, size.cx, in.Top},
                          {0, size.cy - in.Bottom, size.cx, size.cy},
                          {0, in.Top, in.Left, size.cy - in.Bottom},
                          {size.cx - in.Right, in.Top, size.cx, size.cy - in.Bottom}};
    for (const RECT& r : parts)
        if (r.right > r.left && r.bottom > r.top)
            FillRect(ADC, &r, black);
}

} // namespace

// ---- Frame state ---------------------------------------------------------------------------

namespace {

// Windows 11 offers its snap layouts while the mouse rests on the maximise button: when the
// window answers HTMAXBUTTON to the hit test there (Microsoft documents this for programs that
// draw their own title bar). The stand-in shows that the offer was made with an event line,
// "snap layouts: X Y", the screen point under the button's left edge where the flyout opens
// (its right edge in a mirrored frame, where the flyout opens leftwards), once for each hover.
void OfferSnapLayouts(const Window& AWindow, const FrameLayout& ALayout, FrameState& AState,
                      LRESULT AHit) {
    const bool offered =
        sim::Windows11() && AHit == HTMAXBUTTON && CaptionButtonEnabled(ALayout, HTMAXBUTTON);
    if (offered && !AState.SnapLayouts) {
        const RECT button = CaptionButtonRect(ALayout, HTMAXBUTTON);
        const LONG x = ALayout.Mirrored ? button.right : button.left;
        sim::EmitEvent("snap layouts: " + std::to_string(AWindow.Rect.left + x) + " " +
                       std::to_string(AWindow.Rect.top + button.bottom));
    }
    AState.SnapLayouts = offered;
}

} // namespace

FrameLook FrameLookOf(const Window& AWindow) {
    if (GlassFrame(AWindow))
        return FrameLook::Composited;
    return sim::GetSettings().Themes ? FrameLook::Themed : FrameLook::Classic;
}

bool FrameActive(const Window& AWindow) {
    const FrameState* state = FindState(AWindow.Handle);
    if (state && state->HasActive)
        return state->Active;
    return WindowManager::Instance().Active() == AWindow.Handle;
}

void SetFrameActive(HWND AHandle, bool AActive) {
    if (FrameState* state = StateFor(AHandle)) {
        state->HasActive = true;
        state->Active = AActive;
    }
}

LRESULT PushedCaptionButton(HWND AHandle) {
    const FrameState* state = FindState(AHandle);
    return state ? state->Pushed : 0;
}

void SetPushedCaptionButton(HWND AHandle, LRESULT AHit) {
    if (FrameState* state = StateFor(AHandle))
        state->Pushed = AHit;
}

LRESULT HotCaptionButton(HWND AHandle) {
    const FrameState* state = FindState(AHandle);
    return state ? state->Hot : 0;
}

void TrackHotCaptionButton(HWND AHandle, LRESULT AHit) {
    WindowManager& wm = WindowManager::Instance();
    const Window* window = wm.Get(AHandle);
    FrameState* state = StateFor(AHandle);
    if (!window || !state)
        return;
    const FrameLayout layout = FrameLayoutOf(*window);
    OfferSnapLayouts(*window, layout, *state, AHit);
    const bool button = AHit == HTMINBUTTON || AHit == HTMAXBUTTON || AHit == HTCLOSE;
    const LRESULT hot = button && CaptionButtonEnabled(layout, AHit) ? AHit : 0;
    if (hot == state->Hot)
        return;
    const LRESULT old = state->Hot;
    state->Hot = hot;
    if (hot) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, AHandle, 0};
        TrackMouseEvent(&track);
    }
    if (FrameLookOf(*window) != FrameLook::Themed)
        return;
    // Straight into the frame, each slot on its own: nothing else of the caption changes.
    for (const LRESULT changed : {old, hot}) {
        RECT slot = CaptionButtonRect(layout, changed);
        if (slot.right <= slot.left)
            continue;
        OffsetRect(&slot, window->Rect.left, window->Rect.top);
        const winutil::RegionObject region(CreateRectRgnIndirect(&slot));
        PaintFrame(AHandle, reinterpret_cast<WPARAM>(region.Get()));
        if (!wm.Get(AHandle))
            return;
    }
}

void ForgetHotCaptionButton(HWND AHandle) {
    if (FrameState* state = StateFor(AHandle))
        state->Hot = 0;
}

void ForgetFrameState(HWND AHandle) {
    States().erase(AHandle);
}

// ---- Geometry shared with the compositor ---------------------------------------------------

RECT CaptionButtonRect(const FrameLayout& ALayout, LRESULT AHit) {
    switch (AHit) {
    case HTMINBUTTON:
        return ALayout.HasMinMax ? ALayout.MinButton : RECT{};
    case HTMAXBUTTON:
        return ALayout.HasMinMax ? ALayout.MaxButton : RECT{};
    case HTCLOSE:
        return ALayout.HasClose ? ALayout.CloseButton : RECT{};
    default:
        return {};
    }
}

bool CaptionButtonEnabled(const FrameLayout& ALayout, LRESULT AHit) {
    switch (AHit) {
    case HTMINBUTTON:
        return ALayout.MinEnabled;
    case HTMAXBUTTON:
        return ALayout.MaxEnabled;
    case HTCLOSE:
        return ALayout.HasClose;
    default:
        return false;
    }
}

WPARAM CaptionButtonCommand(const Window& AWindow, LRESULT AHit) {
    switch (AHit) {
    case HTMINBUTTON:
        return SC_MINIMIZE;
    case HTMAXBUTTON:
        return AWindow.Show == ShowState::Maximized ? SC_RESTORE : SC_MAXIMIZE;
    case HTCLOSE:
        return SC_CLOSE;
    default:
        return 0;
    }
}

int CaptionButtonPart(const Window& AWindow, LRESULT AHit) {
    switch (AHit) {
    case HTMINBUTTON:
        return WP_MINBUTTON;
    case HTMAXBUTTON:
        return AWindow.Show == ShowState::Maximized ? WP_RESTOREBUTTON : WP_MAXBUTTON;
    default:
        return WP_CLOSEBUTTON;
    }
}

RECT CaptionButtonFace(const RECT& ASlot, UINT ADpi) {
    const int side = winutil::ScaleForDpi(1, ADpi);
    const int end = winutil::ScaleForDpi(2, ADpi);
    return {ASlot.left + side, ASlot.top + end, ASlot.right - side, ASlot.bottom - end};
}

POINT AppIconOrigin(const FrameLayout& ALayout) {
    const sim::Metrics m = sim::MetricsForDpi(ALayout.Dpi);
    const RECT& icon = ALayout.Icon;
    return {icon.left + (icon.right - icon.left - m.CxSmIcon) / 2,
            icon.top + (icon.bottom - icon.top - m.CySmIcon) / 2};
}

HFONT CreateCaptionFont(bool ABold, UINT ADpi) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0, ADpi);
    LOGFONTW font = ncm.lfCaptionFont;
    font.lfWeight = ABold ? FW_BOLD : FW_NORMAL;
    return CreateFontIndirectW(&font);
}

RECT CaptionTextRect(const FrameLayout& ALayout) {
    const int gap = winutil::ScaleForDpi(4, ALayout.Dpi);
    RECT text = ALayout.Caption;
    // The button nearest the text: minimise, or close alone.
    const RECT* button = ALayout.HasMinMax  ? &ALayout.MinButton
                         : ALayout.HasClose ? &ALayout.CloseButton
                                            : nullptr;
    if (ALayout.Mirrored) {
        text.right = ALayout.HasIcon ? ALayout.Icon.left : ALayout.Caption.right - gap;
        text.left = button ? button->right + gap : ALayout.Caption.left + gap;
    } else {
        text.left = ALayout.HasIcon ? ALayout.Icon.right : ALayout.Caption.left + gap;
        text.right = button ? button->left - gap : ALayout.Caption.right - gap;
    }
    return text;
}

UINT CaptionTextFormat(const FrameLayout& ALayout) {
    const UINT line = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
    return ALayout.Mirrored ? line | DT_RIGHT | DT_RTLREADING : line | DT_LEFT;
}

// ---- The icon ------------------------------------------------------------------------------

namespace {

// A rounded blue square holding a white window outline, ASize pixels square; premultiplied
// 0xAARRGGBB. Drawn from its shape at every size (16 at 96 DPI), so it stays sharp.
std::vector<std::uint32_t> MakeIconPixels(int ASize) {
    std::vector<std::uint32_t> p(static_cast<std::size_t>(ASize) * ASize);
    constexpr int samples = 4;
    const double unit = 16.0 / ASize; // the shape is laid out on a 16-pixel grid
    for (int y = 0; y < ASize; ++y) {
        for (int x = 0; x < ASize; ++x) {
            // Coverage of the rounded square (radius 3.5) by 4 × 4 samples.
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double px = (x + (sx + 0.5) / samples) * unit;
                    const double py = (y + (sy + 0.5) / samples) * unit;
                    const double cx = std::clamp(px, 4.0, 12.0), cy = std::clamp(py, 4.0, 12.0);
                    if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= 3.5 * 3.5)
                        ++covered;
                }
            const double a = covered / double(samples * samples);
            const double t = y / double(ASize - 1);
            double r = 96 - 64 * t, g = 168 - 78 * t, b = 236 - 66 * t;
            const bool edge = x == 0 || y == 0 || x == ASize - 1 || y == ASize - 1;
            if (edge) {
                r *= 0.6;
                g *= 0.6;
                b *= 0.6;
            }
            // The outline's cells on the 16-pixel grid.
            const int gx = static_cast<int>((x + 0.5) * unit),
                      gy = static_cast<int>((y + 0.5) * unit);
            const bool frame = gx >= 3 && gx <= 12 && gy >= 4 && gy <= 12 &&
                               (gy <= 5 || gy == 12 || gx == 3 || gx == 12);
            if (frame)
                r = g = b = 255;
            else if (gx >= 4 && gx <= 11 && gy >= 6 && gy <= 11) {
                r = r * 0.7 + 255 * 0.3;
                g = g * 0.7 + 255 * 0.3;
                b = b * 0.7 + 255 * 0.3;
            }
            const auto c = [&](double v) { return std::uint32_t(std::lround(v * a)); };
            p[static_cast<std::size_t>(y) * ASize + x] =
                (std::uint32_t(std::lround(a * 255)) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    return p;
}

const std::vector<std::uint32_t>& IconPixels(int ASize) {
    static std::map<int, std::vector<std::uint32_t>> sizes;
    auto it = sizes.find(ASize);
    if (it == sizes.end())
        it = sizes.emplace(ASize, MakeIconPixels(ASize)).first;
    return it->second;
}

} // namespace

void DrawAppIcon(Surface& ASurface, const PixmanRegion& AClip, int AX, int AY, bool AGdiAlpha,
                 int ASize) {
    if (ASize <= 0)
        return;
    const auto& icon = IconPixels(ASize);
    for (int y = 0; y < ASize; ++y) {
        const int sy = AY + y;
        if (sy < 0 || sy >= ASurface.Height())
            continue;
        std::uint32_t* row = ASurface.Row(sy);
        for (int x = 0; x < ASize; ++x) {
            const int sx = AX + x;
            if (sx < 0 || sx >= ASurface.Width() ||
                !pixman_region32_contains_point(const_cast<pixman_region32_t*>(AClip.get()), sx, sy,
                                                nullptr))
                continue;
            const std::uint32_t src = icon[static_cast<std::size_t>(y) * ASize + x];
            const std::uint32_t a = src >> 24;
            if (a == 0)
                continue;
            const std::uint32_t dst = row[sx];
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                const std::uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
                const std::uint32_t v =
                    std::min<std::uint32_t>(255, s + (d * (255 - a) + 127) / 255);
                out |= v << shift;
            }
            row[sx] = AGdiAlpha ? (out & 0x00FFFFFFu) : out;
        }
    }
}

// ---- WM_NCPAINT ----------------------------------------------------------------------------

void PaintFrame(HWND AHandle, WPARAM AUpdate) {
    WindowManager& wm = WindowManager::Instance();
    Window* window = wm.Get(AHandle);
    if (!window || !window->Visible() || !window->Pixels)
        return;
    const FrameLayout layout = FrameLayoutOf(*window);
    const FrameInsets& in = layout.Insets;
    if (in.Left == 0 && in.Top == 0 && in.Right == 0 && in.Bottom == 0)
        return;

    const winutil::WindowDC windowDC(AHandle);
    HDC dc = windowDC.Get();
    if (!dc)
        return;
    // The frame's parts are laid out in physical window coordinates, a mirrored window's too.
    SetLayout(dc, 0);
    // The update region arrives in screen coordinates; the window DC uses window coordinates.
    if (AUpdate > 1) {
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        if (CombineRgn(clip, reinterpret_cast<HRGN>(AUpdate), nullptr, RGN_COPY) != ERROR) {
            OffsetRgn(clip, -window->Rect.left, -window->Rect.top);
            SelectClipRgn(dc, clip);
        }
        DeleteObject(clip);
    }
    const bool active = FrameActive(*window);
    const LRESULT pushed = PushedCaptionButton(AHandle);
    switch (FrameLookOf(*window)) {
    case FrameLook::Classic:
        PaintClassic(dc, *window, layout, active, pushed);
        break;
    case FrameLook::Themed:
        PaintThemed(dc, *window, layout, active, pushed, HotCaptionButton(AHandle));
        break;
    case FrameLook::Composited:
        ClearNonClient(dc, *window, layout);
        break;
    }
}

} // namespace winapi::detail
