// The flat frames of Windows 10 and 11, which the compositor draws: a caption of one colour, a
// one-pixel border, Windows 11's rounded corners, and the flat caption buttons (a coloured
// square under the cursor, red for close). Nothing is drawn in the invisible resize borders.
//
// Where the figures come from. Microsoft documents the attributes (DWMWA_USE_IMMERSIVE_DARK_MODE,
// DWMWA_WINDOW_CORNER_PREFERENCE, DWMWA_BORDER_COLOR, DWMWA_CAPTION_COLOR, DWMWA_TEXT_COLOR)
// and Windows 11's corner radii ("Apply rounded corners in desktop apps": 8 pixels, 4 for the
// small rounding). The colours are judgements read off Microsoft's published screenshots of the
// two releases with the accent colour off on title bars: they are meant to look like those
// frames, not to match them to the last unit.
#include "compositor/compositor_internal.h"
#include "frame/frame.h"
#include "gdi/gdi_internal.h"
#include "gdi/rect_math.h"
#include "winapi/sim.h"
#include "winutil/Dpi.h"
#include "winutil/GdiGuards.h"

#include <algorithm>
#include <array>
#include <vector>

namespace winapi::detail {

namespace {

constexpr COLORREF NoColor = DWMWA_COLOR_NONE;

struct FlatColors {
    COLORREF Caption;
    COLORREF Text;
    COLORREF Border; // NoColor: none
    COLORREF Glyph;
    COLORREF DisabledGlyph;
    COLORREF Hot;
    COLORREF Pushed;
    COLORREF CloseHot;
    COLORREF ClosePushed;
};

FlatColors ColorsFor(const Window& AWindow, bool AActive) {
    const bool dark = AWindow.DarkFrame;
    FlatColors c{};
    if (sim::Windows11()) {
        c.Caption = dark ? RGB(32, 32, 32) : RGB(243, 243, 243);
        c.Border = dark ? (AActive ? RGB(86, 86, 86) : RGB(70, 70, 70))
                        : (AActive ? RGB(170, 170, 170) : RGB(204, 204, 204));
        c.CloseHot = RGB(196, 43, 28);
        c.ClosePushed = RGB(200, 64, 49);
    } else {
        c.Caption = dark ? (AActive ? RGB(32, 32, 32) : RGB(43, 43, 43)) : RGB(255, 255, 255);
        c.Border = dark ? (AActive ? RGB(60, 60, 60) : RGB(70, 70, 70))
                        : (AActive ? RGB(112, 112, 112) : RGB(170, 170, 170));
        c.CloseHot = RGB(232, 17, 35);
        c.ClosePushed = RGB(241, 112, 122);
    }
    c.Text = dark ? (AActive ? RGB(255, 255, 255) : RGB(150, 150, 150))
                  : (AActive ? RGB(0, 0, 0) : RGB(153, 153, 153));
    c.Glyph = c.Text;
    c.DisabledGlyph = dark ? RGB(110, 110, 110) : RGB(204, 204, 204);
    c.Hot = dark ? RGB(56, 56, 56) : RGB(229, 229, 229);
    c.Pushed = dark ? RGB(77, 77, 77) : RGB(204, 204, 204);
    // What the program chose (Windows 11).
    if (AWindow.CaptionColor != DWMWA_COLOR_DEFAULT)
        c.Caption = AWindow.CaptionColor;
    if (AWindow.TextColor != DWMWA_COLOR_DEFAULT)
        c.Text = AWindow.TextColor;
    if (AWindow.BorderColor != DWMWA_COLOR_DEFAULT)
        c.Border = AWindow.BorderColor;
    return c;
}

// An opaque screen pixel of AColor.
std::uint32_t Pixel(COLORREF AColor) {
    return 0xFF000000u | GdiPixel(AColor);
}

// Fills ARect (screen coordinates) with an opaque colour, inside the screen.
void Fill(Surface& AScreen, RECT ARect, COLORREF AColor) {
    ARect = Intersect(ARect, RECT{0, 0, AScreen.Width(), AScreen.Height()});
    const std::uint32_t p = Pixel(AColor);
    for (int y = ARect.top; y < ARect.bottom; ++y)
        std::fill(AScreen.Row(y) + ARect.left, AScreen.Row(y) + ARect.right, p);
}

void Outline(Surface& AScreen, const RECT& ARect, COLORREF AColor, int AThickness = 1) {
    Fill(AScreen, {ARect.left, ARect.top, ARect.right, ARect.top + AThickness}, AColor);
    Fill(AScreen, {ARect.left, ARect.bottom - AThickness, ARect.right, ARect.bottom}, AColor);
    Fill(AScreen, {ARect.left, ARect.top, ARect.left + AThickness, ARect.bottom}, AColor);
    Fill(AScreen, {ARect.right - AThickness, ARect.top, ARect.right, ARect.bottom}, AColor);
}

// The flat glyphs: lines one pixel wide per 96 DPI, 10 pixels across at 96 DPI, centred in
// AFace.
void DrawFlatGlyph(Surface& AScreen, int APart, const RECT& AFace, COLORREF AColor, UINT ADpi) {
    const int size = winutil::ScaleForDpi(10, ADpi);
    const int line = std::max(1, static_cast<int>(ADpi / USER_DEFAULT_SCREEN_DPI));
    const int left = AFace.left + (AFace.right - AFace.left - size) / 2;
    const int top = AFace.top + (AFace.bottom - AFace.top - size) / 2;
    const RECT box{left, top, left + size, top + size};
    switch (APart) {
    case WP_MINBUTTON: {
        const int y = top + size / 2;
        Fill(AScreen, {box.left, y, box.right, y + line}, AColor);
        break;
    }
    case WP_MAXBUTTON:
        Outline(AScreen, box, AColor, line);
        break;
    case WP_RESTOREBUTTON: {
        // A square in front, and the top and right edges of one behind it.
        const int step = winutil::ScaleForDpi(2, ADpi);
        Outline(AScreen, {box.left, box.top + step, box.right - step, box.bottom}, AColor, line);
        Fill(AScreen, {box.left + step, box.top, box.right, box.top + line}, AColor);
        Fill(AScreen, {box.right - line, box.top, box.right, box.bottom - step}, AColor);
        break;
    }
    default: {
        const std::uint32_t p = Pixel(AColor);
        for (int i = 0; i < size; ++i)
            for (int t = 0; t < line; ++t) {
                const int y = top + i;
                for (const int x : {left + i + t, left + size - 1 - i - t})
                    if (x >= left && x < left + size && x >= 0 && y >= 0 && x < AScreen.Width() &&
                        y < AScreen.Height())
                        AScreen.Row(y)[x] = p;
            }
        break;
    }
    }
}

void DrawFlatButtons(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout,
                     const FlatColors& AColors) {
    using State = CompositorButtonState;
    for (const CompositorButton& button : CompositorButtons(AWindow, ALayout)) {
        if (Empty(button.Slot))
            continue;
        COLORREF glyph = AColors.Glyph;
        if (button.State == State::Hot || button.State == State::Pushed) {
            const bool close = button.Hit == HTCLOSE, down = button.State == State::Pushed;
            Fill(AScreen, button.Slot,
                 close ? (down ? AColors.ClosePushed : AColors.CloseHot)
                       : (down ? AColors.Pushed : AColors.Hot));
            if (close)
                glyph = RGB(255, 255, 255);
        } else if (button.State == State::Disabled) {
            glyph = AColors.DisabledGlyph;
        }
        DrawFlatGlyph(AScreen, CaptionButtonPart(AWindow, button.Hit), button.Slot, glyph,
                      ALayout.Dpi);
    }
}

// The system's icon and caption text, for a window that does not paint its frame itself.
void DrawFlatCaption(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout,
                     COLORREF ATextColor) {
    DrawCaptionIcon(AScreen, AWindow, ALayout);
    if (AWindow.Text.empty())
        return;
    ScreenDC dc;
    RECT text = Offset(CaptionTextRect(ALayout), AWindow.Rect.left, AWindow.Rect.top);
    if (!dc || Empty(text))
        return;
    const RECT band = Offset(ALayout.Caption, AWindow.Rect.left, AWindow.Rect.top);
    IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
    const winutil::FontObject font(CreateCaptionFont(false, ALayout.Dpi));
    const winutil::SelectedObject selected(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ATextColor);
    DrawTextW(dc, AWindow.Text.c_str(), static_cast<int>(AWindow.Text.size()), &text,
              CaptionTextFormat(ALayout));
}

// Windows 11 rounds a restored top-level frame unless the program asks it not to.
int CornerRadius(const Window& AWindow, const FrameLayout& ALayout) {
    if (!sim::Windows11() || AWindow.Show == ShowState::Maximized)
        return 0;
    switch (AWindow.CornerPreference) {
    case DWMWCP_DONOTROUND:
        return 0;
    case DWMWCP_ROUNDSMALL:
        return winutil::ScaleForDpi(4, ALayout.Dpi);
    default:
        return winutil::ScaleForDpi(8, ALayout.Dpi);
    }
}

// The screen under the four corner squares of AVisible (ARadius square each), kept before the
// window is drawn so that the rounding can let it show again.
struct Corners {
    RECT Visible{};
    int Radius = 0;
    std::array<std::vector<std::uint32_t>, 4> Below;

    POINT Origin(int AIndex) const {
        return {AIndex % 2 ? Visible.right - Radius : Visible.left,
                AIndex / 2 ? Visible.bottom - Radius : Visible.top};
    }
};

template <class F> void ForCornerPixels(const Surface& AScreen, const Corners& ACorners, F AVisit) {
    for (int i = 0; i < 4; ++i) {
        const POINT o = ACorners.Origin(i);
        for (int dy = 0; dy < ACorners.Radius; ++dy)
            for (int dx = 0; dx < ACorners.Radius; ++dx) {
                const int x = o.x + dx, y = o.y + dy;
                if (x >= 0 && y >= 0 && x < AScreen.Width() && y < AScreen.Height())
                    AVisit(i, dx, dy, x, y);
            }
    }
}

Corners KeepCorners(const Surface& AScreen, const RECT& AVisible, int ARadius) {
    Corners corners{AVisible, ARadius, {}};
    for (auto& below : corners.Below)
        below.assign(std::size_t(ARadius) * ARadius, 0);
    ForCornerPixels(AScreen, corners, [&](int i, int dx, int dy, int x, int y) {
        corners.Below[i][std::size_t(dy) * ARadius + dx] = AScreen.Row(y)[x];
    });
    return corners;
}

// How much of the pixel (ADx, ADy) of corner AIndex lies inside a quarter circle of radius
// ARadius centred on the corner square's inner corner, by 4 × 4 samples.
double Coverage(const Corners& ACorners, int AIndex, int ADx, int ADy, double ARadius) {
    const double r = ACorners.Radius;
    const double cx = AIndex % 2 ? 0.0 : r, cy = AIndex / 2 ? 0.0 : r;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double px = ADx + (sx + 0.5) / 4 - cx, py = ADy + (sy + 0.5) / 4 - cy;
            if (px * px + py * py <= ARadius * ARadius)
                ++inside;
        }
    return inside / 16.0;
}

// Rounds the corners: outside the arc the screen below shows again, along it the border.
void RoundCorners(Surface& AScreen, const Corners& ACorners, COLORREF ABorder) {
    ForCornerPixels(AScreen, ACorners, [&](int i, int dx, int dy, int x, int y) {
        const double outer = Coverage(ACorners, i, dx, dy, ACorners.Radius);
        const double inner =
            ABorder == NoColor ? outer : Coverage(ACorners, i, dx, dy, ACorners.Radius - 1.0);
        std::uint32_t& pixel = AScreen.Row(y)[x];
        const std::uint32_t below = ACorners.Below[i][std::size_t(dy) * ACorners.Radius + dx];
        const std::uint32_t border = ABorder == NoColor ? pixel : Pixel(ABorder);
        // The window inside the inner arc, the border between the arcs, the screen outside.
        std::uint32_t out = 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const auto channel = [shift](std::uint32_t p) { return double((p >> shift) & 0xFF); };
            const double v = channel(pixel) * inner + channel(border) * (outer - inner) +
                             channel(below) * (1.0 - outer);
            out |= std::uint32_t(std::clamp(v + 0.5, 0.0, 255.0)) << shift;
        }
        pixel = out;
    });
}

} // namespace

void ComposeFlatWindow(Surface& AScreen, const Window& AWindow, const FrameLayout& ALayout,
                       bool AActive) {
    const FlatColors colors = ColorsFor(AWindow, AActive);
    const RECT visible = Offset(ALayout.Visible, AWindow.Rect.left, AWindow.Rect.top);
    const int radius = CornerRadius(AWindow, ALayout);
    Corners corners;
    if (radius > 0)
        corners = KeepCorners(AScreen, visible, radius);

    // The caption, and under it what the window paints there itself or the system's icon and
    // text; then the client area and the border.
    const RECT band = Offset(ALayout.Caption, AWindow.Rect.left, AWindow.Rect.top);
    Fill(AScreen, band, colors.Caption);
    // Without a border the frame's own colour takes the border's ring.
    if (AWindow.Show != ShowState::Maximized)
        Outline(AScreen, visible, colors.Border != NoColor ? colors.Border : colors.Caption);
    if (AWindow.AllowNcPaint)
        LayPremultiplied(AScreen, AWindow, ALayout.Caption);
    else
        DrawFlatCaption(AScreen, AWindow, ALayout, colors.Text);
    // Below the caption: the client area and anything else of the window's own there (a menu
    // bar), inside the frame.
    const FrameInsets& in = ALayout.Insets;
    const SIZE size = AWindow.Size();
    CopyOpaque(AScreen, AWindow, {in.Left, in.Top, size.cx - in.Right, size.cy - in.Bottom});
    if (AWindow.Show != ShowState::Maximized && colors.Border != NoColor)
        Outline(AScreen, visible, colors.Border);
    DrawFlatButtons(AScreen, AWindow, ALayout, colors);
    if (radius > 0)
        RoundCorners(AScreen, corners, colors.Border);
}

} // namespace winapi::detail
