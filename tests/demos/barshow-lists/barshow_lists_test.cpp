// barshow-lists: its form resource read into the form (the image list, the actions and the
// menu bound to them), the actions at work on the toolbar and the menu while the program
// runs, and the program's command pictures compared with barshow's (what every program does is
// in ../program_test.cpp).

#include "Main.h"
#include "demo_program.h"
#include "forms_fixture.h"
#include "image_compare.h"

#include "vcl/Graphics.h"
#include "vcl/PngImage.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winutil/GdiGuards.h"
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

// The path is left unnormalised: for a form resource a/b/c.kfm it is a/b/.., so the pictures are
// read from a/b/../art and the file system resolves the dots. The program test adds one more ".."
// to reach the reference pictures under tests.
const std::filesystem::path kDemos = std::filesystem::path(DEMO_COMMITTED_KFM).parent_path() / "..";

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
    u"2) Place TImageList on the form and add some images",
    u"3) Assign TImageList to Images property of TKivoToolbar component",
    u"4) Add buttons to the toolbar (via Buttons collection)",
    u"5) Fill out an ImageIndex property of individual buttons",
    u"6) Assign an OnClick event of the toolbar",
    u"7) Compile and run your application",
    u"",
    u"",
    u"Notes:",
    u"- The Images property (in place of the Picture property) is not recommended with "
    u"development",
    u"   environments older than the 2009 release: their image lists have various problems",
    u"   with alpha channels",
    u"",
    u"- It is a good practice to use also the \"small variants\" of Images property,",
    u"   to cover both large and small sizes of windows titlebars",
    u"",
    u"- Read the help to see all the possibilities of this component",
};

// The list's images are barshow's command pictures, in the actions' image index order.
const char* const kCommandArt[] = {"cmd_new.png", "cmd_open.png", "cmd_save.png", "cmd_help.png"};

// Turns straight ARGB into the premultiplied form in which glass pixels are read back: each colour
// is scaled by alpha over 255 and alpha itself is kept. Adding 127 before the division rounds to
// the nearest value, so colour 200 at alpha 128 gives (25600 + 127) / 255 = 100. A pixel with
// alpha 0 becomes 0 whatever its colour was.
std::uint32_t PremultipliedArgb(std::uint32_t AArgb) {
    const std::uint32_t a = AArgb >> 24;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((AArgb >> 16) & 0xFF) << 16) | (mul((AArgb >> 8) & 0xFF) << 8) |
           mul(AArgb & 0xFF);
}

// Compares two pixels byte by byte, alpha included, and the tolerance is inclusive: 0x80FF0000 and
// 0x7FFE0000 are near at tolerance 1, while a difference of 2 in a single channel is enough to
// fail.
bool Near(std::uint32_t A, std::uint32_t B, int ATolerance) {
    // The bytes are converted to int before the subtraction, since an unsigned difference such as
    // 3 - 5 would wrap round to a huge number.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > ATolerance)
            return false;
    return true;
}

// Creates the main form from its resource without showing it, which is enough for reading
// properties and calling handlers directly. BarshowListsRunning builds on it for the tests that
// need a visible window.
class BarshowListsForm : public FormsDesktop {
protected:
    void SetUp() override {
        FormsDesktop::SetUp();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - Toolbar Demo (using TImageList)");
        Application->CreateForm(frmMain);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use frmMain
        // without checking it again.
        ASSERT_NE(frmMain, nullptr);
    }

    // Positions follow the stored collection: 0 is the application button, 1 and 5 are separators,
    // 2 to 4 are New, Open and Save, and 6 is Help.
    TKivoButton* Button(int AIndex) const { return frmMain->kivoToolbar->Buttons()->Items(AIndex); }
};

// Pins the values stored in the form resource, so an edit to the resource has to be repeated here.
TEST_F(BarshowListsForm, ResourceBuildsTheFormWithEveryStoredProperty) {
    TfrmMain* f = frmMain;
    EXPECT_EQ(f->Caption(), u"Kivo Components - Toolbar Demo (using TImageList)");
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

    // Created in this order, each bound to its field; the menu items and the actions are
    // owned by the form and follow their menu and their list.
    const std::vector<std::pair<std::u16string, TComponent*>> order = {
        {u"lbInfo", f->lbInfo},
        {u"imgBtnHover", f->imgBtnHover},
        {u"pumMainMenu", f->pumMainMenu},
        {u"miNew", f->miNew},
        {u"miOpen", f->miOpen},
        {u"miSave", f->miSave},
        {u"miSaveAs", f->miSaveAs},
        {u"miN1", f->miN1},
        {u"miExit", f->miExit},
        {u"kivoToolbar", f->kivoToolbar},
        {u"ilButtons", f->ilButtons},
        {u"alMain", f->alMain},
        {u"acNew", f->acNew},
        {u"acOpen", f->acOpen},
        {u"acSave", f->acSave},
        {u"acSaveAs", f->acSaveAs},
        {u"acHelp", f->acHelp},
        {u"acExit", f->acExit}};
    // The count must match before the loop indexes the components, and it also catches a component
    // that was added to the form but not to this table.
    ASSERT_EQ(f->ComponentCount(), static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(f->Components(static_cast<int>(i))->Name(), order[i].first);
        // A matching name alone would not show that the form's field was filled in; comparing the
        // pointers proves that the field refers to this very component.
        EXPECT_EQ(f->Components(static_cast<int>(i)), order[i].second);
    }

    EXPECT_EQ(f->lbInfo->BoundsRect(), Bounds(20, 20, 601, 345));
    EXPECT_FALSE(f->lbInfo->AutoSize());
    EXPECT_TRUE(f->lbInfo->WordWrap());
    // The stored text has CR LF between its lines, none before the first and none after the last.
    // An empty entry in the table therefore becomes a blank line.
    std::u16string info;
    for (std::size_t i = 0; i < kInfoLines.size(); ++i)
        info += (i ? u"\r\n" : u"") + kInfoLines[i];
    EXPECT_EQ(f->lbInfo->Caption(), info);

    EXPECT_EQ(f->imgBtnHover->BoundsRect(), Bounds(308, 376, 22, 22));
    EXPECT_FALSE(f->imgBtnHover->Visible());
    ExpectSoftRgbaPng(f->imgBtnHover->Picture(), 22, 22, "hover highlight");
}

// The list holds barshow's command pictures as they are: 32-bit, with their soft alpha, and a
// mask that is opaque wherever the alpha is not 0.
TEST_F(BarshowListsForm, ImageListHoldsTheCommandPicturesWithTheirAlpha) {
    TImageList* list = frmMain->ilButtons;
    EXPECT_EQ(list->ColorDepth(), cd32Bit);
    EXPECT_EQ(list->Width(), 16);
    EXPECT_EQ(list->Height(), 16);
    EXPECT_EQ(list->BkColor(), clNone);
    // Fatal, because the loop uses the same index for kCommandArt and for the list's images.
    ASSERT_EQ(list->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCommandArt[i]);
        const Image art = ReadPng((kDemos / "art" / kCommandArt[i]).string());
        // The size is checked fatally since the loop below walks 256 pixels, 16 × 16, without
        // looking at the picture's bounds.
        ASSERT_EQ(art.Width, 16);
        ASSERT_EQ(art.Height, 16);
        // Four bytes per pixel in the order red, green, blue, alpha, row by row: pixel p starts at
        // byte 4 * p, and alpha is at 4 * p + 3.
        const std::vector<std::uint8_t> rgba = list->ImageRgba(i);
        int differing = 0, soft = 0;
        for (int p = 0; p < 256; ++p) {
            // Repacks the bytes into the layout of Image pixels, alpha on top: 10 20 30 FF in
            // hexadecimal becomes 0xFF102030.
            const std::uint32_t argb = (std::uint32_t(rgba[4 * p + 3]) << 24) |
                                       (rgba[4 * p] << 16) | (rgba[4 * p + 1] << 8) |
                                       rgba[4 * p + 2];
            // Fully clear pixels carry no colour.
            const std::uint32_t expected = art.Pixels[p] >> 24 ? art.Pixels[p] : 0;
            // Both sides are reduced to 0 where alpha is 0, so a colour left under a clear pixel
            // does not count. Everything else must match exactly, in straight and not
            // premultiplied colours.
            differing += (argb >> 24 ? argb : 0) != expected;
            soft += rgba[4 * p + 3] > 0 && rgba[4 * p + 3] < 255;
        }
        EXPECT_EQ(differing, 0);
        // Guards the comparison itself: if the art had lost its soft edges, the list could still
        // match it exactly, and only this count of partly transparent pixels would tell.
        EXPECT_GT(soft, 8) << "no soft edge";

        // The mask, black on white, where the image is not fully clear.
        TBitmap mask;
        mask.SetPixelFormat(pf32bit);
        mask.SetSize(16, 16);
        // Draws the mask alone into the bitmap, so what is read back shows which pixels the list
        // treats as opaque, without the image's colours.
        list->Draw(mask.Canvas(), 0, 0, i, dsNormal, itMask);
        const Image drawn = ReadImage(mask.Canvas()->Handle());
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Any alpha above 0 counts as opaque, so a pixel with alpha 1 must be black in the
                // mask just like one with alpha 255. The top byte of the drawn pixel is cut off
                // because black and white are told by colour alone.
                const bool opaque = rgba[4 * (y * 16 + x) + 3] != 0;
                wrong += (drawn.At(x, y) & 0xFFFFFF) != (opaque ? 0u : 0xFFFFFFu);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Checks the actions in the order of their list. The menu and toolbar tests below expect the same
// captions, hints and image indexes to arrive through these actions.
TEST_F(BarshowListsForm, ActionsAsDesigned) {
    // ImageIndex -1 stands for an action without an image, and Exits marks the one action that has
    // a handler of its own.
    struct Row {
        TAction* Action;
        std::u16string Caption, Hint;
        int ImageIndex;
        TShortCut ShortCut;
        bool Exits;
    };
    TfrmMain* f = frmMain;
    const std::vector<Row> rows = {{f->acNew, u"New", u"New file", 0, 16462, false},
                                   {f->acOpen, u"Open", u"Open file", 1, 16463, false},
                                   {f->acSave, u"Save", u"Save file", 2, 16467, false},
                                   {f->acSaveAs, u"Save As ...", u"Save file as ...", -1, 0, false},
                                   {f->acHelp, u"Help", u"Help topics", 3, 112, false},
                                   {f->acExit, u"Exit", u"Close the demo", -1, 32883, true}};
    EXPECT_EQ(f->alMain->Images(), f->ilButtons);
    ASSERT_EQ(f->alMain->ActionCount(), static_cast<int>(rows.size()));
    // Filled from the first row that does not exit, here New, and then compared with the others.
    // Exit has to stay behind at least one such row in the table: compared with a still unassigned
    // event, it would differ without proving anything.
    TNotifyEvent shared;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(winutil::ToUtf8(row.Caption));
        EXPECT_EQ(f->alMain->Actions(static_cast<int>(i)), row.Action);
        EXPECT_EQ(row.Action->ActionList(), f->alMain);
        EXPECT_EQ(row.Action->Caption(), row.Caption);
        EXPECT_EQ(row.Action->Hint(), row.Hint);
        EXPECT_EQ(row.Action->ImageIndex(), row.ImageIndex);
        EXPECT_EQ(row.Action->ShortCut(), row.ShortCut);
        EXPECT_TRUE(row.Action->Enabled());
        EXPECT_TRUE(row.Action->Visible());
        // Fatal, because two unassigned events could compare equal and make the check for a shared
        // handler pass with no handler there.
        ASSERT_TRUE(row.Action->OnExecute().Assigned());
        if (!row.Exits) {
            // One handler for all but Exit.
            if (!shared.Assigned())
                shared = row.Action->OnExecute();
            EXPECT_TRUE(row.Action->OnExecute() == shared);
        } else {
            EXPECT_FALSE(row.Action->OnExecute() == shared);
        }
    }
}

// The expected captions, image indexes and shortcuts are written out again rather than read from
// the actions, so a wrong value fails here even if item and action agree with each other.
TEST_F(BarshowListsForm, MenuItemsAreBoundToTheActions) {
    struct Item {
        // Field is the form's own pointer to the item, which must be the same object that the menu
        // holds at that position. A null Action marks the separator.
        TMenuItem* Field;
        TAction* Action;
        std::u16string Caption;
        int ImageIndex;
        TShortCut ShortCut;
    };
    TfrmMain* f = frmMain;
    const std::vector<Item> items = {{f->miNew, f->acNew, u"New", 0, 16462},
                                     {f->miOpen, f->acOpen, u"Open", 1, 16463},
                                     {f->miSave, f->acSave, u"Save", 2, 16467},
                                     {f->miSaveAs, f->acSaveAs, u"Save As ...", -1, 0},
                                     {f->miN1, nullptr, u"-", -1, 0},
                                     {f->miExit, f->acExit, u"Exit", -1, 32883}};
    EXPECT_EQ(f->pumMainMenu->Images(), f->ilButtons);
    TMenuItem* root = f->pumMainMenu->Items();
    ASSERT_EQ(root->Count(), static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        SCOPED_TRACE(winutil::ToUtf8(item.Caption));
        EXPECT_EQ(root->Items(static_cast<int>(i)), item.Field);
        EXPECT_EQ(item.Field->Action(), item.Action);
        EXPECT_EQ(item.Field->Caption(), item.Caption);
        EXPECT_EQ(item.Field->ImageIndex(), item.ImageIndex);
        EXPECT_EQ(item.Field->ShortCut(), item.ShortCut);
        // The hint is compared with the live action's, which checks the link between the two; the
        // hint texts themselves are pinned in ActionsAsDesigned.
        EXPECT_EQ(item.Field->Hint(), item.Action ? item.Action->Hint() : u"");
        // The click is the action's; the separator has none.
        EXPECT_EQ(item.Field->OnClick().Assigned(), item.Action != nullptr);
        if (item.Action) {
            // The item carries the action's handler itself, so a click from the menu and a call of
            // Execute end in the same code.
            EXPECT_TRUE(item.Field->OnClick() == item.Action->OnExecute());
        }
    }
}

// Covers both ways a button gets its look here: the application button from its own pictures, the
// commands from an image index that comes with their action.
TEST_F(BarshowListsForm, ToolbarButtonsTakeCaptionHintAndImageFromTheirActions) {
    struct Row {
        TAction* Action;
        std::u16string Caption, Hint;
        // A ButtonWidth of -1 is the value the toolbar itself has too, while separators and
        // commands store a fixed width. OffsetX and OffsetY move the image inside the button.
        int ImageIndex, ButtonWidth, OffsetX, OffsetY;
        bool Pictures;
    };
    TfrmMain* f = frmMain;
    const std::vector<Row> rows = {{nullptr, u"Demo app", u"", -1, -1, 0, 0, true},
                                   {nullptr, u"-", u"", -1, 20, 0, 0, false},
                                   {f->acNew, u"New", u"New file", 0, 22, 3, 0, false},
                                   {f->acOpen, u"Open", u"Open file", 1, 22, 3, 1, false},
                                   {f->acSave, u"Save", u"Save file", 2, 22, 3, 0, false},
                                   {nullptr, u"-", u"", -1, 12, 0, 0, false},
                                   {f->acHelp, u"Help", u"Help topics", 3, 22, 3, 0, false}};
    TKivoToolbar* bar = f->kivoToolbar;
    ASSERT_EQ(bar->Buttons()->Count(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        TKivoButton* b = Button(static_cast<int>(i));
        SCOPED_TRACE("button " + std::to_string(i));
        EXPECT_EQ(b->Action(), row.Action);
        EXPECT_EQ(b->Caption(), row.Caption);
        EXPECT_EQ(b->Hint(), row.Hint);
        EXPECT_EQ(b->ImageIndex(), row.ImageIndex);
        EXPECT_EQ(b->ButtonWidth(), row.ButtonWidth);
        EXPECT_EQ(b->OffsetX(), row.OffsetX);
        EXPECT_EQ(b->OffsetY(), row.OffsetY);
        EXPECT_EQ(b->Tag(), 0);
        EXPECT_TRUE(b->Enabled());
        EXPECT_TRUE(b->Visible());
        EXPECT_EQ(b->HoverCursor(), crDefault);
        // Either source is enough: button 0 has pictures and index -1, buttons 2, 3, 4 and 6 have
        // an index and no picture, and the separators have neither.
        EXPECT_EQ(b->HasImage(), row.Pictures || row.ImageIndex >= 0);
        EXPECT_EQ(b->DropDownMenu(), i == 0 ? f->pumMainMenu : nullptr);
        // A button with an action clicks through it; the others have no handler at all.
        EXPECT_EQ(b->OnClick().Assigned(), row.Action != nullptr);
        if (row.Action) {
            EXPECT_TRUE(b->OnClick() == row.Action->OnExecute());
        }
        // The application button has every large and small look, no disabled one; the
        // others have no pictures.
        for (int p = 0; p < 8; ++p) {
            // For the application button picture slots 0 to 5 must be filled and 6 and 7 empty;
            // for the other buttons all eight must be empty. An empty picture is recognised by its
            // width of 0.
            const bool expected = row.Pictures && p <= 5;
            EXPECT_EQ(SizeOf(b->GetPicture(p)).first > 0, expected) << "picture " << p;
            if (expected)
                ExpectSoftRgbaPng(b->GetPicture(p), 116, 21, "picture " + std::to_string(p));
        }
    }

    EXPECT_EQ(bar->Images(), f->ilButtons);
    // With the other list slots empty, ilButtons is the one list the buttons can take an image
    // from.
    for (int list = 1; list < 6; ++list)
        EXPECT_EQ(bar->GetImageList(list), nullptr);
    EXPECT_EQ(bar->ShowCaption(), kscpAfterButtons);
    EXPECT_TRUE(bar->ShowHint());
    EXPECT_TRUE(bar->AllowSystemMenu());
    EXPECT_EQ(bar->AutoOffsetBtns(), kaoAllExceptFirst);
    EXPECT_EQ(bar->ButtonWidth(), -1);
    // The toolbar has no click handler of its own in this program: the commands' clicks go through
    // their actions.
    EXPECT_FALSE(bar->OnClick().Assigned());
    EXPECT_TRUE(bar->OnBeforeDrawButton().Assigned());
    EXPECT_TRUE(bar->OnDrawButton().Assigned());
    EXPECT_FALSE(bar->OnHoverChange().Assigned());
    // Attached at Loaded, with the form's window there.
    EXPECT_EQ(bar->FormCaption(), u"Kivo Components - Toolbar Demo (using TImageList)");
    EXPECT_EQ(bar->FirstButton(), Button(0));
}

// ---- The handlers -----------------------------------------------------------------------------

TEST_F(BarshowListsForm, EveryActionButExitShowsItsOwnCaption) {
    TfrmMain* f = frmMain;
    // Calls the actions directly, with no toolbar or menu in between. Exit is left out because it
    // does not share this handler.
    for (TAction* action : {f->acNew, f->acOpen, f->acSave, f->acSaveAs, f->acHelp})
        EXPECT_TRUE(action->Execute());
    // Events is the log the fixtures write to, in order of occurrence. The message quotes the
    // caption as it stands, including the dots of "Save As ...".
    EXPECT_EQ(Events, (std::vector<std::string>{"message: Button \"New\" has been clicked!",
                                                "message: Button \"Open\" has been clicked!",
                                                "message: Button \"Save\" has been clicked!",
                                                "message: Button \"Save As ...\" has been clicked!",
                                                "message: Button \"Help\" has been clicked!"}));
}

TEST_F(BarshowListsForm, HighlightIsDrawnBehindHoveredCommandsOnly) {
    TKivoToolbar* bar = frmMain->kivoToolbar;
    // The button is 22 wide and 16 high, and the highlight is a 22 × 22 square starting 3 pixels
    // above it: it covers y from 7 to 29, so it reaches 3 pixels beyond the button at the top and
    // at the bottom.
    const TRect btn(100, 10, 122, 26);
    const TRect highlight = Bounds(btn.Left, btn.Top - 3, 22, 22);
    struct Case {
        int Index, HoveredIndex;
        bool Draws;
    };
    // New hovered (an image index, no picture); New drawn while Open is hovered; the
    // application button and a separator hovered.
    for (const Case& c :
         {Case{2, 2, true}, Case{2, 3, false}, Case{0, 0, false}, Case{1, 1, false}}) {
        SCOPED_TRACE("button " + std::to_string(c.Index) + ", hovered " +
                     std::to_string(c.HoveredIndex));
        // The handler is called directly and no pointer moves, so the hover has to be set on the
        // toolbar first.
        bar->SetHovered(Button(c.HoveredIndex));
        ASSERT_EQ(bar->Hovered(), Button(c.HoveredIndex));
        BarCanvas canvas;
        const Image before = canvas.Read();
        TKivoDefaultDrawingKind kind = kddkDefault;
        frmMain->kivoToolbarBeforeDrawButton(bar, Button(c.Index), canvas.Bitmap.Canvas(), btn,
                                             TRect(btn.Left, 0, btn.Right, 30), kind);
        EXPECT_EQ(kind, kddkDefault) << "the toolbar still draws the image";
        const Image after = canvas.Read();
        auto* png = static_cast<TPngImage*>(frmMain->imgBtnHover->Picture()->Graphic());
        int wrong = 0;
        // The whole canvas is compared, so a highlight that is missing, misplaced or drawn for the
        // wrong button all show up as wrong pixels.
        for (int y = 0; y < after.Height; ++y)
            for (int x = 0; x < after.Width; ++x) {
                std::uint32_t expected = before.At(x, y);
                if (c.Draws && highlight.Contains(TPoint(x, y))) {
                    // PixelRgba has alpha in its lowest byte; the two shifts move it to the top,
                    // turning 0x11223380 into 0x80112233. The expected value takes no account of
                    // the pixel beneath, which holds because the canvas is clear there.
                    const std::uint32_t rgba =
                        png->PixelRgba(x - highlight.Left, y - highlight.Top);
                    expected = PremultipliedArgb((rgba << 24) | (rgba >> 8));
                }
                wrong += !Near(after.At(x, y), expected, 1);
            }
        EXPECT_EQ(wrong, 0);
    }
    bar->SetHovered(nullptr);
}

// ---- The form at work ------------------------------------------------------------------------

// The form shown and in front, as the program runs it, with the pointer driven over the bar
// and the window's own pixels read back. Points are in the window rectangle.
class BarshowListsRunning : public BarshowListsForm {
protected:
    // The order matters: the form must exist before it is shown, and the messages are pumped
    // before the state is checked.
    void SetUp() override {
        BarshowListsForm::SetUp();
        frmMain->Show();
        sim::PumpMessages();
        ASSERT_EQ(GetForegroundWindow(), frmMain->Handle());
        // Bar and ImageMismatches expect premultiplied pixels over clear black, which hold only
        // when the toolbar draws on glass, so the tests stop here in any other mode.
        ASSERT_TRUE(frmMain->kivoToolbar->CompositedDrawing());
    }

    // Adds the window's corner to get screen coordinates, then pumps the messages so that the
    // hover has been updated when the call returns.
    void MoveTo(int AX, int AY) {
        RECT r{};
        GetWindowRect(frmMain->Handle(), &r);
        sim::MouseMove(r.left + AX, r.top + AY);
        sim::PumpMessages();
    }
    // Moves first, so the button under the point is hovered before the press, and pumps after each
    // step so that press and release are handled one after the other.
    void Click(int AX, int AY) {
        MoveTo(AX, AY);
        sim::MouseDown();
        sim::PumpMessages();
        sim::MouseUp();
        sim::PumpMessages();
    }
    // After the hint pause, the move that shows the hint.
    void WaitForHint(int AX, int AY) {
        // Moves the simulated clock on instead of really waiting. The pointer then shifts one
        // pixel to the right, since the hint appears on a move; callers that go on to click at AX
        // + 1 do so without leaving that spot.
        sim::AdvanceClock(600);
        sim::PumpMessages();
        MoveTo(AX + 1, AY);
    }

    // The bar's pixels: on glass the toolbar's own, premultiplied, over clear black.
    Image Bar() {
        // The window's device context covers the title bar as well, where the toolbar paints.
        const winutil::WindowDC dc(frmMain->Handle());
        const Image window = ReadImage(dc.Get());
        Image bar;
        // The copy starts at the window's corner, so its coordinates are those of MoveTo and
        // GetButtonRect. The resting point used by the tests, (300, 200), lies outside it.
        bar.Width = 260;
        bar.Height = 30;
        for (int y = 0; y < bar.Height; ++y)
            for (int x = 0; x < bar.Width; ++x)
                bar.Pixels.push_back(window.At(x, y));
        return bar;
    }

    // Where the toolbar draws the button's 16 × 16 image.
    TPoint ImageOrigin(TKivoButton* AButton) const {
        // The offsets are added to the corner of the button area, so Open, with OffsetY 1, has its
        // image one pixel lower than its neighbours with 0.
        const TRect r = frmMain->kivoToolbar->GetButtonRect(AButton, TKivoButtonArea::Button);
        return TPoint(r.Left + AButton->OffsetX(), r.Top + AButton->OffsetY());
    }

    // How many of the image's pixels differ from the list's image AIndex, premultiplied,
    // drawn as it is or in grey.
    int ImageMismatches(const Image& ABar, TPoint AAt, int AIndex, bool AGrey) {
        // Works from the list's present pixels rather than from a stored picture, so the result
        // tells how the toolbar draws and not whether the art is right.
        const std::vector<std::uint8_t> rgba = frmMain->ilButtons->ImageRgba(AIndex);
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint8_t* p = &rgba[4 * (y * 16 + x)];
                std::uint32_t r = p[0], g = p[1], b = p[2];
                if (AGrey)
                    r = g = b = (r * 77 + g * 150 + b * 29) >> 8;
                const std::uint32_t expected =
                    PremultipliedArgb((std::uint32_t(p[3]) << 24) | (r << 16) | (g << 8) | b);
                wrong += !Near(ABar.At(AAt.X + x, AAt.Y + y), expected, 1);
            }
        return wrong;
    }
};

// On glass each command shows its list image exactly as its PNG would be blended: every soft
// edge pixel with its own alpha.
TEST_F(BarshowListsRunning, CommandImagesKeepTheirSoftAlphaOnGlass) {
    const Image bar = Bar();
    for (int i = 0; i < 4; ++i) {
        // Images 0 to 2 belong to buttons 2 to 4, but image 3 belongs to button 6, because a
        // separator sits between Save and Help.
        TKivoButton* button = Button(i < 3 ? 2 + i : 6);
        SCOPED_TRACE(winutil::ToUtf8(button->Caption()));
        EXPECT_EQ(ImageMismatches(bar, ImageOrigin(button), button->ImageIndex(), false), 0);
        int soft = 0;
        const TPoint at = ImageOrigin(button);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::uint32_t a = bar.At(at.X + x, at.Y + y) >> 24;
                soft += a > 0 && a < 255;
            }
        // Read from the window's own alpha, this shows that partly transparent pixels really
        // arrived on the glass.
        EXPECT_GT(soft, 8);
    }
}

// Here the separators are as high as the list's images, so the pointer finds them: they are
// hovered, yet draw no highlight, show no hint and click nothing.
TEST_F(BarshowListsRunning, SeparatorsAreHoveredButShowNothing) {
    TKivoToolbar* bar = frmMain->kivoToolbar;
    // The pointer is parked over the client area before the picture is taken, so the picture to
    // compare with has no highlight in it.
    MoveTo(300, 200);
    const Image rest = Bar();
    // The x values lie inside the separators, which are 20 and 12 pixels wide.
    for (const auto& [index, x] : {std::pair{1, 129}, std::pair{5, 211}}) {
        SCOPED_TRACE("separator " + std::to_string(index));
        MoveTo(x, 11);
        EXPECT_EQ(bar->Hovered(), Button(index));
        WaitForHint(x, 11);
        EXPECT_EQ(bar->Hovered(), Button(index));
        EXPECT_EQ(Bar().Pixels, rest.Pixels);
        // WaitForHint left the pointer at x + 1, so the click happens there without another change
        // of place.
        Click(x + 1, 11);
        // Leaves the bar and lets time pass, so the second separator starts from rest as the first
        // did.
        MoveTo(300, 200);
        sim::AdvanceClock(600);
    }
    // Hints and click messages both go to this log, so one empty log rules out both.
    EXPECT_EQ(Events, std::vector<std::string>{});
    // A command hovered the same way does show its highlight and its action's hint.
    MoveTo(172, 11);
    EXPECT_EQ(bar->Hovered(), Button(3));
    EXPECT_NE(Bar().Pixels, rest.Pixels);
    WaitForHint(172, 11);
    // The counterpart that gives the checks above their meaning: with the same steps a command
    // does log a hint. The text is searched for within the entry because the position comes before
    // it.
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_NE(Events[0].find(" Open file"), std::string::npos) << Events[0];
}

// Disabling an action at run time disables its button, which is then drawn in grey, is never
// hovered and clicks nothing, and its menu item, which cannot be chosen; enabling it again
// brings all of it back.
TEST_F(BarshowListsRunning, ActionDisabledAtRunTimeDisablesItsButtonAndMenuItem) {
    TfrmMain* f = frmMain;
    TKivoToolbar* bar = f->kivoToolbar;
    TKivoButton* save = Button(4);
    MoveTo(300, 200);
    const Image enabled = Bar();

    // The one change is made on the action; button and menu item are not touched and have to
    // follow by themselves.
    f->acSave->SetEnabled(false);
    EXPECT_FALSE(save->Enabled());
    EXPECT_FALSE(f->miSave->Enabled());
    // Read without pumping messages, so the toolbar must have repainted by the time SetEnabled
    // returns.
    const Image disabled = Bar();
    // Checking the enabled picture in colour first shows that the place and the image are right,
    // so the grey comparison after it tests the change alone. 2 is Save's image index.
    EXPECT_EQ(ImageMismatches(enabled, ImageOrigin(save), 2, false), 0);
    EXPECT_EQ(ImageMismatches(disabled, ImageOrigin(save), 2, true), 0);
    // Only Save changed.
    int changedElsewhere = 0;
    // Pixels outside this 16 × 16 square must be identical in both pictures, which keeps the
    // repaint from disturbing the neighbouring buttons or the caption.
    const TRect saveImage = Bounds(ImageOrigin(save).X, ImageOrigin(save).Y, 16, 16);
    for (int y = 0; y < disabled.Height; ++y)
        for (int x = 0; x < disabled.Width; ++x)
            changedElsewhere +=
                !saveImage.Contains(TPoint(x, y)) && disabled.At(x, y) != enabled.At(x, y);
    EXPECT_EQ(changedElsewhere, 0);

    MoveTo(194, 11);
    EXPECT_EQ(bar->Hovered(), nullptr);
    EXPECT_EQ(Bar().Pixels, disabled.Pixels) << "no highlight";
    WaitForHint(194, 11);
    Click(195, 11);
    EXPECT_EQ(Events, std::vector<std::string>{}) << "no hint, no click";

    // The menu offers Save no more.
    MoveTo(300, 200);
    sim::AdvanceClock(600);
    // Starts as true so that the test fails if the queued step never runs; only a refused choice
    // can set it to false.
    bool chose = true;
    // Queued before the click, because an open popup menu runs its own message loop and the code
    // after the click goes on only once the menu has closed.
    Then([&] {
        chose = sim::ChooseMenuItem(u"Save");
        // The refused choice leaves the menu open, so it has to be closed here for the click below
        // to finish.
        sim::DismissMenu();
    });
    MoveTo(60, 11);
    sim::MouseDown();
    sim::PumpMessages();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_FALSE(chose);
    ASSERT_EQ(Events.size(), 1u);
    // Finding "menu: " at position 0 makes this a test for the beginning of the entry. As the log
    // has just this one entry, no message from Save followed.
    EXPECT_EQ(Events[0].rfind("menu: ", 0), 0u) << Events[0];
    Events.clear();

    f->acSave->SetEnabled(true);
    EXPECT_TRUE(save->Enabled());
    EXPECT_TRUE(f->miSave->Enabled());
    MoveTo(300, 200);
    sim::AdvanceClock(600);
    // With the pointer away from the bar, the picture must be exactly the one taken before the
    // action was disabled, so no grey is left behind.
    EXPECT_EQ(Bar().Pixels, enabled.Pixels);
    Click(194, 11);
    EXPECT_EQ(Events, std::vector<std::string>{"message: Button \"Save\" has been clicked!"});
}

// An action's new caption and hint reach its button and its menu item: the hint shown over
// the button, the caption in the menu and in the message of a click.
TEST_F(BarshowListsRunning, ActionCaptionAndHintChangesReachTheButtonAndTheMenu) {
    TfrmMain* f = frmMain;
    TKivoButton* save = Button(4);
    // Caption and hint are set on the action only; the checks that follow read them from the
    // button and the menu item.
    f->acSave->SetCaption(u"Store");
    f->acSave->SetHint(u"Store the file");
    EXPECT_EQ(save->Caption(), u"Store");
    EXPECT_EQ(save->Hint(), u"Store the file");
    EXPECT_EQ(f->miSave->Caption(), u"Store");
    EXPECT_EQ(f->miSave->Hint(), u"Store the file");

    MoveTo(194, 11);
    WaitForHint(194, 11);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_NE(Events[0].find(" Store the file"), std::string::npos) << Events[0];
    // The log is emptied after each stage so that the next check sees its own entries alone.
    Events.clear();
    Click(194, 11);
    EXPECT_EQ(Events, std::vector<std::string>{"message: Button \"Store\" has been clicked!"});
    Events.clear();

    MoveTo(300, 200);
    sim::AdvanceClock(600);
    // Both start with the opposite of what is expected, so a queued step that never runs fails
    // both checks.
    bool choseOld = true, choseNew = false;
    Then([&] {
        // The old caption is tried first, while the menu is still open; choosing the new one then
        // closes it, so no dismissal is needed.
        choseOld = sim::ChooseMenuItem(u"Save");
        choseNew = sim::ChooseMenuItem(u"Store");
    });
    MoveTo(60, 11);
    sim::MouseDown();
    sim::PumpMessages();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_FALSE(choseOld);
    EXPECT_TRUE(choseNew);
    ASSERT_EQ(Events.size(), 2u);
    // Entry 0 comes from the opening of the menu, and the message of the chosen item follows it.
    EXPECT_EQ(Events[1], "message: Button \"Store\" has been clicked!");
}

// ---- The program ------------------------------------------------------------------------------

// The commands drawn from the 32-bit list look exactly as barshow's PNG pictures of the same
// art: the same soft edges over the glass, the themed and the classic caption.
TEST(BarshowListsProgram, CommandImagesMatchBarshowsPictures) {
    const ProgramFacts& p = ThisProgram();
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.Name);
        // Covers the buttons from New to Help: 22 + 22 + 22 + 12 + 22 = 100 pixels, the 12 being
        // the separator. The form's caption, which differs between the two programs, stays
        // outside.
        const TRect commands = Bounds(p.Left(look) + 139, p.Top(look), 100, 30);
        // The script's name contains the look, so each run has its own output folder and cannot
        // pick up another look's picture.
        ASSERT_EQ(RunScript("rest-" + look.Name, "wait 100\nsnap rest\n", look.Options).Status, 0);
        const Image ours = Crop(ReadPng(ScriptOutput("rest-" + look.Name) + "/rest.png"), commands);
        const Image barshow = ReadPng(
            (kDemos / ".." / "tests" / "reference" / "barshow" / look.Name / "01-at-rest.png")
                .string());
        // An unreadable picture would leave nothing to compare, and the count of differing pixels
        // would be 0, so empty pictures have to fail first.
        ASSERT_FALSE(ours.Empty());
        ASSERT_FALSE(barshow.Empty());
        // The reference picture begins at the window's corner, while ours is addressed by the
        // window's place on the desktop. Taking Left and Top off again turns Left + 139 into 139.
        const Image theirs = Crop(barshow, commands.Offset(-p.Left(look), -p.Top(look)));
        int differing = 0;
        for (std::size_t i = 0; i < ours.Pixels.size(); ++i)
            differing += !Near(ours.Pixels[i], theirs.Pixels[i], 2);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
