// Where the menu button stands in each frame look, when it switches to its small pictures, and
// which picture or image index each state and size draws.
#include "menubutton_fixture.h"

#include "vcl/ImgList.h"

#include <string>

using kivo::test::MenuButtonDesktop;
using kivo::test::SetSolidPicture;
using kivo::test::TProbeMenuButton;

namespace {

// One layout per look; OffsetX 5, OffsetY 0, MaxOffset (10, 2), a 32 × 20 picture. Metrics:
// CxFrame 4, CyFrame 4, CxBorder 1, CyBorder 1, CyCaption 22 (the caption's last row is 25).
struct FrameCase {
    const char* Name;
    bool Composition;
    bool Themes;
    bool Maximize;       // the form really maximised
    bool ForceMaximized; // UpdateButtonRects(True)
    TRect Cover;
    TRect Btn;
    bool Small;
};

class MenuButtonFrames : public MenuButtonDesktop,
                         public ::testing::WithParamInterface<FrameCase> {};

TEST_P(MenuButtonFrames, PlacesTheButton) {
    const FrameCase& c = GetParam();
    UseLook(c.Composition, c.Themes);
    Attach(5);
    Button->SetMaxOffsetX(10);
    Button->SetMaxOffsetY(2);
    if (c.Maximize)
        Form->SetWindowState(wsMaximized);
    Button->UpdateButtonRects(c.ForceMaximized);
    EXPECT_EQ(Button->Cover(), c.Cover);
    EXPECT_EQ(Button->Btn(), c.Btn);
    EXPECT_EQ(Button->SmallSizeDrawing(), c.Small);
    EXPECT_EQ(Button->GetButtonRect(), c.Btn);
    RECT w{};
    GetWindowRect(Form->Handle(), &w);
    EXPECT_EQ(Button->GetButtonScreenRect(), c.Btn.Offset(w.left, w.top));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, MenuButtonFrames,
    ::testing::Values(
        // Restored glass or themed frame: from the top border, one border width further left.
        FrameCase{"Glass", true, true, false, false, {8, 1, 40, 25}, {8, 1, 40, 21}, false},
        FrameCase{"Themed", false, true, false, false, {8, 1, 40, 25}, {8, 1, 40, 21}, false},
        // Maximised: below the frame (one more on a themed frame), MaxOffset added; 20 rows do
        // not fit below the button's top, so the small pictures are used.
        FrameCase{
            "GlassMaximized", true, true, true, false, {19, 4, 51, 25}, {19, 6, 51, 25}, true},
        FrameCase{"GlassForced", true, true, false, true, {19, 4, 51, 25}, {19, 6, 51, 25}, true},
        FrameCase{
            "ThemedMaximized", false, true, true, false, {19, 5, 51, 25}, {19, 7, 51, 25}, true},
        // Classic: never maximised, so neither the placement nor the flag nor MaxOffset count.
        FrameCase{"Classic", false, false, false, false, {9, 4, 41, 25}, {9, 4, 41, 24}, false},
        FrameCase{
            "ClassicMaximized", false, false, true, false, {9, 4, 41, 25}, {9, 4, 41, 24}, false},
        FrameCase{
            "ClassicForced", false, false, false, true, {9, 4, 41, 25}, {9, 4, 41, 24}, false}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

class MenuButtonLayout : public MenuButtonDesktop {};

TEST_F(MenuButtonLayout, OffsetYMovesOnlyTheButtonAndCanForceTheSmallSize) {
    UseLook(false, false);
    Attach(5);
    Button->SetOffsetY(3);
    // Cover unchanged; the button 3 lower, cut at the caption's last row.
    EXPECT_EQ(Button->Cover(), TRect(9, 4, 41, 25));
    EXPECT_EQ(Button->Btn(), TRect(9, 7, 41, 25));
    // 20 > 25 - 7: the large picture no longer fits.
    EXPECT_TRUE(Button->SmallSizeDrawing());
    Button->SetOffsetY(1);
    EXPECT_EQ(Button->Btn(), TRect(9, 5, 41, 25));
    EXPECT_FALSE(Button->SmallSizeDrawing()) << "20 rows fit exactly";
}

TEST_F(MenuButtonLayout, TheSizeComesFromTheSettingThePictureOrTheList) {
    Attach();
    EXPECT_EQ(Button->RealButtonWidth(), 32);
    EXPECT_EQ(Button->RealButtonHeight(), 20);
    // Only the normal large picture counts.
    Button->Picture()->SetGraphic(nullptr);
    EXPECT_EQ(Button->RealButtonWidth(), 0);
    auto* images = new TImageList(Form);
    images->SetWidth(24);
    images->SetHeight(18);
    Button->SetImages(images);
    EXPECT_EQ(Button->RealButtonWidth(), 24);
    EXPECT_EQ(Button->RealButtonHeight(), 18);
    Button->SetButtonWidth(0);
    EXPECT_EQ(Button->RealButtonWidth(), 0) << "0 is a size, not 'take it from the picture'";
    Button->SetButtonHeight(50);
    EXPECT_EQ(Button->RealButtonHeight(), 50);
}

TEST_F(MenuButtonLayout, WithoutAWidthTheRectanglesKeepTheirLastValues) {
    Attach();
    const TRect before = Button->Btn();
    ASSERT_FALSE(before.IsEmpty());
    Button->SetButtonWidth(0);
    EXPECT_EQ(Button->Btn(), before);

    // Until a paint with a width, nothing was laid out; without a window nothing is reported.
    TComponent owner(nullptr);
    TProbeMenuButton loose(&owner);
    EXPECT_EQ(loose.Btn(), TRect());
    EXPECT_EQ(loose.GetButtonScreenRect(), TRect());
    auto* hidden = new TForm(Application);
    TProbeMenuButton unwindowed(hidden);
    unwindowed.SetButtonWidth(10);
    EXPECT_EQ(unwindowed.GetButtonScreenRect(), TRect());
}

// ---- Which picture ----------------------------------------------------------------------------

// Pictures by letter: N normal, H hovered, D down, S small, s small hovered, d small down,
// X disabled, x small disabled. The case names which are set; the state, size and enabled
// flag pick one, or nil ('-').
struct GraphicCase {
    const char* Set;
    std::uint8_t State;
    bool Small;
    bool Enabled;
    char Expected;
};

TEST_F(MenuButtonLayout, ThePictureFallbacks) {
    const GraphicCase cases[] = {
        {"NHDSsdXx", 0, false, true, 'N'},
        {"NHDSsdXx", 1, false, true, 'H'},
        {"NHDSsdXx", 2, false, true, 'D'},
        {"NHDSsdXx", 0, true, true, 'S'},
        {"NHDSsdXx", 1, true, true, 's'},
        {"NHDSsdXx", 2, true, true, 'd'},
        {"NHDSsdXx", 1, false, false, 'X'},
        {"NHDSsdXx", 1, true, false, 'x'},
        // Missing state pictures fall back to the normal one of the size.
        {"N", 1, false, true, 'N'},
        {"N", 2, false, true, 'N'},
        {"N", 0, false, false, 'N'},
        {"NX", 0, false, false, 'X'},
        // Small size: the small state picture, else the large state picture, else small, else
        // large normal.
        {"NHS", 1, true, true, 'H'},
        {"NS", 1, true, true, 'S'},
        {"N", 0, true, true, 'N'},
        {"SX", 0, true, false, 'X'},
        {"S", 0, true, false, 'S'},
        {"", 0, false, true, '-'},
    };
    const std::string letters = "NHDSsdXx";
    const TColor colors[] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia, clGray, clMaroon};
    UseLook(false, false);
    Attach();
    // Laid out also when no picture is set.
    Button->SetButtonWidth(32);
    TPicture* const pictures[] = {
        Button->Picture(),         Button->PictureHovered(),      Button->PictureDown(),
        Button->PictureSmall(),    Button->PictureSmallHovered(), Button->PictureSmallDown(),
        Button->PictureDisabled(), Button->PictureSmallDisabled()};
    for (const GraphicCase& c : cases) {
        SCOPED_TRACE(std::string(c.Set) + " state " + std::to_string(c.State) +
                     (c.Small ? " small" : " large") + (c.Enabled ? "" : " disabled"));
        for (int i = 0; i < 8; ++i) {
            if (std::string(c.Set).find(letters[i]) != std::string::npos)
                SetSolidPicture(pictures[i], 32, 20, colors[i]);
            else
                pictures[i]->SetGraphic(nullptr);
        }
        // The size through the layout: a button taller than the caption goes small.
        Button->SetButtonHeight(c.Small ? 30 : 20);
        Button->UpdateButtonRects(false);
        ASSERT_EQ(Button->SmallSizeDrawing(), c.Small);
        Button->SetStateForTest(c.State);
        TGraphic* graphic = Button->GetButtonGraphic(c.Enabled);
        char found = '-';
        for (int i = 0; i < 8; ++i)
            if (graphic != nullptr && pictures[i]->Graphic() == graphic)
                found = letters[i];
        EXPECT_EQ(found, c.Expected);
        Button->SetStateForTest(0);
    }
}

// Image indexes: large normal, hover, down = 0, 1, 2; small normal, hover, down = 3, 4, 5 in a
// list of ACount images, unless the case replaces one with an invalid index.
struct IndexCase {
    const char* Name;
    std::uint8_t State;
    bool Small;
    int Count;
    int Indexes[6];
    int Expected;
};

TEST_F(MenuButtonLayout, TheImageIndexFallbacks) {
    const IndexCase cases[] = {
        {"normal", 0, false, 6, {0, 1, 2, 3, 4, 5}, 0},
        {"hover", 1, false, 6, {0, 1, 2, 3, 4, 5}, 1},
        {"down", 2, false, 6, {0, 1, 2, 3, 4, 5}, 2},
        {"small", 0, true, 6, {0, 1, 2, 3, 4, 5}, 3},
        {"small hover", 1, true, 6, {0, 1, 2, 3, 4, 5}, 4},
        {"small down", 2, true, 6, {0, 1, 2, 3, 4, 5}, 5},
        {"hover -1", 1, false, 6, {0, -1, 2, 3, 4, 5}, 0},
        {"hover past the count", 1, false, 6, {0, 6, 2, 3, 4, 5}, 0},
        {"small hover invalid: large hover", 1, true, 6, {0, 1, 2, 3, -1, 5}, 1},
        {"small hover, hover invalid: small", 1, true, 6, {0, -1, 2, 3, 9, 5}, 3},
        {"all small invalid: large", 1, true, 6, {0, -1, 2, -1, -1, 5}, 0},
        {"nothing valid: ImageIndex as it is", 0, false, 2, {7, 1, 2, 3, 4, 5}, 7},
    };
    UseLook(false, false);
    Attach();
    Button->Picture()->SetGraphic(nullptr);
    auto* images = new TImageList(Form);
    images->SetWidth(32);
    images->SetHeight(20);
    Button->SetImages(images);
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.Name);
        images->Clear();
        for (int i = 0; i < c.Count; ++i) {
            auto image = kivo::test::SolidBitmap(32, 20, clTeal);
            images->Add(image.get(), nullptr);
        }
        for (int i = 0; i < 6; ++i)
            Button->SetImageIndex(i, c.Indexes[i]);
        Button->SetButtonHeight(c.Small ? 30 : 20);
        Button->UpdateButtonRects(false);
        ASSERT_EQ(Button->SmallSizeDrawing(), c.Small);
        Button->SetStateForTest(c.State);
        EXPECT_EQ(Button->GetButtonImageIndex(), c.Expected);
        Button->SetStateForTest(0);
    }
    Button->SetImages(nullptr);
    EXPECT_EQ(Button->GetButtonImageIndex(), -1);
}

} // namespace

namespace {

TEST_F(MenuButtonLayout, At150PercentTheOffsetsTheSizeAndThePictureScale) {
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    sim::GetSettings().Dpi = 144;
    UseLook(false, false);
    Attach(5);
    // Classic at 144: CxFrame 5, CyFrame 5, CyCaption 33 (last row 37); OffsetX 5 is 8 (7.5
    // rounded up); the 32 × 20 picture, which has no version for 150 %, is drawn at 48 × 30.
    EXPECT_EQ(Button->Cover(), TRect(13, 5, 61, 37));
    EXPECT_EQ(Button->Btn(), TRect(13, 5, 61, 35));
    // A version made for the scale is taken as it is.
    TBitmap made;
    made.SetSize(50, 31);
    Button->Picture()->SetScaledGraphic(150, &made);
    Button->UpdateButtonRects(false);
    EXPECT_EQ(Button->Btn(), TRect(13, 5, 63, 36));
    Button->SetButtonWidth(30);
    Button->SetButtonHeight(20);
    EXPECT_EQ(Button->Cover(), TRect(13, 5, 58, 37));
    EXPECT_EQ(Button->Btn(), TRect(13, 5, 58, 35));
    EXPECT_FALSE(Button->SmallSizeDrawing());
    // 22 rows at 96 are 33 at 144: more than the 32 below row 5.
    Button->SetButtonHeight(22);
    EXPECT_TRUE(Button->SmallSizeDrawing());
}

} // namespace
