// knobshow: its form resource read into the form, its drawing handler, the application and
// system menus on the running form, a small caption, and the system menu of the program run on
// scripts (what every program does is in ../program_test.cpp).

#include "Main.h"
#include "demo_program.h"
#include "forms_fixture.h"
#include "image_compare.h"

#include "vcl/Graphics.h"
#include "vcl/PngImage.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winutil/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

const std::filesystem::path kArt =
    std::filesystem::path(DEMO_COMMITTED_KFM).parent_path() / ".." / "art";

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& APath) {
    std::ifstream in(APath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- The form resource ------------------------------------------------------------------------

const std::vector<std::u16string> kInfoLines = {
    u"TKivoMenuButton component extends your form with so called \"application button\", that "
    u"is usually displayed instead of the standard icon and the caption of the form.",
    u"",
    u"In comparison with other similar solutions (like ribbon toolbar or the technique of "
    u"extending the client area of the window), this component paints directly to the "
    u"non-client area of the target window, so it works fast and in an efficient way.",
    u"",
    u"Usage:",
    u"1) Place TKivoMenuButton on the form",
    u"2) Fill out at least the Picture property and assign an OnClick event",
    u"3) Compile and run your application",
    u"",
    u"",
    u"Notes:",
    u"- Image lists with image indexes can stand in for the pictures, but are best avoided with",
    u"   development environments before the 2009 release (their alpha channels draw badly)",
    u"",
    u"- It is a good practice to use also the \"small variants\" of Picture or ImageIndex "
    u"properties,",
    u"   to cover both large and small sizes of windows titlebars",
    u"",
    u"- Read the help to see all the possibilities of this component",
};

// The form as the program makes it, once the test has set up the desktop.
class KnobshowDesktop : public FormsDesktop {
protected:
    void CreateMainForm() {
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(u"Kivo Components - MenuButton Demo");
        Application->CreateForm(Form4);
        ASSERT_NE(Form4, nullptr);
    }
};

class KnobshowForm : public KnobshowDesktop {
protected:
    void SetUp() override {
        KnobshowDesktop::SetUp();
        CreateMainForm();
    }
};

TEST_F(KnobshowForm, ResourceBuildsTheFormWithEveryStoredProperty) {
    TForm4* f = Form4;
    EXPECT_EQ(f->Name(), u"Form4");
    EXPECT_EQ(f->Caption(), u"Kivo Components - MenuButton Demo");
    EXPECT_EQ(f->ClientWidth(), 580);
    EXPECT_EQ(f->ClientHeight(), 355);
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
        {u"lbInfo", f->lbInfo},
        {u"kivoMenuButton", f->kivoMenuButton},
        {u"pumMainMenu", f->pumMainMenu},
        {u"miNew", f->miNew},
        {u"miOpen", f->miOpen},
        {u"miSave", f->miSave},
        {u"miSaveAs", f->miSaveAs},
        {u"miN1", f->miN1},
        {u"miExit", f->miExit}};
    ASSERT_EQ(f->ComponentCount(), static_cast<int>(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(f->Components(static_cast<int>(i))->Name(), order[i].first);
        EXPECT_EQ(f->Components(static_cast<int>(i)), order[i].second);
    }

    EXPECT_EQ(f->lbInfo->BoundsRect(), Bounds(20, 20, 537, 313));
    EXPECT_FALSE(f->lbInfo->AutoSize());
    EXPECT_TRUE(f->lbInfo->WordWrap());
    std::u16string info;
    for (std::size_t i = 0; i < kInfoLines.size(); ++i)
        info += (i ? u"\r\n" : u"") + kInfoLines[i];
    EXPECT_EQ(f->lbInfo->Caption(), info);
}

// The six stored pictures are the shared art, each in its own slot: the stored stream is the
// art file itself, an 8-bit RGBA PNG of 116 × 21.
TEST_F(KnobshowForm, MenuButtonAsDesigned) {
    TKivoMenuButton* b = Form4->kivoMenuButton;
    const char* const art[8] = {
        "app_normal.png",        "app_hovered.png",       "app_pressed.png", "app_small_normal.png",
        "app_small_hovered.png", "app_small_pressed.png", nullptr,           nullptr};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        TPicture* picture = b->GetPicture(i);
        ASSERT_NE(picture, nullptr);
        if (!art[i]) {
            EXPECT_EQ(picture->Graphic(), nullptr) << "no disabled pictures";
            continue;
        }
        auto* png = dynamic_cast<TPngImage*>(picture->Graphic());
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->Width(), 116);
        EXPECT_EQ(png->Height(), 21);
        const std::vector<std::uint8_t> data = picture->Data();
        ASSERT_FALSE(data.empty());
        const std::size_t nameLength = data[0];
        EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 1 + nameLength), "TPngImage");
        const std::vector<std::uint8_t> stream(data.begin() + 1 + nameLength, data.end());
        ASSERT_GT(stream.size(), 26u);
        EXPECT_EQ(stream[24], 8) << "bits per channel";
        EXPECT_EQ(stream[25], 6) << "colour type: RGBA";
        EXPECT_TRUE(stream == ReadFileBytes(kArt / art[i])) << art[i];
    }

    EXPECT_TRUE(b->OnDrawButton().Assigned());
    EXPECT_FALSE(b->OnClick().Assigned());
    EXPECT_FALSE(b->OnBeforeDrawButton().Assigned());
    EXPECT_FALSE(b->OnMouseDown().Assigned());
    EXPECT_FALSE(b->OnMouseMove().Assigned());
    EXPECT_FALSE(b->OnMouseUp().Assigned());
    EXPECT_EQ(b->ShowCaption(), kscpAfterButtons);
    // Created after the button, resolved at the end of reading.
    EXPECT_EQ(b->DropDownMenu(), Form4->pumMainMenu);
    // Everything else at its default.
    EXPECT_TRUE(b->AllowSystemMenu());
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->ButtonWidth(), -1);
    EXPECT_EQ(b->ButtonHeight(), -1);
    EXPECT_EQ(b->Images(), nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b->GetImageIndex(i), -1);
    EXPECT_EQ(b->OffsetX(), 0);
    EXPECT_EQ(b->OffsetY(), 0);
    EXPECT_EQ(b->MaxOffsetX(), 0);
    EXPECT_EQ(b->MaxOffsetY(), 0);
    EXPECT_EQ(b->CaptionAlignment(), taCenter);
    EXPECT_EQ(b->Hint(), u"");
    EXPECT_FALSE(b->ShowHint());
    EXPECT_EQ(b->HoverCursor(), crDefault);
    // The size comes from the picture.
    EXPECT_EQ(b->RealButtonWidth(), 116);
    EXPECT_EQ(b->RealButtonHeight(), 21);
}

TEST_F(KnobshowForm, MenuItemsAreTheApplicationMenu) {
    TForm4* f = Form4;
    ExpectTheApplicationMenu(f->pumMainMenu,
                             {f->miNew, f->miOpen, f->miSave, f->miSaveAs, f->miN1, f->miExit});
    // Only Exit does something.
    for (TMenuItem* item : {f->miNew, f->miOpen, f->miSave, f->miSaveAs, f->miN1, f->miExit})
        EXPECT_EQ(item->OnClick().Assigned(), item == f->miExit)
            << winutil::ToUtf8(item->Caption());
}

// The component draws the caption after the button, but the window keeps its own text: the
// taskbar entry and everything else that asks the window still read the caption.
TEST_F(KnobshowForm, WindowKeepsItsTextWhileTheButtonDrawsTheCaption) {
    TKivoMenuButton* b = Form4->kivoMenuButton;
    EXPECT_EQ(b->FormCaption(), u"Kivo Components - MenuButton Demo");
    WCHAR text[128] = {};
    GetWindowTextW(Form4->Handle(), text, 128);
    EXPECT_EQ(std::u16string(text), u"Kivo Components - MenuButton Demo");

    Form4->SetCaption(u"Renamed");
    EXPECT_EQ(b->FormCaption(), u"Renamed");
    GetWindowTextW(Form4->Handle(), text, 128);
    EXPECT_EQ(std::u16string(text), u"Renamed");
}

// ---- The drawing handler ----------------------------------------------------------------------

bool Bright(std::uint32_t APixel) {
    return ((APixel >> 16) & 0xFF) > 0xC0 && ((APixel >> 8) & 0xFF) > 0xC0 &&
           (APixel & 0xFF) > 0xC0;
}

// Classic: plain white text inside the button less 14 pixels on the right and 4 at the bottom.
// Composited: the same text with a glow that reaches up to 24 pixels beyond that rectangle.
// The handler asks its own form's button which path is on, whatever Sender says.
TEST_F(KnobshowForm, ButtonTextIsWhiteInThePictureLessItsMargins) {
    TKivoMenuButton* b = Form4->kivoMenuButton;
    const TRect btn(40, 30, 156, 51);
    const TRect text(btn.Left, btn.Top, btn.Right - 14, btn.Bottom - 4);
    const TRect reach(text.Left - 24, text.Top - 24, text.Right + 24, text.Bottom + 24);
    for (bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "composited" : "classic");
        sim::GetSettings().Composition = composited;
        b->SetVisible(true); // attaches afresh, deciding the drawing mode again
        ASSERT_EQ(b->CompositedDrawing(), composited);
        BarCanvas canvas(220, 90);
        canvas.Bitmap.Canvas()->SetFont(b->CaptionFont());
        const Image before = canvas.Read();
        const std::size_t objects = sim::LiveGdiObjects();
        Form4->kivoMenuButtonDrawButton(nullptr, canvas.Bitmap.Canvas(), btn);
        EXPECT_EQ(sim::LiveGdiObjects(), objects) << "the handler leaves no GDI object behind";
        const Image after = canvas.Read();
        EXPECT_EQ(canvas.Bitmap.Canvas()->Font()->Color(), clWhite);
        WritePng(after, OutputPath(std::string("knobshow/text-") +
                                   (composited ? "composited" : "classic") + ".png"));
        int bright = 0, brightOutside = 0, beyondGlow = 0, soft = 0;
        for (int y = 0; y < after.Height; ++y)
            for (int x = 0; x < after.Width; ++x) {
                const std::uint32_t p = after.At(x, y);
                if (p == before.At(x, y))
                    continue;
                beyondGlow += !reach.Contains(TPoint(x, y));
                soft += !text.Contains(TPoint(x, y));
                if (Bright(p)) {
                    ++bright;
                    brightOutside += !text.Contains(TPoint(x, y));
                }
            }
        EXPECT_GT(bright, 20);
        EXPECT_EQ(beyondGlow, 0);
        if (composited) {
            EXPECT_GT(soft, 0) << "the glow reaches beyond the text rectangle";
        } else {
            EXPECT_EQ(soft, 0);
            EXPECT_EQ(brightOutside, 0);
        }
    }

    // Too narrow for the text: cut with an ellipsis, still on one line inside the rectangle.
    sim::GetSettings().Composition = false;
    b->SetVisible(true);
    BarCanvas canvas(220, 90);
    canvas.Bitmap.Canvas()->SetFont(b->CaptionFont());
    const TRect narrow(40, 30, 40 + 14 + 30, 51);
    Form4->kivoMenuButtonDrawButton(nullptr, canvas.Bitmap.Canvas(), narrow);
    const Image cut = canvas.Read();
    int inside = 0, outside = 0;
    const TRect narrowText(narrow.Left, narrow.Top, narrow.Right - 14, narrow.Bottom - 4);
    for (int y = 0; y < cut.Height; ++y)
        for (int x = 0; x < cut.Width; ++x)
            if (cut.At(x, y) & 0x00FFFFFFu)
                (narrowText.Contains(TPoint(x, y)) ? inside : outside) += 1;
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

// ---- The running form -------------------------------------------------------------------------

// The form shown and in front, as the program runs it. Points are in the window rectangle.
class KnobshowRunning : public KnobshowDesktop {
protected:
    void ShowMainForm() {
        Form4->Show();
        sim::PumpMessages();
        ASSERT_EQ(GetForegroundWindow(), Form4->Handle());
    }
    POINT AtWindow(int AX, int AY) const {
        RECT r{};
        GetWindowRect(Form4->Handle(), &r);
        return POINT{r.left + AX, r.top + AY};
    }
    void MoveTo(int AX, int AY) {
        const POINT p = AtWindow(AX, AY);
        sim::MouseMove(p.x, p.y);
        sim::PumpMessages();
    }
    void Press() {
        sim::MouseDown();
        sim::PumpMessages();
    }
    void Release() {
        sim::MouseUp();
        sim::PumpMessages();
    }
    // The top of the window's picture on the screen: the caption bar and what opens below it.
    // The screen is opaque, as a snap writes it, though plain GDI drawing leaves alpha 0.
    Image WindowTop(int AHeight) const {
        sim::ComposeScreen();
        const std::uint32_t* screen = sim::ScreenPixels();
        const int width = sim::GetSettings().ScreenWidth;
        RECT r{};
        GetWindowRect(Form4->Handle(), &r);
        Image out;
        out.Width = r.right - r.left;
        out.Height = AHeight;
        for (int y = r.top; y < r.top + AHeight; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.Pixels.push_back(screen[std::size_t(y) * width + x] | 0xFF000000u);
        return out;
    }
};

class KnobshowMenus : public KnobshowRunning {
protected:
    void SetUp() override {
        KnobshowRunning::SetUp();
        CreateMainForm();
        ShowMainForm();
    }
};

// The icon lies under the button's left end; with AllowSystemMenu a press there is the
// system's: its own menu opens under the icon, the button stays merely hovered, and Close ends
// the program.
TEST_F(KnobshowMenus, PressOverTheIconOpensTheSystemMenu) {
    HMENU opened = nullptr;
    sim::SetMessageHook([&](HWND AWindow, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
        if (AWindow == Form4->Handle() && AMsg == WM_INITMENUPOPUP && HIWORD(ALParam) == 1)
            opened = reinterpret_cast<HMENU>(AWParam);
    });
    const HWND window = Form4->Handle();
    TKivoMenuButton* b = Form4->kivoMenuButton;
    MoveTo(15, 11);
    ASSERT_EQ(b->State(), TKivoMenuButton::StateHovered) << "the icon is under the button";
    bool checked = false;
    Then([&] {
        checked = true;
        ASSERT_TRUE(sim::MenuOpen());
        EXPECT_EQ(b->State(), TKivoMenuButton::StateHovered);
        EXPECT_EQ(opened, GetSystemMenu(window, FALSE));
        EXPECT_EQ(GetMenuItemCount(opened), 7); // six commands and a separator
        EXPECT_FALSE(sim::ChooseMenuItem(u"New")) << "not the application menu";
        EXPECT_FALSE(sim::ChooseMenuItem(u"Restore")) << "the system's, greyed while normal";
        EXPECT_TRUE(sim::ChooseMenuItem(u"Close"));
    });
    Press();
    sim::SetMessageHook({});
    EXPECT_TRUE(checked);
    const POINT icon = AtWindow(4, 4 + 22);
    EXPECT_EQ(Events, (std::vector<std::string>{"menu: " + std::to_string(icon.x) + " " +
                                                std::to_string(icon.y)}));
    EXPECT_TRUE(Application->Terminated());
}

// A press on the button's own part opens the application menu with the button down; whatever
// is chosen, no click follows and the button comes back up.
TEST_F(KnobshowMenus, PressOnTheButtonOpensTheApplicationMenuWithTheButtonDown) {
    TKivoMenuButton* b = Form4->kivoMenuButton;
    // The program has no click handler; one is put in to show that none would be called.
    int clicks = 0;
    b->SetOnClick(TNotifyEvent::FromLambda([&](TObject*) { ++clicks; }, this));
    MoveTo(60, 11);
    ASSERT_EQ(b->State(), TKivoMenuButton::StateHovered);
    Then([&] {
        ASSERT_TRUE(sim::MenuOpen());
        EXPECT_EQ(b->State(), TKivoMenuButton::StateDown);
        EXPECT_TRUE(sim::ChooseMenuItem(u"Save"));
    });
    Press();
    // The menu's closing put the button back up, so the release finds it merely hovered.
    Release();
    EXPECT_EQ(b->State(), TKivoMenuButton::StateHovered);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(Application->Terminated());
    const TRect r = b->GetButtonScreenRect();
    EXPECT_EQ(Events, (std::vector<std::string>{"menu: " + std::to_string(r.Left) + " " +
                                                std::to_string(r.Bottom)}));
    EXPECT_EQ(b->GetButtonRect(), TRect(3, 1, 119, 22));
    b->SetOnClick({});
}

// A caption lower than the pictures: the button switches to its small pictures in every look.
class KnobshowSmallCaption : public KnobshowRunning, public ::testing::WithParamInterface<Look> {};

TEST_P(KnobshowSmallCaption, DrawsTheSmallPictures) {
    const Look& look = GetParam();
    sim::Metrics& m = sim::GetSettings().Metrics;
    m.CyCaption = 16;
    m.CySize = 16;
    m.CxSize = 20;
    sim::GetSettings().Composition = look.Composition;
    sim::GetSettings().Themes = look.Themes;
    CreateMainForm();
    ShowMainForm();
    TKivoMenuButton* b = Form4->kivoMenuButton;
    ASSERT_EQ(b->CompositedDrawing(), look.Composition);
    EXPECT_TRUE(b->SmallSizeDrawing());
    const TRect btn = b->GetButtonRect();
    EXPECT_EQ(btn.Bottom, 4 + 16 - 1);

    const Image top = WindowTop(60);
    EXPECT_TRUE(MatchesReference(top, "knobshow/" + look.Name + "/small-caption", {8, 24}));

    // Right of the text, where the drop-down arrow is, the small picture's opaque pixels show
    // as they are. The glow of the composited text reaches there, so only without it.
    if (look.Composition)
        return;
    auto* small = static_cast<TPngImage*>(b->PictureSmall()->Graphic());
    auto* large = static_cast<TPngImage*>(b->Picture()->Graphic());
    int checked = 0, wrong = 0, unlikeLarge = 0;
    for (int y = btn.Top; y < btn.Bottom; ++y)
        for (int x = btn.Right - 14; x < btn.Right; ++x) {
            const std::uint32_t rgba = small->PixelRgba(x - btn.Left, y - btn.Top);
            if ((rgba & 0xFF) != 0xFF)
                continue;
            ++checked;
            const std::uint32_t rgb = rgba >> 8;
            wrong += (top.At(x, y) & 0x00FFFFFFu) != rgb;
            unlikeLarge += large->PixelRgba(x - btn.Left, y - btn.Top) != rgba;
        }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(unlikeLarge, 0) << "the check could not tell the two sizes apart";
}

// The Windows 7 looks: the case sets the desktop's settings in this process, which the flat
// looks choose through the program's options.
INSTANTIATE_TEST_SUITE_P(Looks, KnobshowSmallCaption,
                         ::testing::ValuesIn(kLooks.begin(), kLooks.begin() + 3),
                         [](const ::testing::TestParamInfo<Look>& AInfo) {
                             // A test name takes letters, digits and underscores only.
                             std::string name = AInfo.param.Name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- The program ------------------------------------------------------------------------------

// The system menu, opened over the icon, works the window: maximise, restore, close. A choice
// the menu does not hold would stop the run with status 2.
TEST(KnobshowProgram, SystemMenuOverTheIconWorksTheWindowInEveryLook) {
    const ProgramFacts& p = ThisProgram();
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.Name);
        const ProgramRun run = RunScript("system-menu-" + look.Name,
                                         "wmove 15 11\npress\nchoose Maximize\nrelease\n"
                                         "wait 600\nsnap maximized\n"
                                         "wmove 15 11\npress\nchoose Restore\nrelease\n"
                                         "wait 600\nsnap restored\n"
                                         "wmove 15 11\npress\nchoose Close\nsnap never\n",
                                         look.Options);
        EXPECT_EQ(run.Status, 0);
        // Maximised, the window's frame lies beyond the screen's edges. The menu opens under
        // the icon's slot: at the frame, below the caption (the flat frames' 8 and 31).
        const std::string restored = "menu: " + (look.Flat ? p.At(look, 8, 31) : p.At(4, 26));
        EXPECT_EQ(run.Lines,
                  (std::vector<std::string>{restored, look.Flat ? "menu: 0 23" : "menu: 0 22",
                                            restored, "closed"}));
        EXPECT_FALSE(
            std::filesystem::exists(ScriptOutput("system-menu-" + look.Name) + "/never.png"));
    }
}

} // namespace
