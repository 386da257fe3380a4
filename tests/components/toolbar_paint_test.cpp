// The caption bar as it lands in the window: the picture for each state and size, the drawing
// events, what the glass buffer clears and never covers, how the classic path shares the frame
// with the system, where the caption text stands, and that no paint leaks a GDI object.
#include "toolbar_paint_fixture.h"

#include "vcl/ImgList.h"

#include <functional>
#include <stdexcept>
#include <string>

using kivo::test::Image;
using kivo::test::Opaque;
using kivo::test::PaintDesktop;
using kivo::test::Rgb;
using kivo::test::RgbOf;
using kivo::test::SetSolidPicture;

namespace {

class ToolbarPaint : public PaintDesktop {
public:
    // The window pixel at the centre of a button's picture area.
    std::uint32_t AtButton(TKivoButton* AButton) { return SurfaceAt(Centre(AButton)); }

    // A 24 x 16 list with one teal image, assigned as the toolbar's Images.
    void GiveTealImages() {
        auto* images = new TImageList(Form);
        images->SetWidth(24);
        images->SetHeight(16);
        auto strip = kivo::test::SolidBitmap(24, 16, clTeal);
        images->Add(strip.get(), nullptr);
        Toolbar->SetImages(images);
    }
};

// ---- Which picture ----------------------------------------------------------------------------

struct PictureCase {
    const char* Name;
    std::function<void(ToolbarPaint&, TKivoButton*)> Apply;
    TColor Expected;
};

TEST_F(ToolbarPaint, ThePictureForEachStateAndSize) {
    const PictureCase cases[] = {
        {"Normal", [](ToolbarPaint&, TKivoButton*) {}, clRed},
        {"Hovered", [](ToolbarPaint& T, TKivoButton* B) { T.MoveTo(T.Centre(B)); }, clLime},
        {"Pressed",
         [](ToolbarPaint& T, TKivoButton* B) {
             T.MoveTo(T.Centre(B));
             T.Press();
         },
         clBlue},
        {"CheckedLooksPressed", [](ToolbarPaint&, TKivoButton* B) { B->SetChecked(true); }, clBlue},
        {"HoveredBeatsChecked",
         [](ToolbarPaint& T, TKivoButton* B) {
             B->SetChecked(true);
             T.MoveTo(T.Centre(B));
         },
         clLime},
        {"Disabled", [](ToolbarPaint&, TKivoButton* B) { B->SetEnabled(false); }, clGray},
        {"DisabledWithoutItsPicture",
         [](ToolbarPaint&, TKivoButton* B) {
             B->PictureDisabled()->SetGraphic(nullptr);
             B->SetEnabled(false);
         },
         clRed},
        // A first button taller than the bar chooses the small variants for every button.
        {"Small", [](ToolbarPaint& T, TKivoButton*) { T.Button(0)->SetButtonHeight(26); },
         clYellow},
        {"SmallHovered",
         [](ToolbarPaint& T, TKivoButton* B) {
             T.Button(0)->SetButtonHeight(26);
             T.MoveTo(T.Centre(B));
         },
         clAqua},
        {"SmallFallsBackToLarge",
         [](ToolbarPaint& T, TKivoButton* B) {
             T.Button(0)->SetButtonHeight(26);
             B->PictureSmall()->SetGraphic(nullptr);
         },
         clRed},
        {"PictureBeatsImageIndex",
         [](ToolbarPaint& T, TKivoButton* B) {
             T.GiveTealImages();
             B->SetImageIndex(0);
         },
         clRed},
        {"ImageIndexWithoutPicture",
         [](ToolbarPaint& T, TKivoButton* B) {
             T.GiveTealImages();
             B->Picture()->SetGraphic(nullptr);
             B->SetImageIndex(0);
         },
         clTeal},
    };
    for (const bool glass : {true, false}) {
        for (const PictureCase& c : cases) {
            SCOPED_TRACE(std::string(glass ? "glass " : "classic ") + c.Name);
            UseLook(glass, glass);
            Attach();
            TKivoButton* b = Button(1);
            SetSolidPicture(b->Picture(), 24, 16, clRed);
            SetSolidPicture(b->PictureHovered(), 24, 16, clLime);
            SetSolidPicture(b->PictureDown(), 24, 16, clBlue);
            SetSolidPicture(b->PictureDisabled(), 24, 16, clGray);
            SetSolidPicture(b->PictureSmall(), 24, 16, clYellow);
            SetSolidPicture(b->PictureSmallHovered(), 24, 16, clAqua);
            c.Apply(*this, b);
            EXPECT_EQ(AtButton(b), Opaque(c.Expected));
            if (std::string(c.Name) == "Pressed" || std::string(c.Name) == "Small")
                Snap(std::string(glass ? "glass_" : "classic_") + c.Name);
            Release();
            Wait();
            delete Form;
        }
    }
}

// ---- The drawing events -----------------------------------------------------------------------

TEST_F(ToolbarPaint, DefaultDrawingDecidesWhoDrawsTheImage) {
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "glass" : "classic");
        UseLook(glass, false);
        Attach();
        // A picture with a transparent part, so the plain and the alpha drawing could differ.
        TKivoButton* b = Button(1);
        auto* images = new TImageList(Form);
        images->SetWidth(24);
        images->SetHeight(16);
        auto strip = kivo::test::SolidBitmap(24, 16, clTeal);
        strip->Canvas()->Brush()->SetColor(clFuchsia);
        strip->Canvas()->FillRect(TRect(0, 0, 8, 16));
        images->AddMasked(strip.get(), clFuchsia);
        Toolbar->SetImages(images);
        b->Picture()->SetGraphic(nullptr);
        b->SetImageIndex(0);
        const TRect area = Toolbar->GetButtonRect(b, false);
        // Colours only: plain drawing writes no alpha, which is all that sets it apart.
        auto pixels = [&] {
            const Image s = Surface();
            std::vector<std::uint32_t> out;
            for (int y = area.Top; y < area.Bottom; ++y)
                for (int x = area.Left; x < area.Right; ++x)
                    out.push_back(Rgb(s.At(x, y)));
            return out;
        };
        Toolbar->Repaint();
        const auto plain = pixels();

        int drawn = 0;
        TKivoDefaultDrawingKind kind = kddkDefault;
        TRect seenBtn, seenBar;
        Toolbar->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
            [&](TObject*, TKivoButton* B, TCanvas* C, TRect Btn, TRect Bar,
                TKivoDefaultDrawingKind& D) {
                EXPECT_EQ(D, kddkDefault);
                EXPECT_EQ(C->Brush()->Style(), bsClear);
                if (B == b) {
                    D = kind;
                    seenBtn = Btn;
                    seenBar = Bar;
                }
            }));
        Toolbar->SetOnDrawButton(TKivoButtonDrawEvent::FromLambda(
            [&](TObject*, TKivoButton* B, TCanvas*, TRect, TRect) { drawn += B == b; }));

        Toolbar->Repaint();
        EXPECT_EQ(pixels(), plain) << "a handler that changes nothing changes no pixel";
        // The rectangles in the canvas's coordinates: the window's on glass, the buffer's
        // (which starts at the bar's top-left) in the classic path.
        const TRect bar = Toolbar->GetButtonRect(nullptr, true);
        const TPoint origin = glass ? TPoint(0, 0) : TPoint(bar.Left, bar.Top);
        EXPECT_EQ(seenBtn, area.Offset(-origin.X, -origin.Y));
        EXPECT_EQ(seenBar, Toolbar->GetButtonRect(b, true).Offset(-origin.X, -origin.Y));

        kind = kddkNonComposite;
        drawn = 0;
        Toolbar->Repaint();
        EXPECT_EQ(pixels(), plain) << "the same image at the same place";
        EXPECT_EQ(drawn, 1);

        kind = kddkNone;
        drawn = 0;
        Toolbar->Repaint();
        EXPECT_EQ(drawn, 1) << "OnDrawButton still comes";
        const Image s = Surface();
        EXPECT_NE(s.At(area.Left + 12, area.Top + 8), Opaque(clTeal));
        Snap(std::string(glass ? "glass" : "classic") + "_kddkNone");
        delete Form; // the handlers hold this test's locals
    }
}

// ---- Glass ------------------------------------------------------------------------------------

TEST_F(ToolbarPaint, GlassClearsTheFrameAndNeverCoversTheCaptionButtonsOrTheClient) {
    Attach(3, 40, kscpAfterButtons);
    Toolbar->SetCaptionAlignment(taRightJustify);
    Form->SetCaption(u"A caption long enough to run into the caption buttons if nothing kept "
                     u"it out of them, on and on and on");
    // The last button stands where the caption buttons are.
    const int w = WindowRect().right - WindowRect().left;
    Button(2)->SetOffsetX(0);
    Button(2)->SetButtonWidth(24);
    Toolbar->SetOffsetX(w - 100);
    Snap("glass_strip");

    const Image s = Surface();
    const int strip = w - 4 - 3 * 26;
    for (int y = 0; y < 26; ++y)
        for (int x = strip; x < w; ++x)
            ASSERT_EQ(s.At(x, y), 0u) << "caption-button strip at " << x << "," << y;
    // Frame and empty caption: transparent black.
    EXPECT_EQ(s.At(1, 100), 0u);
    EXPECT_EQ(s.At(w - 2, 100), 0u);
    EXPECT_EQ(s.At(100, s.Height - 2), 0u);
    // The picture that fits is drawn, the client area is the form's.
    EXPECT_EQ(s.At(w - 100 + 4 + 10, 8), Opaque(clRed));
    RECT client{};
    GetClientRect(Window(), &client);
    EXPECT_EQ(Rgb(s.At(4 + 50, 26 + 50)), RgbOf(clBtnFace));
}

// ---- Classic: the system paints the frame without the bar, then the bar ----------------------

TEST_F(ToolbarPaint, ClassicNcPaintLeavesTheBarToTheToolbar) {
    // Plain GDI fills leave alpha 0: colours are compared without it.
    const std::uint32_t marker = RgbOf(clFuchsia);
    for (const TKivoShowCaptionPos pos : {kscpNone, kscpAfterButtons}) {
        for (const bool region : {false, true}) {
            SCOPED_TRACE(std::string(pos == kscpNone ? "kscpNone" : "kscpAfterButtons") +
                         (region ? " region" : " wParam 1"));
            UseLook(false, false);
            Attach(3, 40, pos);
            const RECT w = WindowRect();
            const int width = w.right - w.left;
            // Everything fuchsia first, so whatever nobody paints stays fuchsia.
            HDC dc = GetWindowDC(Window());
            HBRUSH brush = CreateSolidBrush(ColorToRGB(clFuchsia));
            RECT all{0, 0, width, w.bottom - w.top};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            ReleaseDC(Window(), dc);

            Image during;
            Toolbar->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
                [&](TObject*, TKivoButton*, TCanvas*, TRect, TRect, TKivoDefaultDrawingKind&) {
                    if (during.Empty())
                        during = Surface();
                }));
            // The region: the top of the window (bar and caption) and the left border.
            HRGN update = CreateRectRgn(w.left, w.top, w.right, w.top + 30);
            HRGN left = CreateRectRgn(w.left, w.top, w.left + 4, w.bottom);
            CombineRgn(update, update, left, RGN_OR);
            DeleteObject(left);
            Form->Perform(WM_NCPAINT, region ? reinterpret_cast<WPARAM>(update) : 1, 0);
            DeleteObject(update);

            ASSERT_FALSE(during.Empty());
            const TRect bar = Toolbar->GetButtonRect(nullptr, true);
            const int spare = width - 4 - 3 * 26 - 20; // caption, right of the buttons
            // While the toolbar starts: the system has painted its frame, not the bar.
            EXPECT_EQ(Rgb(during.At(bar.Left + 2, bar.Top + 2)), marker);
            EXPECT_NE(Rgb(during.At(1, 100)), marker);
            EXPECT_EQ(Rgb(during.At(spare, 12)) == marker, pos != kscpNone)
                << "the caption strip is withheld when the toolbar has the caption";
            // Afterwards the bar is painted; outside the region nothing was.
            const Image after = Surface();
            EXPECT_EQ(after.At(Centre(Button(0)).x - w.left, Centre(Button(0)).y - w.top),
                      Opaque(clRed));
            EXPECT_NE(Rgb(after.At(bar.Left + 2, bar.Bottom - 1)), marker);
            EXPECT_NE(Rgb(after.At(spare, 12)), marker);
            EXPECT_EQ(Rgb(after.At(width - 2, 100)) == marker, region);
            Snap(std::string("classic_ncpaint_") + (pos == kscpNone ? "none" : "after") +
                 (region ? "_region" : "_whole"));
            delete Form;
        }
    }
}

TEST_F(ToolbarPaint, ActivationRepaintsTheBarInTheNewState) {
    UseLook(false, false);
    Attach();
    const TRect cover = Toolbar->GetButtonRect(Button(0), true);
    // In the cover rectangle, below the picture: the bar's own background.
    const POINT p = AtWindow(cover.Left + 5, cover.Bottom - 1);
    auto closer = [](std::uint32_t APixel, TColor A, TColor B) {
        auto distance = [APixel](TColor C) {
            const COLORREF c = ColorToRGB(C);
            return std::abs(int((APixel >> 16) & 0xFF) - GetRValue(c)) +
                   std::abs(int((APixel >> 8) & 0xFF) - GetGValue(c)) +
                   std::abs(int(APixel & 0xFF) - GetBValue(c));
        };
        return distance(A) < distance(B);
    };
    EXPECT_TRUE(closer(SurfaceAt(p), clActiveCaption, clInactiveCaption));
    int paints = 0;
    Toolbar->SetOnDrawButton(TKivoButtonDrawEvent::FromLambda(
        [&](TObject*, TKivoButton* B, TCanvas*, TRect, TRect) { paints += B == Button(0); }));

    // Another form in front: WM_NCACTIVATE and WM_ACTIVATE each repaint the whole bar.
    auto* other = new TForm(Application);
    other->SetBounds(600, 400, 200, 150);
    other->Show();
    EXPECT_EQ(paints, 2);
    Toolbar->Repaint();
    EXPECT_TRUE(closer(SurfaceAt(p), clInactiveCaption, clActiveCaption));
    Snap("classic_inactive");

    // A click into the form brings it back; the bar follows with the active colours.
    paints = 0;
    Click(AtWindow(200, 120));
    EXPECT_EQ(paints, 2);
    EXPECT_TRUE(closer(SurfaceAt(p), clActiveCaption, clInactiveCaption));
    Snap("classic_reactivated");
    delete Form; // the handler holds this test's locals
}

// ---- Caption text -----------------------------------------------------------------------------

// The columns of the caption band that a caption changes, right of the bar.
struct TextSpan {
    int Left = -1, Right = -1;
};

TEST_F(ToolbarPaint, CaptionTextPlacementEllipsisAndTheClassicFrameShift) {
    struct Case {
        const char* Name;
        bool Glass;
        TAlignment Alignment;
        const char16_t* Caption;
    };
    const Case cases[] = {
        {"classic left", false, taLeftJustify, u"Hello"},
        {"classic right", false, taRightJustify, u"Hello"},
        {"classic long", false, taLeftJustify,
         u"A very long caption that cannot possibly fit between the buttons and the caption "
         u"buttons of this small window"},
        {"vista glass left", true, taLeftJustify, u"Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        UseLook(c.Glass, false);
        sim::GetSettings().VersionMinor = c.Glass ? 0 : 1;
        Attach(2, 40, kscpAfterButtons);
        Toolbar->SetCaptionAlignment(c.Alignment);
        const int width = WindowRect().right - WindowRect().left;
        // On Vista a glass caption laid out maximised has no glow: only the text's own pixels.
        auto paint = [&](const char16_t* ACaption) {
            Form->SetCaption(ACaption);
            if (c.Glass)
                Toolbar->PaintCaptionBar(nullptr, true);
            return Surface();
        };
        const Image empty = paint(u"");
        const Image text = paint(c.Caption);
        const TRect bar = Toolbar->GetButtonRect(nullptr, true);
        TextSpan span;
        for (int x = bar.Right; x < width; ++x)
            for (int y = bar.Top; y < bar.Bottom; ++y)
                if (text.At(x, y) != empty.At(x, y)) {
                    if (span.Left < 0)
                        span.Left = x;
                    span.Right = x + 1;
                }
        ASSERT_GE(span.Left, 0);
        // The text rectangle in window coordinates; the classic buffer keeps it SM_CXFRAME
        // further right.
        const int shift = c.Glass ? 0 : 4;
        const int left = bar.Right + 16 + shift;
        const int right = width - 4 - 3 * 26 - 16 + shift;
        EXPECT_GE(span.Left, left);
        EXPECT_LE(span.Right, right);
        if (c.Alignment == taLeftJustify) {
            EXPECT_LE(span.Left, left + 2);
        }
        if (c.Alignment == taRightJustify || std::u16string(c.Caption).size() > 20) {
            EXPECT_GE(span.Right, right - 8) << "ends at the right edge or in an ellipsis";
        }
        Snap(std::string("caption_") + c.Name);
        delete Form;
    }
}

// ---- Leaks ------------------------------------------------------------------------------------

TEST_F(ToolbarPaint, ARaisingDrawHandlerLeavesTheGdiCountWhereItWas) {
    for (const bool glass : {true, false}) {
        SCOPED_TRACE(glass ? "glass" : "classic");
        UseLook(glass, false);
        Attach(3, 40, kscpAfterButtons);
        Toolbar->PaintCaptionBar(nullptr, false);
        const std::size_t objects = sim::LiveGdiObjects();
        Toolbar->SetOnDrawButton(
            TKivoButtonDrawEvent::FromLambda([](TObject*, TKivoButton*, TCanvas*, TRect, TRect) {
                throw std::runtime_error("handler failed");
            }));
        EXPECT_THROW(Toolbar->PaintCaptionBar(nullptr, false), std::runtime_error);
        EXPECT_THROW(Toolbar->PaintCaptionBar(Button(1), false), std::runtime_error);
        EXPECT_EQ(sim::LiveGdiObjects(), objects);
        // Through the system: the application shows the error, nothing leaks.
        MoveTo(Centre(Button(1)));
        EXPECT_EQ(sim::LiveGdiObjects(), objects);
        EXPECT_FALSE(Events.empty());
        Toolbar->SetOnDrawButton({});
        delete Form;
        Events.clear();
    }
}

} // namespace
