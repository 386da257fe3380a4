#include "toolbar_spine_fixture.h"

#include "vcl/Graphics.h"

using kivo::spine_test::SpineDesktop;
using kivo::spine_test::TProbeToolbar;

namespace {

class ToolbarLayout : public SpineDesktop {
protected:
    // The three buttons of the worked example: 40 × 24, 20 × 16 and 22 × 16.
    TProbeToolbar* Example(TForm* AForm) {
        TProbeToolbar* toolbar = NewToolbar(AForm, {{40, 24}, {20, 16}, {22, 16}});
        toolbar->SetVisible(true);
        return toolbar;
    }
    static TKivoButton* B(TKivoToolbar* AToolbar, int AIndex) {
        return AToolbar->Buttons()->Items(AIndex);
    }
    static TRect Cover(TKivoToolbar* AToolbar, int AIndex) {
        return AToolbar->GetButtonRect(B(AToolbar, AIndex), TKivoButtonArea::Cover);
    }
    static TRect Btn(TKivoToolbar* AToolbar, int AIndex) {
        return AToolbar->GetButtonRect(B(AToolbar, AIndex), TKivoButtonArea::Button);
    }
};

TEST_F(ToolbarLayout, WorkedExampleOnGlass) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = Example(form);
    ASSERT_TRUE(toolbar->CompositedDrawing());
    B(toolbar, 2)->SetState(kbsDown);

    EXPECT_FALSE(toolbar->UpdateButtonRects(false));
    EXPECT_EQ(Cover(toolbar, 0), Rect(3, 1, 43, 25));
    EXPECT_EQ(Btn(toolbar, 0), Rect(3, 1, 43, 25));
    EXPECT_EQ(Cover(toolbar, 1), Rect(43, 1, 63, 25));
    EXPECT_EQ(Btn(toolbar, 1), Rect(43, 3, 63, 19));
    EXPECT_EQ(Cover(toolbar, 2), Rect(63, 1, 85, 25));
    EXPECT_EQ(Btn(toolbar, 2), Rect(64, 4, 86, 20));
    EXPECT_FALSE(toolbar->SmallSizeDrawing());
    EXPECT_EQ(toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover), Rect(3, 1, 85, 25));
    EXPECT_EQ(toolbar->GetButtonRect(nullptr, TKivoButtonArea::Button), Rect(3, 1, 86, 25));

    // 25 - 1 is less than 26: the small pictures.
    B(toolbar, 0)->SetButtonHeight(26);
    EXPECT_TRUE(toolbar->UpdateButtonRects(false));
    EXPECT_TRUE(toolbar->SmallSizeDrawing());

    // Screen coordinates: moved by the window's top-left.
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    EXPECT_EQ(toolbar->GetDisplayRect(B(toolbar, 1), TKivoButtonArea::Button),
              Rect(43, 3, 63, 19).Offset(window.left, window.top));
}

// One layout per frame look: the cover top, the horizontal shift, the auto-offset step and
// whether the maximised offsets count.
struct FrameCase {
    const char* Name;
    bool Composition;
    bool Themes;
    bool Maximize;       // the form really maximised
    bool ForceMaximized; // UpdateButtonRects(True)
    int CyFrame;
    TRect Cover1; // second button's cover
    TRect Btn1;   // second button's rectangle
};

class ToolbarFrames : public ToolbarLayout, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ToolbarFrames, PlacesTheSecondButton) {
    const FrameCase& c = GetParam();
    sim::GetSettings().Composition = c.Composition;
    sim::GetSettings().Themes = c.Themes;
    sim::GetSettings().Metrics.CyFrame = c.CyFrame;
    TForm* form = NewForm();
    form->Show();
    if (c.Maximize)
        form->SetWindowState(wsMaximized);
    TProbeToolbar* toolbar = Example(form);
    toolbar->SetMaxOffsetX(10);
    toolbar->SetMaxOffsetY(2);

    toolbar->UpdateButtonRects(c.ForceMaximized);
    EXPECT_EQ(Cover(toolbar, 1), c.Cover1);
    EXPECT_EQ(Btn(toolbar, 1), c.Btn1);
}

// CxF 4, CxB 1, CyB 1, CyC 22; MaxOffset (10, 2) applies only while laid out maximised.
INSTANTIATE_TEST_SUITE_P(
    Looks, ToolbarFrames,
    ::testing::Values(
        FrameCase{"GlassNormal", true, true, false, false, 4, {43, 1, 63, 25}, {43, 3, 63, 19}},
        FrameCase{"GlassForced", true, true, false, true, 4, {54, 4, 74, 25}, {54, 7, 74, 23}},
        FrameCase{"GlassMaximized", true, true, true, false, 4, {54, 4, 74, 25}, {54, 7, 74, 23}},
        // Not composited, themed: one pixel lower when maximised; step CyF - 1, made even.
        FrameCase{"ThemedNormal", false, true, false, false, 4, {43, 1, 63, 25}, {43, 3, 63, 19}},
        FrameCase{"ThemedMaximized", false, true, true, false, 4, {54, 5, 74, 25}, {54, 8, 74, 24}},
        FrameCase{
            "ThemedThickFrame", false, true, false, false, 8, {43, 1, 63, 29}, {43, 7, 63, 23}},
        FrameCase{"GlassThickFrame", true, true, false, false, 8, {43, 1, 63, 29}, {43, 7, 63, 23}},
        // Classic: never maximised, so neither the placement nor the flag nor MaxOffset count.
        FrameCase{"ClassicNormal", false, false, false, false, 4, {44, 4, 64, 25}, {44, 5, 64, 21}},
        FrameCase{
            "ClassicMaximized", false, false, true, false, 4, {44, 4, 64, 25}, {44, 5, 64, 21}},
        FrameCase{"ClassicForced", false, false, false, true, 4, {44, 4, 64, 25}, {44, 5, 64, 21}}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(ToolbarLayout, HiddenFirstAndLastButtons) {
    TProbeToolbar* toolbar = Example(NewForm());
    B(toolbar, 0)->SetVisible(false);
    toolbar->UpdateButtonRects(false);

    EXPECT_EQ(Cover(toolbar, 0), TRect());
    EXPECT_EQ(Btn(toolbar, 0), TRect());
    // The first visible button takes the hidden one's place and still gets the offset.
    EXPECT_EQ(Cover(toolbar, 1), Rect(3, 1, 23, 25));
    EXPECT_EQ(Btn(toolbar, 1), Rect(3, 3, 23, 19));
    // The bar runs from the hidden button's zero rectangle: empty.
    const TRect bar = toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover);
    EXPECT_EQ(bar, Rect(0, 0, 45, 0));
    EXPECT_TRUE(bar.IsEmpty());
    EXPECT_EQ(toolbar->GetDisplayRect(nullptr, TKivoButtonArea::Cover), bar);
    // 0 - 0 < 24: a hidden first button with a height always chooses the small pictures.
    EXPECT_TRUE(toolbar->SmallSizeDrawing());
    EXPECT_EQ(toolbar->GetButtonAtXY(5, 2), nullptr);
    EXPECT_EQ(toolbar->GetButtonAtXY(5, 10), B(toolbar, 1));
    EXPECT_EQ(toolbar->FirstButton(), B(toolbar, 0));

    B(toolbar, 0)->SetVisible(true);
    B(toolbar, 2)->SetVisible(false);
    toolbar->UpdateButtonRects(false);
    EXPECT_EQ(toolbar->GetButtonRect(nullptr, TKivoButtonArea::Cover).Right, 0);
    EXPECT_EQ(toolbar->GetButtonRect(nullptr, TKivoButtonArea::Button).Right, 0);
    EXPECT_EQ(toolbar->LastButton(), B(toolbar, 2));
    EXPECT_EQ(toolbar->GetButtonAtXY(65, 10), nullptr);
}

TEST_F(ToolbarLayout, PressedFirstButtonMovesOnlyWhenItGetsTheOffset) {
    struct Case {
        TKivoAutoOffsetBtns Auto;
        TRect Btn0;
    };
    for (const Case& c :
         {Case{kaoAll, Rect(4, 4, 44, 25)}, Case{kaoAllExceptFirst, Rect(3, 1, 43, 25)},
          Case{kaoNone, Rect(3, 1, 43, 25)}}) {
        SCOPED_TRACE(static_cast<int>(c.Auto));
        TForm* form = NewForm();
        TProbeToolbar* toolbar = Example(form);
        toolbar->SetAutoOffsetBtns(c.Auto);
        B(toolbar, 0)->SetState(kbsDown);
        toolbar->UpdateButtonRects(false);
        EXPECT_EQ(Btn(toolbar, 0), c.Btn0);
        EXPECT_EQ(Cover(toolbar, 0), Rect(3, 1, 43, 25));
        delete form;
    }
}

TEST_F(ToolbarLayout, OffsetsMoveTheRowAndThePictureAreas) {
    TProbeToolbar* toolbar = Example(NewForm());
    toolbar->SetOffsetX(5);
    toolbar->SetOffsetY(1);
    toolbar->UpdateButtonRects(false);
    EXPECT_EQ(Cover(toolbar, 0), Rect(8, 1, 48, 25));
    EXPECT_EQ(Btn(toolbar, 0), Rect(8, 2, 48, 25));
    EXPECT_EQ(Btn(toolbar, 1), Rect(48, 4, 68, 20));

    // Pushed below the caption: the rectangle is empty, cannot be hit and stays unmoved.
    toolbar->SetOffsetY(30);
    toolbar->UpdateButtonRects(false);
    const TRect rect = Btn(toolbar, 1);
    EXPECT_EQ(rect, Rect(48, 33, 68, 25));
    EXPECT_TRUE(rect.IsEmpty());
    EXPECT_EQ(toolbar->GetDisplayRect(B(toolbar, 1), TKivoButtonArea::Button), rect);
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(toolbar->GetButtonAtXY(50, y), nullptr) << y;
}

TEST_F(ToolbarLayout, HitTestingUsesTheButtonRectangleAndTheLowerIndexWins) {
    TProbeToolbar* toolbar = Example(NewForm());
    B(toolbar, 1)->SetState(kbsDown); // (44, 4, 64, 20) now overlaps button 2 at x = 63
    toolbar->UpdateButtonRects(false);
    ASSERT_EQ(Btn(toolbar, 1), Rect(44, 4, 64, 20));
    ASSERT_EQ(Btn(toolbar, 2), Rect(63, 3, 85, 19));

    EXPECT_EQ(toolbar->GetButtonAtXY(63, 10), B(toolbar, 1));
    EXPECT_EQ(toolbar->GetButtonAtXY(Point(63, 3)), B(toolbar, 2));
    EXPECT_EQ(toolbar->GetButtonAtXY(64, 10), B(toolbar, 2));
    // Inside the slot but above or below the picture area: no button.
    EXPECT_EQ(toolbar->GetButtonAtXY(50, 2), nullptr);
    EXPECT_EQ(toolbar->GetButtonAtXY(50, 22), nullptr);
    // Half-open: the right and bottom edges are outside.
    EXPECT_EQ(toolbar->GetButtonAtXY(85, 10), nullptr);
    EXPECT_EQ(toolbar->GetButtonAtXY(70, 19), nullptr);
    EXPECT_EQ(toolbar->GetButtonAtXY(3, 1), B(toolbar, 0));
}

TEST_F(ToolbarLayout, SizesComeFromButtonPictureToolbarAndImages) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = NewToolbar(form, {{-1, -1}, {-1, -1}, {0, 0}});
    toolbar->SetVisible(true);
    // No ButtonWidth and no Images: the toolbar's size is 0 and such buttons take no room.
    EXPECT_EQ(toolbar->RealButtonWidth(), 0);
    toolbar->UpdateButtonRects(false);
    EXPECT_EQ(Cover(toolbar, 0), Rect(3, 1, 3, 25));
    EXPECT_EQ(Cover(toolbar, 1), Rect(3, 1, 3, 25));

    auto* images = new TImageList(form);
    images->SetWidth(32);
    images->SetHeight(20);
    toolbar->SetImages(images);
    EXPECT_EQ(toolbar->RealButtonWidth(), 32);
    EXPECT_EQ(toolbar->RealButtonHeight(), 20);
    TBitmap picture(18, 14);
    B(toolbar, 1)->Picture()->Assign(&picture);
    toolbar->SetButtonWidth(50);
    toolbar->UpdateButtonRects(false);
    EXPECT_EQ(Cover(toolbar, 0), Rect(3, 1, 53, 25));  // the toolbar's ButtonWidth
    EXPECT_EQ(Btn(toolbar, 0), Rect(3, 1, 53, 21));    // Images' height
    EXPECT_EQ(Cover(toolbar, 1), Rect(53, 1, 71, 25)); // its picture beats ButtonWidth
    EXPECT_EQ(Btn(toolbar, 1), Rect(53, 3, 71, 17));
    EXPECT_EQ(Cover(toolbar, 2), Rect(71, 1, 71, 25)); // ButtonWidth 0 is a real 0
}

TEST_F(ToolbarLayout, DetachedOrEmptyLayoutChangesNothing) {
    TForm* form = NewForm();
    TProbeToolbar* toolbar = Example(form);
    B(toolbar, 0)->SetButtonHeight(30);
    ASSERT_TRUE(toolbar->UpdateButtonRects(false));
    const TRect kept = Btn(toolbar, 1);

    toolbar->SetVisible(false);
    EXPECT_FALSE(toolbar->UpdateButtonRects(false));
    EXPECT_FALSE(toolbar->SmallSizeDrawing());
    // The queries answer nothing while detached; the stored rectangles are kept.
    EXPECT_EQ(Btn(toolbar, 1), TRect());
    EXPECT_EQ(toolbar->GetDisplayRect(nullptr, TKivoButtonArea::Cover), TRect());
    toolbar->SetVisible(true);
    EXPECT_EQ(Btn(toolbar, 1), kept);
}

} // namespace

// ---- Other DPIs -----------------------------------------------------------------------------

namespace {

class ToolbarLayoutAtDpi : public ToolbarLayout {
protected:
    void SetUp() override {
        ToolbarLayout::SetUp();
        sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    }
};

TEST_F(ToolbarLayoutAtDpi, WorkedExampleOnGlassAt150Percent) {
    sim::GetSettings().Dpi = 144;
    TForm* form = NewForm();
    TProbeToolbar* toolbar = Example(form);
    B(toolbar, 2)->SetState(kbsDown);
    // CxFrame 5, CyFrame 5, CxBorder 1, CyBorder 1, CyCaption 33: the caption's last row is
    // 37. The sizes given (40 × 24, 20 × 16, 22 × 16) are at 96 DPI: 60 × 36, 30 × 24, 33 × 24.
    // The automatic step is CyFrame - 2 made even: 2.
    EXPECT_FALSE(toolbar->UpdateButtonRects(false));
    EXPECT_EQ(Cover(toolbar, 0), Rect(4, 1, 64, 37));
    EXPECT_EQ(Btn(toolbar, 0), Rect(4, 1, 64, 37)) << "36 rows fill the caption as 24 do at 96";
    EXPECT_EQ(Cover(toolbar, 1), Rect(64, 1, 94, 37));
    EXPECT_EQ(Btn(toolbar, 1), Rect(64, 3, 94, 27));
    EXPECT_EQ(Cover(toolbar, 2), Rect(94, 1, 127, 37));
    EXPECT_EQ(Btn(toolbar, 2), Rect(95, 4, 128, 28));
    EXPECT_FALSE(toolbar->SmallSizeDrawing());
    // The offsets are at 96 DPI too.
    toolbar->SetOffsetX(10);
    toolbar->UpdateButtonRects(false);
    EXPECT_EQ(Cover(toolbar, 0), Rect(19, 1, 79, 37));
    // The caption font is the system's at the window's DPI.
    EXPECT_EQ(toolbar->CaptionFont()->Height(), -18);
}

TEST_F(ToolbarLayoutAtDpi, MovedOntoAMonitorOfAnotherDpiTheBarFollows) {
    sim::GetSettings().Second = {1280, 800, 192};
    TForm* form = NewForm();
    form->SetLeft(100);
    form->SetTop(100);
    form->Show();
    TProbeToolbar* toolbar = Example(form);
    sim::PumpMessages();
    ASSERT_EQ(Cover(toolbar, 0), Rect(3, 1, 43, 25));
    const int clientWidth = form->ClientWidth();

    toolbar->ResetCounts();
    form->SetLeft(1400);
    sim::PumpMessages();
    EXPECT_EQ(GetDpiForWindow(form->Handle()), 192u);
    // The form took the suggested size: its client area doubled.
    EXPECT_EQ(form->ClientWidth(), 2 * clientWidth);
    EXPECT_GE(toolbar->Refreshed, 1) << "the bar is painted again at the new DPI";
    // CxFrame 5, CyFrame 5, CyCaption 43 (last row 47); 80 × 48 does not fit below row 1, so
    // the first button goes small, as the layout's rule says.
    EXPECT_EQ(Cover(toolbar, 0), Rect(4, 1, 84, 47));
    EXPECT_EQ(Cover(toolbar, 1), Rect(84, 1, 124, 47));
    EXPECT_TRUE(toolbar->SmallSizeDrawing());
    EXPECT_EQ(toolbar->CaptionFont()->Height(), -24);

    // And back.
    form->SetLeft(100);
    sim::PumpMessages();
    EXPECT_EQ(GetDpiForWindow(form->Handle()), 96u);
    EXPECT_EQ(form->ClientWidth(), clientWidth);
    EXPECT_EQ(Cover(toolbar, 0), Rect(3, 1, 43, 25));
    EXPECT_EQ(toolbar->CaptionFont()->Height(), -12);
}

} // namespace
