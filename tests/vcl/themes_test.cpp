#include "vcl/Themes.h"

#include "image_compare.h"
#include "winapi/sim.h"
#include "winutil/Dib32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 32-bit memory bitmap filled white, and its pixels afterwards.
class Surface {
public:
    Surface(int AWidth, int AHeight) : FDib(AWidth, AHeight) {
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        RECT all{0, 0, AWidth, AHeight};
        FillRect(FDib.DC(), &all, white);
        DeleteObject(white);
    }
    HDC DC() const { return FDib.DC(); }
    sim::Pixels Read() const {
        sim::Pixels p;
        sim::ReadDCPixels(FDib.DC(), p);
        return p;
    }
    // Pixels of the rectangle that are no longer white.
    int Changed(const TRect& R) const {
        sim::Pixels p = Read();
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += (p.Bgra[y * p.Width + x] & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }

private:
    winutil::Dib32DC FDib;
};

class ThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        StyleServices()->UpdateThemes();
        ThemeServices()->UpdateThemes();
    }
    void TearDown() override { sim::ResetSettings(); }
};

} // namespace

TEST_F(ThemesTest, ActiveStyleDrawsTheCaptionElementsInsideTheRectangleOnly) {
    TCustomStyleServices* style = TStyleManager::ActiveStyle();
    ASSERT_TRUE(style->Enabled());
    const TRect band(10, 5, 110, 27);
    const TRect outside[] = {{0, 0, 120, 5}, {0, 27, 120, 40}, {0, 5, 10, 27}, {110, 5, 120, 27}};

    sim::Pixels looks[4];
    TThemedWindow parts[] = {twCaptionActive, twCaptionInactive, twMaxCaptionActive,
                             twMaxCaptionInactive};
    for (int i = 0; i < 4; ++i) {
        Surface s(120, 40);
        EXPECT_TRUE(style->DrawElement(s.DC(), style->GetElementDetails(parts[i]), band));
        EXPECT_GT(s.Changed(band), band.Width() * band.Height() / 2) << i;
        for (const TRect& r : outside)
            EXPECT_EQ(s.Changed(r), 0) << i;
        looks[i] = s.Read();
        sim::WriteDCPng(s.DC(),
                        kivo::test::OutputPath("vcl/theme_caption_" + std::to_string(i) + ".png"),
                        true);
    }
    EXPECT_NE(looks[0].Bgra, looks[1].Bgra); // active and inactive differ
    EXPECT_EQ(style->GetElementDetails(twMaxCaptionInactive),
              (TThemedElementDetails{teWindow, WP_MAXCAPTION, MXCS_INACTIVE}));
    EXPECT_EQ(style->GetElementDetails(twCloseButtonPushed),
              (TThemedElementDetails{teWindow, WP_CLOSEBUTTON, CBS_PUSHED}));
    EXPECT_NE(style->Theme(teWindow), nullptr);
}

TEST_F(ThemesTest, ClipRectangleLimitsTheDrawing) {
    Surface s(120, 40);
    const TRect band(0, 0, 120, 22);
    const TRect clip(0, 0, 60, 22);
    EXPECT_TRUE(StyleServices()->DrawElement(
        s.DC(), StyleServices()->GetElementDetails(twCaptionActive), band, &clip));
    EXPECT_GT(s.Changed(clip), 0);
    EXPECT_EQ(s.Changed(TRect(60, 0, 120, 22)), 0);
}

TEST_F(ThemesTest, ThemeServicesDrawTheSameElements) {
    Surface a(80, 30), b(80, 30);
    const TRect r(0, 0, 80, 22);
    ASSERT_TRUE(StyleServices()->DrawElement(
        a.DC(), StyleServices()->GetElementDetails(twCaptionInactive), r));
    ASSERT_TRUE(ThemeServices()->DrawElement(
        b.DC(), ThemeServices()->GetElementDetails(twCaptionInactive), r));
    EXPECT_EQ(a.Read().Bgra, b.Read().Bgra);
    EXPECT_TRUE(ThemeServices()->ThemesEnabled());
}

TEST_F(ThemesTest, ClassicSystemReportsStylesOffAndDrawsNothing) {
    sim::GetSettings().Themes = false;
    sim::GetSettings().Composition = false;
    StyleServices()->UpdateThemes();
    EXPECT_FALSE(StyleServices()->Enabled());
    EXPECT_FALSE(ThemeServices()->ThemesEnabled());
    Surface s(80, 30);
    const TRect r(0, 0, 80, 22);
    EXPECT_FALSE(StyleServices()->DrawElement(
        s.DC(), StyleServices()->GetElementDetails(twCaptionActive), r));
    EXPECT_EQ(s.Changed(r), 0);
    // An element the style does not have draws nothing either.
    sim::GetSettings().Themes = true;
    StyleServices()->UpdateThemes();
    EXPECT_FALSE(
        StyleServices()->DrawElement(s.DC(), StyleServices()->GetElementDetails(twWindowRoot), r));
}

TEST_F(ThemesTest, CompositionNeedsVersionSixAndTheFlag) {
    struct Case {
        DWORD Major, Minor;
        bool Composition;
        bool Expected;
    } cases[] = {
        {5, 1, true, false},  {6, 0, true, true},  {6, 1, true, true},
        {6, 1, false, false}, {10, 0, true, true},
    };
    for (const Case& c : cases) {
        sim::GetSettings().VersionMajor = c.Major;
        sim::GetSettings().VersionMinor = c.Minor;
        sim::GetSettings().Composition = c.Composition;
        EXPECT_EQ(DwmCompositionEnabled(), c.Expected) << c.Major << "." << c.Minor;
    }
}
