// The DPI helpers, on the stand-in and on the real system alike: at the system DPI they answer
// what the plain calls answer, at another DPI what the system's own per-DPI functions answer.
#include "winutil/Dpi.h"

#include <gtest/gtest.h>

namespace {

// Scaling is value * dpi / 96: 26 at 120 DPI gives 32.5 and becomes 33. The negative case, -12 at
// 168, is exactly -21, so it checks the sign but not how a negative half rounds.
TEST(Dpi, ScalesAsTheSystemRoundsItsMetrics) {
    EXPECT_EQ(winutil::ScaleForDpi(26, 96), 26);
    EXPECT_EQ(winutil::ScaleForDpi(26, 120), 33); // 32.5, half up
    EXPECT_EQ(winutil::ScaleForDpi(10, 144), 15);
    EXPECT_EQ(winutil::ScaleForDpi(-12, 168), -21);
    EXPECT_EQ(winutil::ScaleForDpi(24, 192), 48);
}

TEST(Dpi, AtTheSystemDpiTheHelpersAnswerWhatThePlainCallsDo) {
    const UINT system = winutil::SystemDpi();
    ASSERT_GE(system, 96u);
    // A null window has no DPI of its own, so the helper must fall back to the system's.
    EXPECT_EQ(winutil::DpiForWindow(nullptr), system);
    for (int index : {SM_CYCAPTION, SM_CXSIZE, SM_CXFRAME, SM_CXSMICON})
        EXPECT_EQ(winutil::MetricForDpi(index, system), GetSystemMetrics(index)) << index;
    NONCLIENTMETRICSW plain{}, helper{};
    // The system reads cbSize to learn which layout the caller has, so it must be set before
    // either call.
    plain.cbSize = helper.cbSize = sizeof(NONCLIENTMETRICSW);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &plain, 0));
    ASSERT_TRUE(winutil::NonClientMetricsForDpi(helper, system));
    EXPECT_EQ(helper.lfCaptionFont.lfHeight, plain.lfCaptionFont.lfHeight);
    EXPECT_EQ(helper.iCaptionWidth, plain.iCaptionWidth);
}

TEST(Dpi, AtTwiceTheDpiTheCaptionButtonsAndTheFontGrow) {
    const UINT system = winutil::SystemDpi();
    const UINT twice = 2 * system;
    EXPECT_EQ(winutil::MetricForDpi(SM_CXSIZE, twice), 2 * GetSystemMetrics(SM_CXSIZE));
    EXPECT_EQ(winutil::MetricForDpi(SM_CXSMICON, twice), 2 * GetSystemMetrics(SM_CXSMICON));
    // Only a lower bound, since the caption height need not double exactly: for a height of 23,
    // integer arithmetic makes the bound 34.
    EXPECT_GT(winutil::MetricForDpi(SM_CYCAPTION, twice), GetSystemMetrics(SM_CYCAPTION) * 3 / 2);
    NONCLIENTMETRICSW at1{}, at2{};
    at1.cbSize = at2.cbSize = sizeof(NONCLIENTMETRICSW);
    ASSERT_TRUE(winutil::NonClientMetricsForDpi(at1, system));
    ASSERT_TRUE(winutil::NonClientMetricsForDpi(at2, twice));
    EXPECT_EQ(at2.iCaptionWidth, winutil::MetricForDpi(SM_CXSIZE, twice));
    // Font heights may be negative; comparing exact doubles holds for either sign.
    EXPECT_EQ(at2.lfCaptionFont.lfHeight, 2 * at1.lfCaptionFont.lfHeight);
}

} // namespace
