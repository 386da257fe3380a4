// The compositor: the desktop background, windows in z-order, opaque classic surfaces, the
// translucent glass frame with an opaque client area, popups' shadows and the screen PNG.
#include "frame_fixture.h"

#include <cstdio>

using namespace kivo::test;

namespace {

class Compositor : public FrameDesktop {
protected:
    void SetUp() override {
        FrameDesktop::SetUp();
        sim::GetSettings().ScreenWidth = 400;
        sim::GetSettings().ScreenHeight = 300;
        SetCursorPos(399, 299);
        FBackground = ScreenImage();
    }

    // A window whose client area is one colour, painted as plain GDI (alpha 0).
    HWND MakeFilled(int AX, int AY, int AW, int AH, COLORREF AColor, DWORD AStyle) {
        HWND h = MakeWindow(AX, AY, AW, AH, AStyle);
        Overrides()[h] = [AColor](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            RECT rc;
            GetClientRect(w, &rc);
            HBRUSH brush = CreateSolidBrush(AColor);
            FillRect(dc, &rc, brush);
            DeleteObject(brush);
            EndPaint(w, &ps);
            return 0;
        };
        InvalidateRect(h, nullptr, TRUE);
        sim::PumpMessages();
        return h;
    }

    static int R(std::uint32_t APixel) { return int((APixel >> 16) & 0xFF); }
    Image FBackground;
};

TEST_F(Compositor, DesktopIsAnOpaqueCalmGradient) {
    ASSERT_EQ(FBackground.Width, 400);
    ASSERT_EQ(FBackground.Height, 300);
    for (std::uint32_t pixel : FBackground.Pixels)
        ASSERT_EQ(pixel >> 24, 0xFFu);
    EXPECT_NE(FBackground.At(0, 0), FBackground.At(399, 299));
    // Neighbours differ by little: no bands, no noise.
    for (int y = 1; y < 300; ++y)
        ASSERT_LE(
            std::abs(int(FBackground.At(200, y) & 0xFF) - int(FBackground.At(200, y - 1) & 0xFF)),
            1);
}

TEST_F(Compositor, ClassicWindowsAreOpaqueAndStackInZOrder) {
    SetLook(Look::Classic);
    HWND red = MakeFilled(20, 20, 200, 150, RGB(200, 0, 0), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND blue = MakeFilled(120, 80, 200, 150, RGB(0, 0, 200), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // GDI left alpha 0 in the surfaces; the screen shows them opaque.
    EXPECT_EQ(ScreenImage().At(60, 100), 0xFFC80000u);
    EXPECT_EQ(ScreenImage().At(180, 140), 0xFF0000C8u); // the overlap: blue is on top
    SetForegroundWindow(red);
    EXPECT_EQ(ScreenImage().At(180, 140), 0xFFC80000u);

    // Hidden and minimised windows leave the desktop showing.
    ShowWindow(red, SW_HIDE);
    ShowWindow(blue, SW_MINIMIZE);
    sim::PumpMessages();
    EXPECT_EQ(ScreenImage().Pixels, FBackground.Pixels);
}

TEST_F(Compositor, PopupsCastASmallShadow) {
    MakeFilled(100, 100, 80, 60, RGB(255, 255, 225), WS_POPUP | WS_VISIBLE);
    const Image screen = ScreenImage();
    WritePng(screen, OutputPath("compositor/popup_shadow.png"));
    EXPECT_EQ(screen.At(150, 130), 0xFFFFFFE1u);
    for (const POINT p : {POINT{181, 130}, POINT{150, 161}, POINT{181, 161}}) {
        const std::uint32_t shade = screen.At(p.x, p.y), plain = FBackground.At(p.x, p.y);
        EXPECT_LT(shade & 0xFF, plain & 0xFF) << p.x << ", " << p.y;
    }
    EXPECT_EQ(screen.At(186, 130), FBackground.At(186, 130));
    EXPECT_EQ(screen.At(101, 161), FBackground.At(101, 161)) << "the shadow starts offset";
}

TEST_F(Compositor, GlassFrameIsTranslucentAndTheClientOpaque) {
    SetLook(Look::Composited);
    // A red window below, then a glass window whose frame lies partly over it.
    MakeFilled(0, 0, 150, 120, RGB(255, 0, 0), WS_POPUP | WS_VISIBLE);
    HWND glass =
        MakeFilled(100, 60, 250, 200, RGB(255, 255, 255), WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetForegroundWindow(glass);
    const Image screen = ScreenImage();
    WritePng(screen, OutputPath("compositor/glass_over_red.png"));
    // The left frame at y 100 lies over red; at y 200 over the desktop.
    const std::uint32_t overRed = screen.At(102, 100), overDesktop = screen.At(102, 200);
    EXPECT_GT(R(overRed), R(overDesktop) + 60);
    EXPECT_NE(overDesktop, FBackground.At(102, 200));
    // The client is opaque white although the surface's alpha is 0.
    EXPECT_EQ(screen.At(200, 150), 0xFFFFFFFFu);
    RECT client;
    GetClientRect(glass, &client);
    EXPECT_EQ(screen.At(104 + client.right - 1, 86 + client.bottom - 1), 0xFFFFFFFFu);
}

TEST_F(Compositor, ScreenPngHoldsTheComposedScreen) {
    SetLook(Look::Themed);
    MakeWindow(40, 30, 300, 200);
    const std::string path = OutputPath("compositor/screen.png");
    std::remove(path.c_str());
    ASSERT_TRUE(sim::WriteScreenPng(path));
    const Image written = ReadPng(path);
    EXPECT_EQ(written.Width, 400);
    EXPECT_EQ(written.Height, 300);
    EXPECT_EQ(written.Pixels, ScreenImage().Pixels);
    EXPECT_FALSE(sim::WriteScreenPng(OutputPath("compositor") + "/no/such/folder/x.png"));
}

} // namespace
