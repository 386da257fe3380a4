// barshow: its form resource read into the form, its drawing and click handlers, and what only
// this program does when it runs (what every program does is in ../program_test.cpp).

#include "Main.h"
#include "demo_program.h"
#include "forms_fixture.h"
#include "image_compare.h"

#include "vcl/Graphics.h"
#include "vcl/PngImage.h"
#include "winapi/desktop.h"
#include "winutil/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// ---- The form resource ------------------------------------------------------------------------

const std::vector<std::u16string> kInfoLines = {
    u"With TKivoToolbar component you can change the caption-bar of your form to an interactive "
    u"toolbar. This toolbar can contain application button, quick access buttons, labels and "
    u"other custom drawn informations.",
    u"",
    u"In comparison with other similar solutions (like ribbon toolbar or the technique of "
    u"extending the client area of the window), this component paints directly to the "
    u"non-client area of the target window, so it works fast and in an efficient way.",
    u"",
    u"Usage:",
    u"1) Place TKivoToolbar on the form",
    u"2) Add buttons to the toolbar (via Buttons collection)",
    u"3) Fill out at least the Picture property of an individual buttons ",
    u"4\\ Assign an OnClick event of the toolbar",
    u"3) Compile and run your application",
    u"",
    u"",
    u"Notes:",
    u"- Image lists with ImageIndex properties can be used instead of pictures, but they are not "
    u"recommended",
    u"   with development environments older than the 2009 release (problems with drawing alpha "
    u"channels)",
    u"",
    u"- It is a good practice to use also the \"small variants\" of Picture or ImageIndex "
    u"properties,",
    u"   to cover both large and small sizes of windows titlebars",
    u"",
    u"- Read the help to see all the possibilities of this component",
};

// Creates the main form from its resource without showing it; the tests below read its properties
// or call its handlers directly. The tests named BarshowProgram do not use it, as they run the
// program itself.
class BarshowForm : public FormsDesktop {
protected:
    void SetUp() override {
        FormsDesktop::SetUp();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - Toolbar Demo");
        Application->CreateForm(frmMain);
        // Fatal, so that no test body runs with a null form.
        ASSERT_NE(frmMain, nullptr);
    }

    // Positions follow the stored collection: 0 is the application button, 1 and 5 are separators,
    // 2 to 4 are New, Open and Save, and 6 is Help.
    TKivoButton* Button(int AIndex) const { return frmMain->kivoToolbar->Buttons()->Items(AIndex); }
};

// Pins the values stored in the form resource, so an edit to the resource has to be repeated here.
TEST_F(BarshowForm, ResourceBuildsTheFormWithEveryStoredProperty) {
    TfrmMain* f = frmMain;
    EXPECT_EQ(f->Caption(), u"Kivo Components - Toolbar Demo");
    EXPECT_EQ(f->ClientWidth(), 643);
    EXPECT_EQ(f->ClientHeight(), 426);
    EXPECT_EQ(f->Color(), clBtnFace);
    EXPECT_EQ(f->Font()->Name(), u"Tahoma");
    EXPECT_EQ(f->Font()->Height(), -11);
    EXPECT_EQ(f->Font()->Color(), clWindowText);
    EXPECT_EQ(f->Font()->Style(), TFontStyles{});
    EXPECT_EQ(f->Position(), poScreenCenter);
    EXPECT_EQ(f->PixelsPerInch(), 96);
    EXPECT_EQ(f->TextHeight(), 13);
    EXPECT_FALSE(f->OldCreateOrder());

    // Created in this order, each bound to its field.
    const std::vector<std::pair<std::u16string, TComponent*>> order = {
        {u"lbInfo", f->lbInfo},           {u"imgBtnHover", f->imgBtnHover},
        {u"pumMainMenu", f->pumMainMenu}, {u"miNew", f->miNew},
        {u"miOpen", f->miOpen},           {u"miSave", f->miSave},
        {u"miSaveAs", f->miSaveAs},       {u"miN1", f->miN1},
        {u"miExit", f->miExit},           {u"kivoToolbar", f->kivoToolbar}};
    // Must hold before the loop indexes the components, and it also catches a component missing
    // from the table.
    ASSERT_EQ(f->ComponentCount(), static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(f->Components(static_cast<int>(i))->Name(), order[i].first);
        // The name comes from the resource; the pointer shows that the form's field was bound to
        // this very component.
        EXPECT_EQ(f->Components(static_cast<int>(i)), order[i].second);
    }

    EXPECT_EQ(f->lbInfo->BoundsRect(), Bounds(20, 20, 601, 321));
    EXPECT_FALSE(f->lbInfo->AutoSize());
    EXPECT_TRUE(f->lbInfo->WordWrap());
    // Joins the lines with CR LF between them and none at either end, so an empty entry becomes a
    // blank line.
    std::u16string info;
    for (std::size_t i = 0; i < kInfoLines.size(); ++i)
        info += (i ? u"\r\n" : u"") + kInfoLines[i];
    EXPECT_EQ(f->lbInfo->Caption(), info);

    EXPECT_EQ(f->imgBtnHover->BoundsRect(), Bounds(240, 352, 22, 22));
    EXPECT_FALSE(f->imgBtnHover->Visible());
    ExpectSoftRgbaPng(f->imgBtnHover->Picture(), 22, 22, "hover highlight");
}

// The items are passed in menu order. Their handlers are checked separately because here they are
// set on the items themselves, with no actions behind them.
TEST_F(BarshowForm, MenuItemsAreTheApplicationMenu) {
    TfrmMain* f = frmMain;
    ExpectTheApplicationMenu(f->pumMainMenu,
                             {f->miNew, f->miOpen, f->miSave, f->miSaveAs, f->miN1, f->miExit});
    // Only Exit does something.
    for (TMenuItem* item : {f->miNew, f->miOpen, f->miSave, f->miSaveAs, f->miN1, f->miExit})
        EXPECT_EQ(item->OnClick().Assigned(), item == f->miExit)
            << winutil::ToUtf8(item->Caption());
}

// Here a command's look comes from its own picture, and neither a list nor an action is involved.
// No button has a click handler either, which leaves clicks to the toolbar's OnClick.
TEST_F(BarshowForm, ToolbarButtonsAsDesigned) {
    struct Row {
        std::u16string Caption, Hint;
        int ButtonWidth, OffsetX, OffsetY;
        std::pair<int, int> PictureSize; // 0 × 0: none
        bool DropDown;
    };
    const std::vector<Row> rows = {{u"Demo app", u"", -1, 0, 0, {116, 21}, true},
                                   {u"-", u"", 20, 0, 0, {0, 0}, false},
                                   {u"New", u"New file", 22, 3, 0, {16, 16}, false},
                                   {u"Open", u"Open file", 22, 3, 1, {16, 16}, false},
                                   {u"Save", u"Save file", 22, 3, 0, {16, 16}, false},
                                   {u"-", u"", 12, 0, 0, {0, 0}, false},
                                   {u"Help", u"Help", 22, 3, 0, {16, 16}, false}};
    TKivoToolbar* bar = frmMain->kivoToolbar;
    ASSERT_EQ(bar->Buttons()->Count(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        TKivoButton* b = Button(static_cast<int>(i));
        SCOPED_TRACE("button " + std::to_string(i));
        EXPECT_EQ(b->Caption(), row.Caption);
        EXPECT_EQ(b->Hint(), row.Hint);
        EXPECT_EQ(b->ButtonWidth(), row.ButtonWidth);
        EXPECT_EQ(b->OffsetX(), row.OffsetX);
        EXPECT_EQ(b->OffsetY(), row.OffsetY);
        EXPECT_EQ(b->Tag(), 0);
        EXPECT_TRUE(b->Enabled());
        EXPECT_TRUE(b->Visible());
        EXPECT_EQ(b->ImageIndex(), -1);
        EXPECT_EQ(b->Action(), nullptr);
        EXPECT_FALSE(b->OnClick().Assigned());
        EXPECT_EQ(b->HoverCursor(), crDefault);
        // Compares width and height together; for the separators the expected 0 × 0 means that no
        // picture is stored.
        EXPECT_EQ(SizeOf(b->Picture()), row.PictureSize);
        EXPECT_EQ(b->HasImage(), row.PictureSize.first > 0);
        EXPECT_EQ(b->DropDownMenu(), row.DropDown ? frmMain->pumMainMenu : nullptr);
        // The application button has every large and small look, no disabled one; the
        // commands have their picture only.
        for (int p = 1; p < 8; ++p) {
            // Slots 1 to 5 must be filled for the application button, while 6 and 7 stay empty.
            // The loop leaves out slot 0, as the button's Picture is checked by itself.
            const bool expected = i == 0 && p <= 5;
            EXPECT_EQ(SizeOf(b->GetPicture(p)).first > 0, expected) << "picture " << p;
            if (expected)
                ExpectSoftRgbaPng(b->GetPicture(p), 116, 21, "picture " + std::to_string(p));
        }
        if (row.PictureSize.first > 0)
            ExpectSoftRgbaPng(b->Picture(), row.PictureSize.first, row.PictureSize.second,
                              "picture of " + winutil::ToUtf8(row.Caption));
    }

    EXPECT_EQ(bar->ShowCaption(), kscpAfterButtons);
    EXPECT_TRUE(bar->ShowHint());
    EXPECT_TRUE(bar->AllowSystemMenu());
    EXPECT_EQ(bar->AutoOffsetBtns(), kaoAllExceptFirst);
    // No list may be set in any slot, which together with the index of -1 on each button leaves
    // the pictures as the source of images.
    for (int list = 0; list < 6; ++list)
        EXPECT_EQ(bar->GetImageList(list), nullptr);
    EXPECT_EQ(bar->ButtonWidth(), -1);
    // One handler on the toolbar serves the buttons and is told which one was clicked.
    EXPECT_TRUE(bar->OnClick().Assigned());
    EXPECT_TRUE(bar->OnBeforeDrawButton().Assigned());
    EXPECT_TRUE(bar->OnDrawButton().Assigned());
    EXPECT_FALSE(bar->OnHoverChange().Assigned());
    // Attached at Loaded, with the form's window there.
    EXPECT_EQ(bar->FormCaption(), u"Kivo Components - Toolbar Demo");
    EXPECT_EQ(bar->FirstButton(), Button(0));
}

// ---- The handlers -----------------------------------------------------------------------------

int ChangedPixels(const Image& A, const Image& B, const TRect& AWithin, bool AInside) {
    // Counts the pixels that differ between two pictures, either inside the rectangle or outside
    // it, as AInside says. The comparison is exact, and it runs over the size of A, so B must be
    // at least as large.
    int changed = 0;
    for (int y = 0; y < A.Height; ++y)
        for (int x = 0; x < A.Width; ++x)
            if (AWithin.Contains(TPoint(x, y)) == AInside && A.At(x, y) != B.At(x, y))
                ++changed;
    return changed;
}

// Calls the drawing handler directly on a canvas of its own, so the toolbar's layout and painting
// play no part in the result.
TEST_F(BarshowForm, HighlightIsDrawnBehindHoveredCommandsOnly) {
    TKivoToolbar* bar = frmMain->kivoToolbar;
    const TRect btn(100, 10, 122, 26);
    // The highlight is 22 pixels high and the button 16, so it starts 3 pixels above and ends 3
    // below, covering y from 7 to 29.
    const TRect highlight = Bounds(btn.Left, btn.Top - 3, 22, 22);
    struct Case {
        int Index, HoveredIndex;
        bool Draws;
    };
    // New hovered; New drawn while Open is hovered; the application button and a separator
    // hovered (the separator forced: the layout gives it no area to hover).
    for (const Case& c :
         {Case{2, 2, true}, Case{2, 3, false}, Case{0, 0, false}, Case{1, 1, false}}) {
        SCOPED_TRACE("button " + std::to_string(c.Index) + ", hovered " +
                     std::to_string(c.HoveredIndex));
        // The handler is given the button to draw but not the hovered one, so the hover must be
        // set on the toolbar beforehand.
        bar->SetHovered(Button(c.HoveredIndex));
        ASSERT_EQ(bar->Hovered(), Button(c.HoveredIndex));
        BarCanvas canvas;
        const Image before = canvas.Read();
        TKivoDefaultDrawingKind kind = kddkDefault;
        frmMain->kivoToolbarBeforeDrawButton(bar, Button(c.Index), canvas.Bitmap.Canvas(), btn,
                                             TRect(btn.Left, 0, btn.Right, 30), kind);
        EXPECT_EQ(kind, kddkDefault) << "the toolbar still draws the picture";
        const Image after = canvas.Read();
        // Holds for every case, whether the highlight is drawn or not: nothing outside its square
        // may change.
        EXPECT_EQ(ChangedPixels(before, after, highlight, false), 0);
        if (c.Draws) {
            // The highlight's own pixels, premultiplied over a clear canvas.
            auto* png = static_cast<TPngImage*>(frmMain->imgBtnHover->Picture()->Graphic());
            int mismatched = 0;
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 22; ++x) {
                    // The value has red in its top byte and alpha in its lowest. Alpha and
                    // premultiplied red are compared, each within 1: red 200 at alpha 128 should
                    // be read back as about 100.
                    const std::uint32_t rgba = png->PixelRgba(x, y);
                    const std::uint32_t a = rgba & 0xFF;
                    const std::uint32_t got = after.At(highlight.Left + x, highlight.Top + y);
                    if (std::abs(int(got >> 24) - int(a)) > 1 ||
                        std::abs(int((got >> 16) & 0xFF) - int(((rgba >> 24) * a + 127) / 255)) > 1)
                        ++mismatched;
                }
            EXPECT_EQ(mismatched, 0);
        } else {
            // Where no highlight is due, the inside must be untouched as well, so with the check
            // above the whole canvas is unchanged.
            EXPECT_EQ(ChangedPixels(before, after, highlight, true), 0);
        }
    }
    bar->SetHovered(nullptr);
}

// Classic: plain white text inside the button less 14 pixels on the right and 4 at the bottom.
// Composited: the same text with a glow that reaches up to 24 pixels beyond that rectangle.
TEST_F(BarshowForm, ApplicationCaptionIsWhiteInTheButtonLessItsMargins) {
    TKivoToolbar* bar = frmMain->kivoToolbar;
    const TRect btn(40, 30, 156, 51);
    // For this button the text rectangle runs from (40, 30) to (142, 47): 156 - 14 on the right
    // and 51 - 4 at the bottom.
    const TRect text(btn.Left, btn.Top, btn.Right - 14, btn.Bottom - 4);
    for (bool composited : {false, true}) {
        // The setting has to be changed before the toolbar attaches again, because the drawing
        // mode is decided at that moment.
        sim::GetSettings().Composition = composited;
        bar->SetVisible(true); // attaches afresh, deciding the drawing mode again
        // Fatal, since the limits checked below differ between the two modes.
        ASSERT_EQ(bar->CompositedDrawing(), composited);
        // Button 0 must get its caption; button 2, New, stands for the commands, for which the
        // handler must draw nothing.
        for (int index : {0, 2}) {
            SCOPED_TRACE((composited ? "composited, button " : "classic, button ") +
                         std::to_string(index));
            BarCanvas canvas;
            // The canvas gets the toolbar's caption font before the first picture is read; the
            // colour is left to the handler, and the check for white further down relies on that.
            canvas.Bitmap.Canvas()->SetFont(bar->CaptionFont());
            const Image before = canvas.Read();
            frmMain->kivoToolbarDrawButton(bar, Button(index), canvas.Bitmap.Canvas(), btn, btn);
            const Image after = canvas.Read();
            if (index != 0) {
                EXPECT_EQ(after.Pixels, before.Pixels);
                continue;
            }
            EXPECT_EQ(canvas.Bitmap.Canvas()->Font()->Color(), clWhite);
            // Written for looking at; the test does not compare this file with anything.
            WritePng(after, OutputPath(std::string("barshow/caption-") +
                                       (composited ? "composited" : "classic") + ".png"));
            // Bright text pixels, only inside the text rectangle; the glow only within reach.
            int bright = 0, brightOutside = 0, beyondGlow = 0;
            // The text rectangle widened by 24 on each side, here from (16, 6) to (166, 71).
            const TRect reach =
                TRect(text.Left - 24, text.Top - 24, text.Right + 24, text.Bottom + 24);
            for (int y = 0; y < after.Height; ++y)
                for (int x = 0; x < after.Width; ++x) {
                    const std::uint32_t p = after.At(x, y);
                    // Skipping unchanged pixels leaves only what the handler drew, so the canvas's
                    // own background is not counted as text.
                    if (p == before.At(x, y))
                        continue;
                    beyondGlow += !reach.Contains(TPoint(x, y));
                    // All three colours must be above 192, so the darker pixels at the edges of
                    // the letters are not counted as bright.
                    if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 &&
                        (p & 0xFF) > 0xC0) {
                        ++bright;
                        brightOutside += !text.Contains(TPoint(x, y));
                    }
                }
            // Shows that a caption was drawn at all; with an empty result the two limits would
            // hold by themselves.
            EXPECT_GT(bright, 20);
            EXPECT_EQ(beyondGlow, 0);
            // The limit applies to the classic mode alone, because on glass the glow itself may be
            // bright beyond the text rectangle.
            if (!composited) {
                EXPECT_EQ(brightOutside, 0);
            }
        }
    }
}

// The handler is called for all seven buttons and logs six messages. It passes over the first
// button only and does not filter separators, which is why "-" appears twice.
TEST_F(BarshowForm, ClickShowsAMessageForEveryButtonButTheFirst) {
    TKivoToolbar* bar = frmMain->kivoToolbar;
    for (int i = 0; i < bar->Buttons()->Count(); ++i)
        frmMain->kivoToolbarClick(bar, Button(i));
    EXPECT_EQ(Events, (std::vector<std::string>{
                          "message: Button \"-\" clicked!", "message: Button \"New\" clicked!",
                          "message: Button \"Open\" clicked!", "message: Button \"Save\" clicked!",
                          "message: Button \"-\" clicked!", "message: Button \"Help\" clicked!"}));
}

// ---- The program ------------------------------------------------------------------------------

TEST(BarshowProgram, HintOfNewShowsUnderThePointerAfterThePause) {
    // The hint shows at the first move after the pause: New is left early, the application
    // button and the separator have none, and New's own shows 24 pixels below the pointer.
    const ProgramRun run = RunScript("hint", "wmove 150 11\nwait 300\nwmove 60 11\nwait 700\n"
                                             "wmove 61 11\nwmove 129 11\nwait 700\n"
                                             "wmove 130 11\nwmove 150 11\nwait 400\n"
                                             "wmove 151 11\nwait 200\nwmove 152 11\n"
                                             "wmove 300 200\n");
    EXPECT_EQ(run.Status, 0);
    // The hint's position tells which move brought it up: at x 151, after a wait of 400, it was
    // too early, and at 152, after 600 in all, it came. Its y is 11 + 24 = 35. A hint from the
    // earlier stops would appear as an extra line before "closed".
    EXPECT_EQ(run.Lines, (std::vector<std::string>{
                             "hint: " + ThisProgram().At(152, 11 + 24) + " New file", "closed"}));
}

// Takes one picture with the pointer off the bar and compares it with pictures taken while the
// pointer is on each separator and on Open.
TEST(BarshowProgram, FirstButtonAndSeparatorsDrawNoHighlight) {
    const ProgramRun run = RunScript("nohighlight", "wmove 300 200\nsnap rest\n"
                                                    "wmove 129 11\nsnap separator1\n"
                                                    "wmove 211 11\nsnap separator2\n"
                                                    "wmove 172 11\nsnap open\nwmove 300 200\n");
    // Fatal, because after a failed run the pictures may be missing or left over from an earlier
    // one.
    ASSERT_EQ(run.Status, 0);
    auto snap = [](const std::string& AName) {
        return Crop(ReadPng(ScriptOutput("nohighlight/" + AName + ".png")), WindowTopArea());
    };
    const Image rest = snap("rest");
    // If the pictures could not be read, empty ones would compare equal and the checks below would
    // pass without showing anything.
    ASSERT_FALSE(rest.Empty());
    EXPECT_EQ(snap("separator1").Pixels, rest.Pixels);
    EXPECT_EQ(snap("separator2").Pixels, rest.Pixels);
    // Hovering a command does change the bar, so the comparison above can see a highlight.
    EXPECT_NE(snap("open").Pixels, rest.Pixels);
}

} // namespace
