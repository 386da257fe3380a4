// The system settings and what user32/kernel32 read from them: metrics, colours, the
// non-client metrics record across versions, the version and the manual clock.
#include "winapi/sim.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every test here changes one shared settings object through sim::GetSettings(). Resetting on both
// sides means a test starts from the defaults whatever ran before it, and leaves none of its
// changes to later tests, even when an ASSERT ends it early.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { sim::ResetSettings(); }
    void TearDown() override { sim::ResetSettings(); }
};

// Stops at the first zero or at LF_FACESIZE, so a name that fills the array without a terminator
// is not read past its end.
std::u16string FaceOf(const LOGFONTW& ALogFont) {
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && ALogFont.lfFaceName[i]; ++i)
        face += ALogFont.lfFaceName[i];
    return face;
}

TEST_F(SettingsTest, DefaultMetricsAreThe96DpiProfile) {
    // The last three rows are indexes that must answer 0: one negative, one inside the usual range
    // and one far above it.
    const struct {
        int Index, Value;
    } cases[] = {
        {SM_CXSCREEN, 1280},
        {SM_CYSCREEN, 800},
        {SM_CXFRAME, 4},
        {SM_CYFRAME, 4},
        {SM_CYCAPTION, 22},
        {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},
        {SM_CXSIZE, 26},
        {SM_CYSIZE, 22},
        {SM_CXSMICON, 16},
        {SM_CYSMICON, 16},
        {SM_CXDLGFRAME, 3},
        {SM_CYDLGFRAME, 3},
        {SM_CXICON, 32},
        {SM_CYICON, 32},
        {SM_CYMENU, 19},
        {SM_CXDOUBLECLK, 4},
        {SM_CYDOUBLECLK, 4},
        {SM_CXDRAG, 4},
        {SM_CYDRAG, 4},
        {-1, 0},
        {2, 0},
        {9999, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.Index), c.Value) << "index " << c.Index;

    // Metrics follow the settings object and come back with a reset.
    sim::GetSettings().Metrics.CyCaption = 30;
    sim::GetSettings().ScreenWidth = 1920;
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 30);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    // The reset must undo both writes, the one in the nested Metrics record and the one to
    // ScreenWidth.
    sim::ResetSettings();
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

TEST_F(SettingsTest, SystemColoursAreWindows7Defaults) {
    // The last two rows are indexes outside the table. Their 0 is also the value of black, so the
    // return value alone cannot tell a refused index from a black entry.
    const struct {
        int Index;
        COLORREF Color;
    } cases[] = {
        {COLOR_ACTIVECAPTION, RGB(153, 180, 209)},
        {COLOR_GRADIENTACTIVECAPTION, RGB(185, 209, 234)},
        {COLOR_INACTIVECAPTION, RGB(191, 205, 219)},
        {COLOR_GRADIENTINACTIVECAPTION, RGB(215, 228, 242)},
        {COLOR_CAPTIONTEXT, RGB(0, 0, 0)},
        {COLOR_INACTIVECAPTIONTEXT, RGB(67, 78, 84)},
        {COLOR_BTNFACE, RGB(240, 240, 240)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_INFOTEXT, RGB(0, 0, 0)},
        {COLOR_INFOBK, RGB(255, 255, 225)},
        {COLOR_HIGHLIGHT, RGB(51, 153, 255)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_GRAYTEXT, RGB(109, 109, 109)},
        {COLOR_MENUBAR, RGB(240, 240, 240)},
        {-1, 0},
        {31, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSysColor(c.Index), c.Color) << "index " << c.Index;
    sim::GetSettings().SysColors[COLOR_BTNFACE] = RGB(1, 2, 3);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
}

// The record is accepted in its short form (500 bytes) everywhere and in its full form (504)
// from version 6.0 on; a refused call leaves every byte of the record as it was.
TEST_F(SettingsTest, NonClientMetricsSizeRuleAcrossVersions) {
    const struct {
        DWORD Major, Minor;
        UINT Size;
        bool Accepted;
    } cases[] = {
        {5, 1, 500, true},  {5, 1, 504, false}, {6, 0, 500, true},  {6, 0, 504, true},
        {6, 1, 500, true},  {6, 1, 504, true},  {10, 0, 504, true}, {6, 1, 496, false},
        {6, 1, 508, false}, {6, 1, 0, false},
    };
    for (const auto& c : cases) {
        // Names the row in any failure message until the iteration ends, so it covers both uiParam
        // passes.
        SCOPED_TRACE(std::to_string(c.Major) + "." + std::to_string(c.Minor) + " size " +
                     std::to_string(c.Size));
        sim::GetSettings().VersionMajor = c.Major;
        sim::GetSettings().VersionMinor = c.Minor;
        // The caller may pass 0 or the record's own size in uiParam; the outcome must be the same
        // for both.
        for (UINT uiParam : {0u, c.Size}) {
            NONCLIENTMETRICSW ncm;
            // The fill makes writes visible: an untouched int still reads 0xCDCDCDCD. cbSize has
            // to be set after it, or the fill would overwrite the size.
            std::memset(&ncm, 0xCD, sizeof ncm);
            ncm.cbSize = c.Size;
            // Taken after cbSize is set, so a refused call can be checked by comparing the whole
            // record.
            NONCLIENTMETRICSW before = ncm;
            EXPECT_EQ(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, uiParam, &ncm, 0),
                      c.Accepted ? TRUE : FALSE);
            if (!c.Accepted) {
                EXPECT_EQ(std::memcmp(&ncm, &before, sizeof ncm), 0);
                // A refused record still holds the fill, so the field checks below would fail on
                // it.
                continue;
            }
            EXPECT_EQ(ncm.cbSize, c.Size);
            EXPECT_EQ(ncm.iCaptionHeight, 22);
            EXPECT_EQ(ncm.iCaptionWidth, 26);
            // A negative lfHeight asks for a character height without internal leading: 12 pixels,
            // which is 9 points at 96 dpi (9 * 96 / 72).
            EXPECT_EQ(ncm.lfCaptionFont.lfHeight, -12);
            EXPECT_FALSE(FaceOf(ncm.lfCaptionFont).empty());
            EXPECT_EQ(FaceOf(ncm.lfMenuFont), FaceOf(ncm.lfCaptionFont));
            // The short record ends before iPaddedBorderWidth: that field is not written.
            if (c.Size == 500) {
                EXPECT_EQ(
                    std::memcmp(&ncm.iPaddedBorderWidth, &before.iPaddedBorderWidth, sizeof(int)),
                    0);
            } else {
                // Zero differs from the fill, so this shows that the field was really written.
                EXPECT_EQ(ncm.iPaddedBorderWidth, 0);
            }
        }
    }
}

TEST_F(SettingsTest, NonClientMetricsRefusesContradictionsAndFollowsTheCaptionFont) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    // Both sizes are valid alone under the default version 6.1; the call fails because uiParam
    // says 500 while cbSize says 504.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &ncm, 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoW(0x1234, sizeof ncm, &ncm, 0));

    sim::GetSettings().CaptionFontFace = u"DejaVu Serif";
    sim::GetSettings().CaptionFontHeight = -15;
    // The record filled here feeds the font creation below, so a failure has to end the test.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_EQ(FaceOf(ncm.lfCaptionFont), u"DejaVu Serif");
    EXPECT_EQ(ncm.lfCaptionFont.lfHeight, -15);

    // The font it describes can be made and measured.
    HFONT font = CreateFontIndirectW(&ncm.lfCaptionFont);
    ASSERT_NE(font, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    // Cell height less internal leading is the character height, so an lfHeight of -15 must
    // measure 15.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 15);
    // The font must be out of the DC before it is deleted, so the original one is selected back
    // first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}

TEST_F(SettingsTest, VersionNeedsTheRecordSize) {
    OSVERSIONINFOW info{};
    // The zeroed record has a size of 0, which is refused just as a null pointer is.
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_FALSE(GetVersionExW(nullptr));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    // The record still holds minor version 1 from the previous call, so reading 0 shows that the
    // settings are consulted again.
    sim::GetSettings().VersionMinor = 0;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMinorVersion, 0u);
}

TEST_F(SettingsTest, TheClockMovesOnlyWhenSet) {
    EXPECT_EQ(GetTickCount(), 0u);
    // A second read gives the same value, so reading does not advance the clock.
    EXPECT_EQ(GetTickCount(), 0u);
    sim::SetTicks(1500);
    EXPECT_EQ(GetTickCount(), 1500u);
    EXPECT_EQ(sim::Ticks(), 1500u);
    // Wraps like the real 32-bit counter; differences stay right as signed values.
    sim::SetTicks(0xFFFFFF00u);
    const DWORD before = GetTickCount();
    // 0xFFFFFF00 + 0x200 wraps to 0x100, and 0x100 - 0xFFFFFF00 in 32-bit unsigned arithmetic is
    // 0x200 again.
    sim::SetTicks(sim::Ticks() + 0x200);
    EXPECT_EQ(static_cast<std::int32_t>(GetTickCount() - before), 0x200);
    // The reset covers the clock as well as the settings, and composition and themes are on by
    // default.
    sim::ResetSettings();
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_TRUE(sim::GetSettings().Composition);
    EXPECT_TRUE(sim::GetSettings().Themes);
}

} // namespace
