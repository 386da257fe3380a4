// The caption bar's layout as a pure function: metrics and options in, rectangles out, with no
// desktop and no form. One frame's metrics, the looks and placements varied per row.
#include "KivoCaptionLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

// A frame of 8-pixel sizing borders and a 22-pixel caption: the last caption row is 29.
TKivoCaptionMetrics Metrics(TKivoFrameLook ALook, bool AMaximized) {
    TKivoCaptionMetrics m;
    m.CxFrame = 8;
    m.CyFrame = 8;
    m.CxBorder = 1;
    m.CyBorder = 1;
    m.CyCaption = 22;
    m.CxSize = 26;
    m.CxSmIcon = 16;
    m.Width = 600;
    m.Height = 400;
    m.Look = ALook;
    m.Maximized = AMaximized;
    return m;
}

// Four buttons: 30 wide, 40 wide and pressed, hidden, 10 wide and taller than the caption.
constexpr std::array<TKivoSlotInput, 4> kButtons{{
    {true, 30, 20, false},
    {true, 40, 20, true},
    {false, 50, 20, false},
    {true, 10, 40, false},
}};

struct LayoutCase {
    const char* Name;
    TKivoFrameLook Look;
    bool Maximized;
    TKivoAutoOffsetBtns AutoOffset;
    std::array<TKivoSlot, 4> Expected;
    bool Small;
};

void PrintTo(const LayoutCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

constexpr TKivoSlot kHidden{};

// Offset (2, 3), MaxOffset (5, 1) throughout.
const LayoutCase kCases[] = {
    // Classic: the bar starts below the frame; the automatic offset is one pixel.
    {"ClassicRestored",
     TKivoFrameLook::Classic,
     false,
     kaoAllExceptFirst,
     {{{{10, 8, 40, 29}, {10, 11, 40, 29}},
       {{40, 8, 80, 29}, {41, 13, 81, 29}},
       kHidden,
       {{80, 8, 90, 29}, {80, 12, 90, 29}}}},
     true},
    // A classic frame is never laid out as maximised: no MaxOffset.
    {"ClassicMaximized",
     TKivoFrameLook::Classic,
     true,
     kaoAllExceptFirst,
     {{{{10, 8, 40, 29}, {10, 11, 40, 29}},
       {{40, 8, 80, 29}, {41, 13, 81, 29}},
       kHidden,
       {{80, 8, 90, 29}, {80, 12, 90, 29}}}},
     true},
    // Restored themed: the bar reaches up to the top border, one border further left; the
    // automatic offset is SM_CYFRAME - 1 rounded down to even.
    {"ThemedRestored",
     TKivoFrameLook::Themed,
     false,
     kaoAllExceptFirst,
     {{{{9, 1, 39, 29}, {9, 4, 39, 24}},
       {{39, 1, 79, 29}, {40, 11, 80, 29}},
       kHidden,
       {{79, 1, 89, 29}, {79, 10, 89, 29}}}},
     false},
    // On glass one pixel less before the rounding: 6 again with this frame.
    {"GlassRestored",
     TKivoFrameLook::Composited,
     false,
     kaoAllExceptFirst,
     {{{{9, 1, 39, 29}, {9, 4, 39, 24}},
       {{39, 1, 79, 29}, {40, 11, 80, 29}},
       kHidden,
       {{79, 1, 89, 29}, {79, 10, 89, 29}}}},
     false},
    // Maximised themed: below the frame plus one, MaxOffset added, an offset of one.
    {"ThemedMaximized",
     TKivoFrameLook::Themed,
     true,
     kaoAllExceptFirst,
     {{{{15, 9, 45, 29}, {15, 13, 45, 29}},
       {{45, 9, 85, 29}, {46, 15, 86, 29}},
       kHidden,
       {{85, 9, 95, 29}, {85, 14, 95, 29}}}},
     true},
    {"GlassMaximized",
     TKivoFrameLook::Composited,
     true,
     kaoAllExceptFirst,
     {{{{15, 8, 45, 29}, {15, 12, 45, 29}},
       {{45, 8, 85, 29}, {46, 14, 86, 29}},
       kHidden,
       {{85, 8, 95, 29}, {85, 13, 95, 29}}}},
     true},
    // Every button offset, the first too.
    {"ThemedAll",
     TKivoFrameLook::Themed,
     false,
     kaoAll,
     {{{{9, 1, 39, 29}, {9, 10, 39, 29}},
       {{39, 1, 79, 29}, {40, 11, 80, 29}},
       kHidden,
       {{79, 1, 89, 29}, {79, 10, 89, 29}}}},
     true},
    // No automatic offset: a pressed button does not move either.
    {"ThemedNone",
     TKivoFrameLook::Themed,
     false,
     kaoNone,
     {{{{9, 1, 39, 29}, {9, 4, 39, 24}},
       {{39, 1, 79, 29}, {39, 4, 79, 24}},
       kHidden,
       {{79, 1, 89, 29}, {79, 4, 89, 29}}}},
     false},
};

class CaptionLayout : public ::testing::TestWithParam<LayoutCase> {};

INSTANTIATE_TEST_SUITE_P(Rows, CaptionLayout, ::testing::ValuesIn(kCases),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_P(CaptionLayout, PlacesTheButtonsEdgeToEdge) {
    const LayoutCase& c = GetParam();
    TKivoBarLayout layout(Metrics(c.Look, c.Maximized),
                          TKivoBarOptions{TPoint(2, 3), TPoint(5, 1), c.AutoOffset});
    std::array<TKivoSlot, 4> slots{};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        slots[i] = layout.Place(i, kButtons[i]);
        EXPECT_EQ(slots[i].Cover, c.Expected[i].Cover);
        EXPECT_EQ(slots[i].Button, c.Expected[i].Button);
    }
    EXPECT_EQ(TKivoBarLayout::SmallSize(slots[0], kButtons[0].Height), c.Small);
}

// A mirrored window's bar is the left-to-right bar mirrored within the window's width, row by
// row and for two widths: it starts beside the icon at the right and grows leftwards; hidden
// buttons stay all zero.
TEST_P(CaptionLayout, MirroredWindowMirrorsEverySlot) {
    const LayoutCase& c = GetParam();
    for (const int width : {600, 251}) {
        SCOPED_TRACE(width);
        TKivoCaptionMetrics m = Metrics(c.Look, c.Maximized);
        m.Width = width;
        m.RightToLeft = true;
        TKivoBarLayout layout(m, TKivoBarOptions{TPoint(2, 3), TPoint(5, 1), c.AutoOffset});
        auto mirrored = [width](const TRect& ARect) {
            return ARect == TRect()
                       ? ARect
                       : TRect(width - ARect.Right, ARect.Top, width - ARect.Left, ARect.Bottom);
        };
        std::array<TKivoSlot, 4> slots{};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            slots[i] = layout.Place(i, kButtons[i]);
            EXPECT_EQ(slots[i].Cover, mirrored(c.Expected[i].Cover));
            EXPECT_EQ(slots[i].Button, mirrored(c.Expected[i].Button));
        }
        EXPECT_EQ(TKivoBarLayout::SmallSize(slots[0], kButtons[0].Height), c.Small);
    }
}

TEST(CaptionMetrics, ForDirectionMirrorsOnlyInAMirroredWindow) {
    TKivoCaptionMetrics m = Metrics(TKivoFrameLook::Classic, false);
    const TRect r(10, 2, 40, 20);
    EXPECT_EQ(m.ForDirection(r), r);
    EXPECT_EQ(m.ForDirection(taLeftJustify), taLeftJustify);
    m.RightToLeft = true;
    EXPECT_EQ(m.ForDirection(r), TRect(560, 2, 590, 20));
    EXPECT_EQ(m.ForDirection(m.ForDirection(r)), r);
    EXPECT_EQ(m.ForDirection(TRect()), TRect());
    EXPECT_EQ(m.ForDirection(taLeftJustify), taRightJustify);
    EXPECT_EQ(m.ForDirection(taRightJustify), taLeftJustify);
    EXPECT_EQ(m.ForDirection(taCenter), taCenter);
    // The strip stays in reading order; in the window it lies right of the caption buttons.
    EXPECT_EQ(m.ForDirection(m.CaptionStrip()), TRect(86, 8, 592, 30));
}

TEST(CaptionMetrics, TheCaptionStripEndsAtTheCaptionButtons) {
    const TKivoCaptionMetrics m = Metrics(TKivoFrameLook::Classic, false);
    EXPECT_EQ(m.CaptionButtonsLeft(), 600 - 8 - 3 * 26);
    EXPECT_EQ(m.CaptionStrip(), TRect(8, 8, 514, 30));
    EXPECT_EQ(m.CoverBottom(), 29);
    EXPECT_FALSE(Metrics(TKivoFrameLook::Classic, true).LaidOutMaximized());
    EXPECT_TRUE(Metrics(TKivoFrameLook::Themed, true).LaidOutMaximized());
}

} // namespace
