// The caption bar as it lands in the window: the picture for each state and size, the drawing
// events, what the glass buffer clears and never covers, how the classic path shares the frame
// with the system, where the caption text stands, and that no paint leaks a GDI object.
#include "toolbar_paint_fixture.h"

#include "KivoUtils.h"
#include "vcl/ImgList.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

using kivo::test::Image;
using kivo::test::Look;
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

// The same drawing in every frame look.
class ToolbarPaintInLooks : public ToolbarPaint, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        ToolbarPaint::SetUp();
        UseLook(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Looks, ToolbarPaintInLooks, ::testing::ValuesIn(kivo::test::kLooks),
                         kivo::test::LookName);

// ---- Which picture ----------------------------------------------------------------------------

struct PictureCase {
    const char* Name;
    std::function<void(ToolbarPaint&, TKivoButton*)> Apply;
    TColor Expected;
};
void PrintTo(const PictureCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

const PictureCase kPictureCases[] = {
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
    // A first button taller than the bar (the flat caption's 30 rows included) chooses the
    // small variants for every button.
    {"Small", [](ToolbarPaint& T, TKivoButton*) { T.Button(0)->SetButtonHeight(34); }, clYellow},
    {"SmallHovered",
     [](ToolbarPaint& T, TKivoButton* B) {
         T.Button(0)->SetButtonHeight(34);
         T.MoveTo(T.Centre(B));
     },
     clAqua},
    {"SmallFallsBackToLarge",
     [](ToolbarPaint& T, TKivoButton* B) {
         T.Button(0)->SetButtonHeight(34);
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

class ToolbarPictures : public ToolbarPaint,
                        public ::testing::WithParamInterface<std::tuple<Look, PictureCase>> {};

TEST_P(ToolbarPictures, ThePictureForEachStateAndSize) {
    const auto& [look, c] = GetParam();
    UseLook(look);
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
        Snap(std::string(look.Name) + "_" + c.Name);
}

INSTANTIATE_TEST_SUITE_P(Looks, ToolbarPictures,
                         ::testing::Combine(::testing::ValuesIn(kivo::test::kLooks),
                                            ::testing::ValuesIn(kPictureCases)),
                         [](const auto& AInfo) {
                             return std::string(std::get<0>(AInfo.param).Name) + "_" +
                                    std::get<1>(AInfo.param).Name;
                         });

// ---- The drawing events -----------------------------------------------------------------------

TEST_P(ToolbarPaintInLooks, DefaultDrawingDecidesWhoDrawsTheImage) {
    const bool glass = GetParam().Composition;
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
    const TRect area = Toolbar->GetButtonRect(b, TKivoButtonArea::Button);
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
    Toolbar->SetOnBeforeDrawButton(
        TKivoButtonBeforeDrawEvent::FromLambda([&](TObject*, TKivoButton* B, TCanvas* C, TRect Btn,
                                                   TRect Bar, TKivoDefaultDrawingKind& D) {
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
    const TRect bar = Toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover);
    const TPoint origin = glass ? TPoint(0, 0) : TPoint(bar.Left, bar.Top);
    EXPECT_EQ(seenBtn, area.Offset(-origin.X, -origin.Y));
    EXPECT_EQ(seenBar,
              Toolbar->GetButtonRect(b, TKivoButtonArea::Cover).Offset(-origin.X, -origin.Y));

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
    Snap(std::string(GetParam().Name) + "_kddkNone");
    delete Form; // the handlers hold this test's locals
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

// ---- Classic: activation ----------------------------------------------------------------------
// (The system painting the frame without the bar, then the bar, is the caption bar's, for both
// components: caption_bar_test.cpp.)

TEST_F(ToolbarPaint, ActivationRepaintsTheBarInTheNewState) {
    UseLook(kivo::test::kClassic);
    Attach();
    const TRect cover = Toolbar->GetButtonRect(Button(0), TKivoButtonArea::Cover);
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

// The columns of the caption band that a caption changes.
struct TextSpan {
    int Left = -1, Right = -1;
};

const char16_t* const kLongCaption =
    u"A very long caption that cannot possibly fit between the buttons and the caption "
    u"buttons of this small window";

// Glass cases run on Vista laid out maximised: a caption without glow, only the text's own
// pixels.
struct CaptionCase {
    const char* Name;
    Look Frame;
    TKivoShowCaptionPos Position;
    TAlignment Alignment;
    const char16_t* Caption;
};
void PrintTo(const CaptionCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

using kivo::test::kClassic;
using kivo::test::kGlass;
using kivo::test::kThemed;

const CaptionCase kCaptionCases[] = {
    {"ClassicAfterLeft", kClassic, kscpAfterButtons, taLeftJustify, u"Hello"},
    {"ClassicAfterRight", kClassic, kscpAfterButtons, taRightJustify, u"Hello"},
    {"ClassicAfterCentre", kClassic, kscpAfterButtons, taCenter, u"Hello"},
    {"ClassicAfterLong", kClassic, kscpAfterButtons, taLeftJustify, kLongCaption},
    {"ClassicBeforeLeft", kClassic, kscpBeforeButtons, taLeftJustify, u"Hello"},
    {"ClassicBeforeLongCentred", kClassic, kscpBeforeButtons, taCenter, kLongCaption},
    {"ThemedAfterLongCentred", kThemed, kscpAfterButtons, taCenter, kLongCaption},
    {"ThemedBeforeCentre", kThemed, kscpBeforeButtons, taCenter, u"Hello"},
    {"VistaGlassAfterLeft", kGlass, kscpAfterButtons, taLeftJustify, u"Hello"},
    {"VistaGlassBeforeCentre", kGlass, kscpBeforeButtons, taCenter, u"Hello"},
    {"VistaGlassAfterLongRight", kGlass, kscpAfterButtons, taRightJustify, kLongCaption},
};

class ToolbarCaption : public ToolbarPaint, public ::testing::WithParamInterface<CaptionCase> {
protected:
    // The window's pixels with ACaption as the form's caption.
    Image Paint(const String& ACaption) {
        Form->SetCaption(ACaption);
        if (GetParam().Frame.Composition)
            Toolbar->PaintCaptionBar(nullptr, true);
        return Surface();
    }
    // How many characters of ACaption AShown shows before an ellipsis, 0 for none: AShown is
    // exactly what that part with an ellipsis of its own shows when it fits in AWidth (three
    // dots as the system draws them, or the single character). A caption only clipped at its
    // rectangle's edge shows no such text.
    std::size_t ShownWithEllipsis(const Image& AShown, const String& ACaption, int AWidth) {
        for (std::size_t kept = ACaption.size(); kept-- > 0;)
            for (const char16_t* ellipsis : {u"...", u"\u2026"}) {
                const String shortened = ACaption.substr(0, kept) + ellipsis;
                if (TextWidth(shortened) <= AWidth && Paint(shortened).Pixels == AShown.Pixels)
                    return kept;
            }
        return 0;
    }
    // AText's width in the caption font, on one line.
    int TextWidth(const String& AText) const {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, Toolbar->CaptionFont()->Handle());
        RECT r{};
        DrawTextW(dc, AText.c_str(), static_cast<int>(AText.size()), &r,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteDC(dc);
        return r.right - r.left;
    }
};

TEST_P(ToolbarCaption, PlacementAlignmentAndEllipsis) {
    const CaptionCase& c = GetParam();
    UseLook(c.Frame);
    sim::GetSettings().VersionMinor = c.Frame.Composition ? 0 : 1;
    const bool before = c.Position == kscpBeforeButtons;
    // Before the buttons, the bar stands further right to leave the text room.
    Attach(2, before ? 200 : 40, c.Position);
    Toolbar->SetCaptionAlignment(c.Alignment);
    const int width = WindowRect().right - WindowRect().left;
    const Image empty = Paint(u"");
    const Image text = Paint(c.Caption);
    Snap(std::string("caption_") + c.Name);

    const TRect bar = Toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover);
    TextSpan span;
    for (int x = 0; x < width; ++x) {
        if (x >= bar.Left && x < bar.Right)
            continue;
        for (int y = bar.Top; y < bar.Bottom; ++y)
            if (text.At(x, y) != empty.At(x, y)) {
                if (span.Left < 0)
                    span.Left = x;
                span.Right = x + 1;
            }
    }
    ASSERT_GE(span.Left, 0);
    // The text rectangle in window coordinates: after the icon or after the bar; the classic
    // buffer keeps it SM_CXFRAME further right.
    const int shift = c.Frame.Composition ? 0 : 4;
    const int left = (before ? 4 + 16 : bar.Right + 16) + shift;
    const int right = (before ? bar.Left - 16 : width - 4 - 3 * 26 - 16) + shift;
    EXPECT_GE(span.Left, left);
    EXPECT_LE(span.Right, right);
    switch (c.Alignment) {
    case taLeftJustify:
        EXPECT_LE(span.Left, left + 2);
        break;
    case taRightJustify:
        EXPECT_GE(span.Right, right - 3);
        break;
    case taCenter:
        EXPECT_NEAR(span.Left + span.Right, left + right, 4) << "centred";
        break;
    }

    // Too long for its rectangle, the caption ends in an ellipsis after as much of it as fits.
    const String caption = c.Caption;
    if (TextWidth(caption) <= right - left)
        return;
    EXPECT_GT(ShownWithEllipsis(text, caption, right - left), 10u) << "no ellipsis";
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolbarCaption, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// On glass the caption glows: 10 pixels wide over a white glow while the form is active, 13
// pixels without the white while it is not.
TEST_F(ToolbarPaint, TheGlassCaptionGlowFollowsActivation) {
    Attach(2, 40, kscpAfterButtons);
    Toolbar->SetCaptionAlignment(taLeftJustify);
    const String caption = u"Glowing caption";
    Form->SetCaption(caption);
    const RECT w = WindowRect();
    const int width = w.right - w.left;
    const TRect bar = Toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover);
    const int strip = width - 4 - 3 * 26;
    // The caption alone on clear glass, as the glow routine draws it.
    auto glowing = [&](TColor AColor, int AGlowSize, bool ADoubleGlow) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(width, w.bottom - w.top);
        for (int y = 0; y < bitmap.Height(); ++y) {
            auto* row = static_cast<std::uint32_t*>(bitmap.ScanLine(y));
            std::fill(row, row + width, 0u);
        }
        bitmap.Canvas()->Font()->Assign(Toolbar->CaptionFont());
        bitmap.Canvas()->Font()->SetColor(AColor);
        DrawGlowText(bitmap.Canvas(), caption,
                     TRect(bar.Right + 16, bar.Top, strip - 16, bar.Bottom),
                     DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER, AColor,
                     AGlowSize, ADoubleGlow);
        return kivo::test::ReadImage(bitmap.Canvas()->Handle());
    };
    // Pixels that differ in the caption band right of the bar, short of the caption buttons.
    auto differences = [&](const Image& A, const Image& B) {
        int n = 0;
        for (int y = 0; y < 4 + 22; ++y)
            for (int x = bar.Right; x < strip; ++x)
                n += A.At(x, y) != B.At(x, y);
        return n;
    };
    const Image active = glowing(clCaptionText, 10, true);
    const Image inactive = glowing(clInactiveCaptionText, 13, false);
    ASSERT_GT(differences(active, inactive), 100) << "the two glows tell apart";

    EXPECT_EQ(differences(Surface(), active), 0);
    Snap("glass_caption_active");
    auto* other = new TForm(Application);
    other->SetBounds(600, 400, 200, 150);
    other->Show();
    EXPECT_EQ(differences(Surface(), inactive), 0);
    Snap("glass_caption_inactive");
}

// (That no paint leaks a GDI object, also when a drawing handler raises, is the caption bar's,
// for both components: caption_bar_test.cpp.)

} // namespace
