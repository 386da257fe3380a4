// A toolbar on a mirrored form (WS_EX_LAYOUTRTL), in every frame look: the bar starts beside the
// icon at the right and grows leftwards, exactly the left-to-right bar mirrored; the mouse finds
// the buttons where they are drawn, their pictures are not flipped, their menus open right to
// left under them, and the system's caption buttons at the left go on working.
#include "toolbar_paint_fixture.h"

#include "vcl/Menus.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winutil/WindowsVersion.h"

#include <string>
#include <vector>

using kivo::test::Look;
using kivo::test::PaintDesktop;

namespace {

class CaptionRtl : public PaintDesktop, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        PaintDesktop::SetUp();
        UseLook(GetParam());
    }

    void Mirror(bool AOn = true) { kivo::test::MirrorWindow(Window(), AOn); }

    int Width() const {
        const RECT w = WindowRect();
        return w.right - w.left;
    }
    TRect Mirrored(const TRect& ARect) const {
        return TRect(Width() - ARect.Right, ARect.Top, Width() - ARect.Left, ARect.Bottom);
    }
    TRect Btn(int AIndex) const {
        return Toolbar->GetButtonRect(Button(AIndex), TKivoButtonArea::Button);
    }
    TRect Cover(int AIndex) const {
        return Toolbar->GetButtonRect(Button(AIndex), TKivoButtonArea::Cover);
    }

    // The window's pixels as they show, whatever the DC's layout would say.
    std::uint32_t PixelAt(int AX, int AY) const {
        HDC dc = GetWindowDC(Window());
        SetLayout(dc, 0);
        const kivo::test::Image image = kivo::test::ReadImage(dc);
        ReleaseDC(Window(), dc);
        return image.At(AX, AY);
    }
    LRESULT HitAt(int AX, int AY) const {
        const POINT p = AtWindow(AX, AY);
        return SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }
};

INSTANTIATE_TEST_SUITE_P(Looks, CaptionRtl, ::testing::ValuesIn(kivo::test::kLooks),
                         kivo::test::LookName);

TEST_P(CaptionRtl, TheBarIsTheLeftToRightBarMirrored) {
    Attach(3, 0);
    std::vector<TRect> covers, buttons;
    for (int i = 0; i < 3; ++i) {
        covers.push_back(Cover(i));
        buttons.push_back(Btn(i));
    }
    const TRect bar = Toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover);

    Mirror();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cover(i), Mirrored(covers[i]));
        EXPECT_EQ(Btn(i), Mirrored(buttons[i]));
    }
    EXPECT_EQ(Toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover), Mirrored(bar));
    // The first button stands over the icon at the right end, as it stood over it at the left.
    EXPECT_EQ(Btn(0).Right, Width() - buttons[0].Left);

    // And back: a window that reads left to right again lays out as before.
    Mirror(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Cover(i), covers[i]);
}

TEST_P(CaptionRtl, EachButtonClicksWhereItIsDrawnWithItsPictureUnflipped) {
    Attach(3);
    // Button 0's picture: red at its left half, blue at its right.
    auto bitmap = kivo::test::SolidBitmap(24, 16, clRed);
    bitmap->Canvas()->Brush()->SetColor(clBlue);
    bitmap->Canvas()->FillRect(TRect(12, 0, 24, 16));
    Button(0)->Picture()->SetGraphic(bitmap.get());
    std::vector<int> clicked;
    Toolbar->SetOnClick(TKivoButtonEvent::FromLambda(
        [&](TObject*, TKivoButton* AButton) { clicked.push_back(AButton->Index()); }));
    Mirror();

    const TRect r = Btn(0);
    const int y = r.Top + 4;
    EXPECT_EQ(kivo::test::Rgb(PixelAt(r.Left + 2, y)), kivo::test::RgbOf(clRed));
    EXPECT_EQ(kivo::test::Rgb(PixelAt(r.Right - 3, y)), kivo::test::RgbOf(clBlue));

    for (int i : {2, 0, 1})
        Click(Centre(Button(i)));
    EXPECT_EQ(clicked, (std::vector<int>{2, 0, 1}));
}

// The system's parts stay the system's: the icon at the right is still the icon where the bar
// leaves it free, the close button at the left closes.
TEST_P(CaptionRtl, TheSystemsCaptionButtonsAtTheLeftStillWork) {
    Attach(3);
    Mirror();
    const int y = Btn(0).Top + 4;
    EXPECT_EQ(HitAt(Width() - 12, y + 2), HTSYSMENU);
    EXPECT_EQ(HitAt(Btn(0).Left - 2, y), HTCAPTION);
    // Left of the bar lies the caption up to the caption buttons, close the first of them.
    const LRESULT leftEnd = HitAt(12, y);
    // The compositor's buttons on glass and on Windows 10 are caption to the program; Windows
    // 11 keeps the codes for its snap layouts.
    if (GetParam().Composition && GetParam().Build < 22000)
        EXPECT_EQ(leftEnd, HTCAPTION);
    else
        EXPECT_EQ(leftEnd, HTCLOSE);

    RECT bounds{};
    ASSERT_TRUE(GetParam().Major < 10 || winutil::FlatFrameCaptionButtons(Window(), bounds));
    const int closeX = GetParam().Major < 10 ? 12 : bounds.left + 10;
    bool closed = false;
    Form->SetOnClose(TCloseEvent::FromLambda([&](TObject*, TCloseAction&) { closed = true; }));
    // The press and the release queued together: the caption button's own loop takes the
    // release.
    MoveTo(AtWindow(closeX, y));
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_TRUE(closed);
}

TEST_P(CaptionRtl, ADropDownMenuOpensRightToLeftUnderItsButton) {
    Attach(3);
    TPopupMenu* menu = kivo::test::OneItemMenu(Form);
    Button(1)->SetDropDownMenu(menu);
    Mirror();

    // Pressed, the button moves one pixel down and, mirrored, one pixel left.
    const TRect r = Toolbar->GetDisplayRect(Button(1), TKivoButtonArea::Button).Offset(-1, 1);
    HWND atLeft = nullptr, atRight = nullptr;
    Then([&] {
        atLeft = WindowFromPoint(POINT{r.Right - 2, r.Bottom + 3});
        atRight = WindowFromPoint(POINT{r.Right + 2, r.Bottom + 3});
        sim::ChooseMenuItem(u"First");
    });
    MoveTo(Centre(Button(1)));
    Press();
    Release();
    // The menu's right edge is the button's: it covers the point just left of it, not the one
    // just right. The menu keeps its own direction for other uses.
    EXPECT_NE(atLeft, Window());
    EXPECT_NE(atLeft, atRight);
    EXPECT_EQ(menu->BiDiMode(), bdLeftToRight);
}

} // namespace
