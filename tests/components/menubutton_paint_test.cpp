// The menu button as it lands in the window: the picture of each state in every look, the
// drawing events and DefaultDrawing, how the classic path shares the frame with the system,
// the caption beside the button, and that no paint leaks a GDI object.
#include "menubutton_fixture.h"

#include "vcl/ImgList.h"

#include <algorithm>
#include <string>
#include <vector>

using kivo::test::Image;
using kivo::test::Look;
using kivo::test::MenuButtonDesktop;
using kivo::test::Opaque;
using kivo::test::Rgb;
using kivo::test::RgbOf;

namespace {

class MenuButtonPaintInLooks : public MenuButtonDesktop,
                               public ::testing::WithParamInterface<Look> {};

INSTANTIATE_TEST_SUITE_P(Looks, MenuButtonPaintInLooks, ::testing::ValuesIn(kivo::test::kLooks),
                         kivo::test::LookName);

TEST_P(MenuButtonPaintInLooks, EachStateShowsItsPicture) {
    UseLook(GetParam());
    Attach();
    EXPECT_EQ(AtButton(), Opaque(clRed));
    MoveTo(ButtonCentre());
    EXPECT_EQ(AtButton(), Opaque(clLime));
    Press();
    EXPECT_EQ(AtButton(), Opaque(clBlue));
    SnapMenu(std::string(GetParam().Name) + "_down");
    Release();
    EXPECT_EQ(AtButton(), Opaque(clLime));
    Button->SetEnabled(false);
    EXPECT_EQ(AtButton(), Opaque(clRed)) << "disabled without PictureDisabled";
    kivo::test::SetSolidPicture(Button->PictureDisabled(), 32, 20, clGray);
    EXPECT_EQ(AtButton(), Opaque(clGray));
    SnapMenu(std::string(GetParam().Name) + "_disabled");
}

TEST_P(MenuButtonPaintInLooks, AnImageListDrawsWhenThereIsNoPicture) {
    UseLook(GetParam());
    Attach();
    auto* images = new TImageList(Form);
    images->SetWidth(32);
    images->SetHeight(20);
    for (const TColor color : {clTeal, clNavy}) {
        auto image = kivo::test::SolidBitmap(32, 20, color);
        images->Add(image.get(), nullptr);
    }
    Button->SetImages(images);
    Button->SetImageIndex(0);
    Button->SetImageIndexHover(1);
    EXPECT_EQ(AtButton(), Opaque(clRed)) << "the picture wins while there is one";
    Button->Picture()->SetGraphic(nullptr);
    EXPECT_EQ(AtButton(), Opaque(clTeal));
    MoveTo(ButtonCentre());
    EXPECT_EQ(AtButton(), Opaque(clNavy));
}

TEST_P(MenuButtonPaintInLooks, AnImageListAtTheWindowsScaleDrawsTheImagesMadeForIt) {
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    sim::GetSettings().Dpi = 144;
    UseLook(GetParam());
    Attach();
    Button->Picture()->SetGraphic(nullptr);
    // Both ways to the window: through the colour key and, where the flavour has it, directly.
    for (const TColorDepth depth : {cdDeviceDependent, cd32Bit}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        auto* images = new TImageList(Form);
        images->SetColorDepth(depth);
        images->SetWidth(32);
        images->SetHeight(20);
        auto teal = kivo::test::SolidBitmap(32, 20, clTeal);
        images->Add(teal.get(), nullptr);
        std::vector<std::uint8_t> navy;
        for (int i = 0; i < 48 * 30; ++i)
            navy.insert(navy.end(), {0, 0, 0x80, 255});
        images->AddScaledRgba(150, 48, 30, navy);
        Button->SetImages(images);
        Button->SetImageIndex(0);
        // The button takes the list's size at 150 %, and the image fills it to the last pixel.
        EXPECT_EQ(Button->Btn().Width(), 48);
        EXPECT_EQ(Button->Btn().Height(), 30);
        const TRect r = Button->GetButtonScreenRect();
        EXPECT_EQ(AtButton(), Opaque(clNavy));
        EXPECT_EQ(SurfaceAt(POINT{r.Right - 1, r.Bottom - 1}), Opaque(clNavy));
        Button->SetImages(nullptr);
        delete images;
    }
}

TEST_P(MenuButtonPaintInLooks, DefaultDrawingDecidesWhoDrawsAndTheEventsSeeTheCanvasRectangle) {
    UseLook(GetParam());
    Attach(40, kscpAfterButtons);
    std::vector<std::string> calls;
    TKivoDefaultDrawingKind kind = kddkDefault;
    TRect seenBefore, seenAfter;
    std::uint32_t underHandler = 0;
    Button->SetOnBeforeDrawButton(TKivoMenuButtonBeforeDrawEvent::FromLambda(
        [&](TObject* Sender, TCanvas* C, TRect R, TKivoDefaultDrawingKind& D) {
            EXPECT_EQ(Sender, Button);
            EXPECT_EQ(D, kddkDefault);
            EXPECT_EQ(C->Brush()->Style(), bsClear);
            calls.push_back("before");
            seenBefore = R;
            D = kind;
        }));
    Button->SetOnDrawButton(
        TKivoMenuButtonDrawEvent::FromLambda([&](TObject*, TCanvas* C, TRect R) {
            calls.push_back("after");
            seenAfter = R;
            // What the image left in the middle of the rectangle, on the canvas itself.
            underHandler = C->Pixels(R.Left + 16, R.Top + 10);
        }));
    Button->Repaint();
    // The rectangle in the canvas's coordinates: the window's on glass, else the buffer's,
    // which starts at the caption strip's top-left.
    const TRect btn = Button->GetButtonRect();
    const TPoint origin = GetParam().Composition ? TPoint(0, 0) : TPoint(4, Button->Cover().Top);
    EXPECT_EQ(seenBefore, btn.Offset(-origin.X, -origin.Y));
    EXPECT_EQ(seenAfter, seenBefore);
    EXPECT_EQ(underHandler, ColorToRGB(clRed));
    EXPECT_EQ(AtButton(), Opaque(clRed));

    kind = kddkNonComposite;
    Button->Repaint();
    EXPECT_EQ(Rgb(AtButton()), RgbOf(clRed)) << "plain drawing: the colour, whatever its alpha";

    kind = kddkNone;
    calls.clear();
    Button->Repaint();
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "after"})) << "OnDrawButton still comes";
    EXPECT_NE(Rgb(AtButton()), RgbOf(clRed));
    SnapMenu(std::string(GetParam().Name) + "_kddkNone");
    delete Form; // the handlers hold this test's locals
}

// The classic non-client painting and the glass frame are the caption bar's, for both components
// (caption_bar_test.cpp).
class MenuButtonPaint : public MenuButtonDesktop {};

// The columns of the caption band that the caption changes.
struct TextSpan {
    int Left = -1, Right = -1;
};

TEST_F(MenuButtonPaint, TheCaptionStandsBesideTheButton) {
    struct Case {
        const char* Name;
        bool Glass;
        TKivoShowCaptionPos Pos;
        int OffsetX;
        bool Dialog;
        int Left; // where the text may start and must end, in window coordinates
        int Right;
    };
    // Window 400 wide. The cover starts at OffsetX + 4 (glass: one pixel further left) and is
    // 32 wide. After: from the cover's right + 16 to 400 - 4 - 78 - 16. Before: from 4 + 16
    // (a dialog frame: 4) to the cover's left - 16. The classic buffer starts at the caption
    // strip, 4 pixels in, and shows the text 4 further right than glass does.
    const Case cases[] = {
        {"classic after", false, kscpAfterButtons, 40, false, 76 + 16 + 4, 302 + 4},
        {"glass after", true, kscpAfterButtons, 40, false, 75 + 16, 302},
        {"classic before", false, kscpBeforeButtons, 200, false, 20 + 4, 188 + 4},
        {"classic before on a dialog", false, kscpBeforeButtons, 200, true, 4 + 4, 188 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UseLook(c.Glass, false);
        // Vista: a glass caption laid out maximised has no glow, only the text's own pixels.
        sim::GetSettings().VersionMinor = c.Glass ? 0 : 1;
        Attach(c.OffsetX, c.Pos);
        if (c.Dialog)
            Form->SetBorderStyle(bsDialog);
        Button->SetCaptionAlignment(taLeftJustify);
        auto paint = [&](const char16_t* ACaption) {
            Form->SetCaption(ACaption);
            Button->PaintCaptionBar(c.Glass);
            return Surface();
        };
        const Image empty = paint(u"");
        const Image text = paint(u"Wide caption text WWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        const TRect cover = Button->Cover();
        TextSpan span;
        // Up to the caption buttons: beyond them a dialog frame's system caption shows.
        for (int x = 0; x < text.Width - 4 - 3 * 26; ++x)
            for (int y = cover.Top; y < cover.Bottom; ++y)
                if (text.At(x, y) != empty.At(x, y) && !(x >= cover.Left && x < cover.Right)) {
                    if (span.Left < 0)
                        span.Left = x;
                    span.Right = x + 1;
                }
        ASSERT_GE(span.Left, 0);
        EXPECT_GE(span.Left, c.Left);
        EXPECT_LE(span.Left, c.Left + 3);
        EXPECT_LE(span.Right, c.Right);
        EXPECT_GE(span.Right, c.Right - 12) << "cut with an ellipsis at the right edge";
        EXPECT_EQ(Button->FormCaption(), u"Wide caption text WWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        SnapMenu(std::string("caption_") + c.Name);
        delete Form;
    }
}

TEST_F(MenuButtonPaint, VistaGlassDrawsAMaximisedCaptionInTheContrastColourWithoutGlow) {
    UseLook(true, true);
    sim::GetSettings().VersionMinor = 0;
    Attach(40, kscpAfterButtons);
    Form->SetCaption(u"Vista");
    Button->PaintCaptionBar(true);
    const TRect cover = Button->Cover();
    auto darkest = [&](const Image& AImage) {
        int least = 255 * 3;
        for (int x = cover.Right; x < AImage.Width - 100; ++x)
            for (int y = cover.Top; y < cover.Bottom; ++y) {
                const std::uint32_t p = AImage.At(x, y);
                if ((p >> 24) < 200)
                    continue;
                least = std::min<int>(least, ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            }
        return least;
    };
    const Image maximised = Surface();
    // The contrast of the (black) caption text colour is white: no dark opaque pixel.
    EXPECT_GE(darkest(maximised), 3 * 200);
    SnapMenu("vista_maximised_caption");
}

} // namespace
