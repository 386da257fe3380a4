/*
 * Checks the life of a hint window on a simulated desktop: text is measured with CalcHintRect, the
 * rectangle is offset to its place and handed to ActivateHint, and the result is read back through
 * the window handle, the pixels of the window's surface and the event lines the simulator reports.
 * The fixture resets settings and desktop before a test and collects those lines in Events, so a
 * test can compare the whole log from its own start.
 */
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/HintWindow.h"

#include "image_compare.h"
#include "winapi/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HintWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        sim::SetEventSink([this](const std::string& ALine) { Events.push_back(ALine); });
    }
    void TearDown() override {
        // The sink captures this, so it is taken out before the fixture goes away. Doing it ahead
        // of the reset also keeps events from the reset out of Events.
        sim::SetEventSink({});
        sim::ResetDesktop();
    }
    std::vector<std::string> Events;
};

// The colour a window's own surface holds at (AX, AY), 0x00RRGGBB.
std::uint32_t WindowPixel(HWND AWnd, int AX, int AY) {
    HDC dc = GetWindowDC(AWnd);
    kivo::test::Image image = kivo::test::ReadImage(dc);
    ReleaseDC(AWnd, dc);
    // The fallback has a non-zero top byte, which the mask strips from real pixels, so a surface
    // that could not be read can never match an expected colour.
    return image.Empty() ? 0xDEADBEEF : image.At(AX, AY) & 0xFFFFFF;
}

} // namespace

TEST_F(HintWindowTest, CalcHintRectFitsEveryLineWithPadding) {
    THintWindow hint(Application);
    hint.SetFont(Screen->HintFont());
    TRect one = hint.CalcHintRect(Screen->Width(), u"New file", nullptr);
    TRect longer = hint.CalcHintRect(Screen->Width(), u"New file, and a longer one", nullptr);
    TRect two = hint.CalcHintRect(Screen->Width(), u"New file\r\nsecond line", nullptr);
    EXPECT_EQ(one.TopLeft(), TPoint(0, 0));
    EXPECT_GT(one.Width(), 8);
    EXPECT_GT(longer.Width(), one.Width());
    EXPECT_EQ(longer.Height(), one.Height());
    // With a line height of h, one line gives h + 4 and two give 2h + 4. For h = 13 that is 17 and
    // 30, and 30 - 4 = 2 × (17 - 4).
    EXPECT_EQ(two.Height() - 4, 2 * (one.Height() - 4)); // two lines, the padding once
    EXPECT_EQ(hint.CalcHintRect(40, u"New file, and a longer one", nullptr).Width(), 40);
}

TEST_F(HintWindowTest, ActivateShowsTheTextWhereAskedAndReleaseRemovesTheWindow) {
    THintWindow hint(Application);
    hint.SetColor(clLime);
    hint.SetFont(Screen->HintFont());
    hint.SetTag(1234);
    TRect r = hint.CalcHintRect(Screen->Width(), u"Open file", nullptr).Offset(300, 224);

    hint.ActivateHint(r, u"Open file");
    hint.ActivateHint(r, u"Open file"); // already showing: nothing new
    ASSERT_TRUE(hint.Showing());
    EXPECT_EQ(hint.Caption(), u"Open file");
    EXPECT_EQ(hint.Tag(), 1234);
    EXPECT_EQ(Events, std::vector<std::string>{"hint: 300 224 Open file"});

    sim::PumpMessages(); // paints
    HWND handle = hint.Handle();
    RECT wr{};
    GetWindowRect(handle, &wr);
    EXPECT_EQ(TRect(wr), r);
    EXPECT_EQ(WindowPixel(handle, r.Width() - 3, r.Height() / 2), 0x00FF00u); // Color, not info
    EXPECT_EQ(WindowPixel(handle, 0, 0), ColorToRGB(clWindowFrame) & 0xFFFFFF);
    sim::ComposeScreen();
    sim::WriteScreenPng(kivo::test::OutputPath("vcl/hint_window.png"));

    hint.ActivateHint(r, u"Save file"); // another text is shown anew
    EXPECT_EQ(Events.back(), "hint: 300 224 Save file");
    // The window's text is the hint, though the system's class would answer with none.
    char16_t text[32] = {};
    EXPECT_EQ(GetWindowTextLengthW(handle), 9);
    EXPECT_EQ(GetWindowTextW(handle, text, 32), 9);
    EXPECT_EQ(std::u16string(text), u"Save file");
    EXPECT_EQ(GetWindowTextW(handle, text, 5), 4); // cut to the buffer, terminated
    EXPECT_EQ(std::u16string(text), u"Save");

    hint.ReleaseHandle();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(hint.HandleAllocated());
    hint.ActivateHint(r, u"Again");
    EXPECT_EQ(Events.back(), "hint: 300 224 Again");
    // Open, Save and Again make three; the repeated activation at the start added no line.
    EXPECT_EQ(Events.size(), 3u);
}

TEST_F(HintWindowTest, HintNearTheScreenEdgeIsMovedInside) {
    THintWindow hint(nullptr);
    // From (1250, 790) just 30 × 10 pixels remain on the 1280 × 800 screen, so the hint has to
    // move both left and up. The width check at the end tells moving from clipping.
    TRect r = hint.CalcHintRect(1280, u"Close the demo", nullptr).Offset(1250, 790);
    hint.ActivateHint(r, u"Close the demo");
    RECT wr{};
    GetWindowRect(hint.Handle(), &wr);
    EXPECT_EQ(wr.right, 1280);
    EXPECT_EQ(wr.bottom, 800);
    EXPECT_EQ(wr.right - wr.left, r.Width());
}

TEST_F(HintWindowTest, FreeingTheHintDestroysItsWindow) {
    auto* hint = new THintWindow(Application);
    hint->ActivateHint(Rect(10, 10, 80, 30), u"Help topics");
    HWND handle = hint->Handle();
    // The handle was copied beforehand because the object can't be asked for it after the delete.
    delete hint;
    EXPECT_FALSE(IsWindow(handle));
    // A desktop reset under a live hint leaves it without a window, not with a dead one.
    THintWindow other(nullptr);
    other.ActivateHint(Rect(10, 10, 80, 30), u"Help topics");
    sim::ResetDesktop();
    EXPECT_FALSE(other.HandleAllocated());
}
