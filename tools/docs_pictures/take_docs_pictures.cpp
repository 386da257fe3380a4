// Takes the help's pictures (docs/pictures): small forms with the caption-bar components on the
// simulated desktop, each in one look and one state, cut out of the screen round the caption.
//
//   take_docs_pictures OUTDIR
//
// Every picture is a row of kShots: its name, the look, the component and what differs from the
// usual form, what happens before the picture is taken, and how it is cut. The forms are built
// in code as a program would build them, with the demonstration art (demos/art). Before each
// picture the tool checks that the state it shows is there (the button hovered or down, the menu
// open, the keyboard's focus, the small pictures): a change in the components then stops the
// run instead of leaving a picture that no longer shows what its name says.
//
// The pictures are 8-bit RGBA, written the same way every time, so that pictures that did not
// change give no difference to commit.

#include "KivoMenuButton.h"
#include "KivoToolbar.h"
#include "KivoUtils.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/PngImage.h"
#include "vcl/Streams.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winapi/sim.h"
#include "winutil/Win32.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---- Looks -------------------------------------------------------------------------------------

// A release of Windows with its frame settings, as the programs' --windows-version,
// --composition, --themes and --app-mode options choose them.
struct Look {
    DWORD Major = 6, Minor = 1, Build = 0;
    bool Composition = true, Themes = true;
    bool Light = true; // the user's app mode (Windows 10 and later)
    // A caption lower than the application picture, as a person may set the title bar's size
    // and font in the appearance settings.
    bool SmallCaption = false;
};
constexpr Look kGlass{};
constexpr Look kGlassSmallCaption{6, 1, 0, true, true, true, true};
constexpr Look kThemed{6, 1, 0, false, true};
constexpr Look kClassic{6, 1, 0, false, false};
constexpr Look kWindows10{10, 0, 19045};
constexpr Look kWindows11{10, 0, 22631};
constexpr Look kWindows11Dark{10, 0, 22631, true, true, false};

void UseLook(const Look& ALook) {
    sim::Settings& settings = sim::GetSettings();
    settings.Composition = ALook.Composition;
    settings.Themes = ALook.Themes;
    sim::SelectRelease(ALook.Major, ALook.Minor, ALook.Build);
    settings.AppsUseLightTheme = ALook.Light;
    if (ALook.SmallCaption) {
        // 16 rows with a 7-point font, the caption buttons to match.
        settings.Metrics.CyCaption = 16;
        settings.Metrics.CySize = 16;
        settings.Metrics.CxSize = 20;
        settings.CaptionFontHeight = -9;
    }
}

// ---- The art -----------------------------------------------------------------------------------

std::unique_ptr<TPngImage> LoadArt(const std::string& AName) {
    const std::string path = std::string(KIVO_DEMO_ART_DIR) + "/" + AName;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
    TMemoryStream stream(std::move(data));
    auto image = std::make_unique<TPngImage>();
    image->LoadFromStream(stream);
    return image;
}

// A copy of AImage with each pixel's colour changed by AChange (red, green, blue, alpha).
template <class F> std::unique_ptr<TPngImage> Recoloured(const TPngImage& AImage, F AChange) {
    std::vector<std::uint8_t> pixels = AImage.Pixels();
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        AChange(&pixels[i]);
    auto image = std::make_unique<TPngImage>();
    image->SetPixels(AImage.Width(), AImage.Height(), std::move(pixels));
    return image;
}

// The art has no disabled application picture: a pale grey copy of the normal one stands for it,
// as a program would make one.
std::unique_ptr<TPngImage> Greyed(const TPngImage& AImage) {
    return Recoloured(AImage, [](std::uint8_t* APixel) {
        const int grey = (APixel[0] * 30 + APixel[1] * 59 + APixel[2] * 11) / 100;
        const auto pale = static_cast<std::uint8_t>(128 + grey / 2);
        APixel[0] = APixel[1] = APixel[2] = pale;
        APixel[3] = static_cast<std::uint8_t>(APixel[3] * 3 / 4);
    });
}

// The highlight behind a command button that is held down: the hover highlight, darker.
std::unique_ptr<TPngImage> Darkened(const TPngImage& AImage) {
    return Recoloured(AImage, [](std::uint8_t* APixel) {
        for (int c = 0; c < 3; ++c)
            APixel[c] = static_cast<std::uint8_t>(APixel[c] * 3 / 5);
        APixel[3] = static_cast<std::uint8_t>(std::min(255, APixel[3] * 3 / 2));
    });
}

struct Art {
    std::unique_ptr<TPngImage> App = LoadArt("app_normal.png");
    std::unique_ptr<TPngImage> AppHovered = LoadArt("app_hovered.png");
    std::unique_ptr<TPngImage> AppPressed = LoadArt("app_pressed.png");
    std::unique_ptr<TPngImage> AppDisabled = Greyed(*App);
    std::unique_ptr<TPngImage> AppSmall = LoadArt("app_small_normal.png");
    std::unique_ptr<TPngImage> AppSmallHovered = LoadArt("app_small_hovered.png");
    std::unique_ptr<TPngImage> AppSmallPressed = LoadArt("app_small_pressed.png");
    std::unique_ptr<TPngImage> New = LoadArt("cmd_new.png");
    std::unique_ptr<TPngImage> Open = LoadArt("cmd_open.png");
    std::unique_ptr<TPngImage> Save = LoadArt("cmd_save.png");
    std::unique_ptr<TPngImage> Highlight = LoadArt("hover_highlight.png");
    std::unique_ptr<TPngImage> HighlightDown = Darkened(*Highlight);
};

// ---- The forms ---------------------------------------------------------------------------------

// The window's place and size on the 1280 × 800 screen: wide enough that the caption after the
// toolbar still shows whole between the wide caption buttons of Windows 10 and 11.
constexpr int kWindowLeft = 100, kWindowTop = 100, kWindowWidth = 440, kWindowHeight = 200;
constexpr char16_t kFormCaption[] = u"Notes";

// The toolbar's buttons, in the collection's order.
enum ToolbarButton { kApp, kSeparator, kNew, kOpen, kSave };

// Barshow's measures: the application picture's right 14 pixels hold the drop-down arrow and
// its bottom 4 the shadow, so the caption stays clear of both; the 22 × 22 highlight drawn 3
// pixels above a 22-pixel button frames its 16 × 16 picture at OffsetX 3 evenly.
constexpr int kAppCaptionRightMargin = 14;
constexpr int kAppCaptionBottomMargin = 4;
constexpr int kHighlightRise = 3;
constexpr int kGlowSize = 24;
constexpr int kCommandWidth = 22;
constexpr int kCommandPictureOffset = 3;
constexpr int kSeparatorWidth = 20;

struct Scene {
    TForm* Form = nullptr;
    TPopupMenu* Menu = nullptr;
    TKivoToolbar* Toolbar = nullptr;       // on the toolbar's form, else nil
    TKivoMenuButton* MenuButton = nullptr; // on the menu button's form, else nil

    TKivoButton* Button(int AIndex) const { return Toolbar->Buttons()->Items(AIndex); }
};

TPopupMenu* NewAppMenu(TComponent* AOwner) {
    auto* menu = new TPopupMenu(AOwner);
    const struct {
        const char16_t* Caption;
        TShortCut Key;
    } items[] = {{u"New", scCtrl | 'N'},
                 {u"Open", scCtrl | 'O'},
                 {u"Save", scCtrl | 'S'},
                 {u"-", 0},
                 {u"Exit", scAlt | VK_F4}};
    for (const auto& entry : items) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(entry.Caption);
        item->SetShortCut(entry.Key);
        menu->Items()->Add(item);
    }
    return menu;
}

TForm* NewForm() {
    auto* form = new TForm(Application);
    form->SetBounds(kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight);
    form->SetCaption(kFormCaption);
    return form;
}

// The application button draws its caption over its picture, and a command button under the
// mouse gets the highlight behind its picture, darker while it is held down: what barshow does
// in its drawing events.
void DrawAppCaption(TForm* AForm, TKivoToolbar* AToolbar, TKivoButton* AButton, TCanvas* ACanvas,
                    TRect ABtnRect) {
    if (AButton != AToolbar->FirstButton())
        return;
    constexpr UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    TRect r = ABtnRect;
    r.Right -= AForm->ScaleForDpi(kAppCaptionRightMargin);
    r.Bottom -= AForm->ScaleForDpi(kAppCaptionBottomMargin);
    ACanvas->Font()->SetColor(clWhite);
    if (AToolbar->CompositedDrawing()) {
        // The white glow that lifts the text off glass would only smear a dark caption.
        DrawGlowText(ACanvas, AButton->Caption(), r, format, clWhite,
                     AToolbar->DarkFrame() ? 0 : AForm->ScaleForDpi(kGlowSize), false);
    } else {
        RECT rect = r;
        DrawTextW(ACanvas->Handle(), winutil::Wide(AButton->Caption().c_str()),
                  static_cast<int>(AButton->Caption().size()), &rect, format);
    }
}

void DrawHighlight(const Art& AArt, TForm* AForm, TKivoToolbar* AToolbar, TKivoButton* AButton,
                   TCanvas* ACanvas, TRect ABtnRect) {
    if (!AButton->HasImage() || AButton == AToolbar->FirstButton() ||
        AButton != AToolbar->Hovered())
        return;
    TPngImage* highlight =
        AButton->State() == kbsDown ? AArt.HighlightDown.get() : AArt.Highlight.get();
    AlphaDrawGraphic(highlight, ACanvas, ABtnRect.Left,
                     ABtnRect.Top - AForm->ScaleForDpi(kHighlightRise));
}

// The usual toolbar: the application button "Demo app" with its menu, a separator, three
// command buttons, and the form's caption after them. ASetUp changes it before it is attached.
Scene NewToolbarForm(const Art& AArt, void (*ASetUp)(Scene&)) {
    Scene scene;
    scene.Form = NewForm();
    scene.Form->Show();
    scene.Menu = NewAppMenu(scene.Form);
    auto* toolbar = new TKivoToolbar(scene.Form);
    scene.Toolbar = toolbar;
    toolbar->SetFollowAppMode(true);
    toolbar->SetShowCaption(kscpAfterButtons);

    TKivoButton* app = toolbar->Buttons()->Add();
    app->SetCaption(u"Demo app");
    app->Picture()->SetGraphic(AArt.App.get());
    app->PictureHovered()->SetGraphic(AArt.AppHovered.get());
    app->PictureDown()->SetGraphic(AArt.AppPressed.get());
    app->PictureDisabled()->SetGraphic(AArt.AppDisabled.get());
    app->PictureSmall()->SetGraphic(AArt.AppSmall.get());
    app->PictureSmallHovered()->SetGraphic(AArt.AppSmallHovered.get());
    app->PictureSmallDown()->SetGraphic(AArt.AppSmallPressed.get());
    app->SetDropDownMenu(scene.Menu);

    TKivoButton* separator = toolbar->Buttons()->Add();
    separator->SetCaption(u"-");
    separator->SetButtonWidth(kSeparatorWidth);

    const struct {
        const char16_t* Caption;
        const char16_t* Hint;
        TPngImage* Picture;
    } commands[] = {{u"New", u"New file", AArt.New.get()},
                    {u"Open", u"Open file", AArt.Open.get()},
                    {u"Save", u"Save file", AArt.Save.get()}};
    for (const auto& command : commands) {
        TKivoButton* button = toolbar->Buttons()->Add();
        button->SetCaption(command.Caption);
        button->SetHint(command.Hint);
        button->SetButtonWidth(kCommandWidth);
        button->Picture()->SetGraphic(command.Picture);
        button->SetOffsetX(kCommandPictureOffset);
    }

    TForm* form = scene.Form;
    const Art* art = &AArt;
    toolbar->SetOnBeforeDrawButton(TKivoButtonBeforeDrawEvent::FromLambda(
        [form, art](TObject* ASender, TKivoButton* AButton, TCanvas* const ACanvas, TRect ABtnRect,
                    TRect, TKivoDefaultDrawingKind&) {
            DrawHighlight(*art, form, static_cast<TKivoToolbar*>(ASender), AButton, ACanvas,
                          ABtnRect);
        }));
    toolbar->SetOnDrawButton(
        TKivoButtonDrawEvent::FromLambda([form](TObject* ASender, TKivoButton* AButton,
                                                TCanvas* const ACanvas, TRect ABtnRect, TRect) {
            DrawAppCaption(form, static_cast<TKivoToolbar*>(ASender), AButton, ACanvas, ABtnRect);
        }));
    if (ASetUp != nullptr)
        ASetUp(scene);
    toolbar->SetVisible(true);
    return scene;
}

// The usual menu button: the application picture alone, its menu, the caption after it. ASetUp
// changes it before it is attached.
Scene NewMenuButtonForm(const Art& AArt, void (*ASetUp)(Scene&)) {
    Scene scene;
    scene.Form = NewForm();
    scene.Form->Show();
    scene.Menu = NewAppMenu(scene.Form);
    auto* button = new TKivoMenuButton(scene.Form);
    scene.MenuButton = button;
    button->SetFollowAppMode(true);
    button->SetShowCaption(kscpAfterButtons);
    button->Picture()->SetGraphic(AArt.App.get());
    button->PictureHovered()->SetGraphic(AArt.AppHovered.get());
    button->PictureDown()->SetGraphic(AArt.AppPressed.get());
    button->PictureSmall()->SetGraphic(AArt.AppSmall.get());
    button->PictureSmallHovered()->SetGraphic(AArt.AppSmallHovered.get());
    button->PictureSmallDown()->SetGraphic(AArt.AppSmallPressed.get());
    button->SetDropDownMenu(scene.Menu);
    if (ASetUp != nullptr)
        ASetUp(scene);
    button->SetVisible(true);
    return scene;
}

// ---- The pictures ------------------------------------------------------------------------------

enum class Component { Toolbar, MenuButton };

enum class Before {
    Nothing,
    Hover,         // the mouse over the button
    Press,         // the left button held down on it
    OpenMenu,      // pressed: its drop-down menu opens, and the picture is taken while it is open
    KeyboardFocus, // F10, then Right: the keyboard's focus on the first button after the first
};

enum class Crop {
    Caption,        // the caption with a margin of the desktop round the top of the window
    CaptionAndMenu, // the same, down to below the open menu
    Button,         // the button alone, over the caption's height
};

struct Shot {
    const char* Name;
    Look Desktop;
    Component What;
    void (*SetUp)(Scene&); // what differs from the usual component; nullptr for nothing
    Before Action;
    int Button; // the toolbar button the action and the area are about
    Crop Area;
};

// The application button's picture alone, without the caption drawn over it.
void PictureOnly(Scene& AScene) {
    AScene.Toolbar->SetOnDrawButton({});
}

void NoDropDown(Scene& AScene) {
    if (AScene.Toolbar != nullptr)
        AScene.Button(kApp)->SetDropDownMenu(nullptr);
    else
        AScene.MenuButton->SetDropDownMenu(nullptr);
}

// clang-format off
const Shot kShots[] = {
    // The toolbar in every look.
    {"toolbar-glass", kGlass, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"toolbar-themed", kThemed, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"toolbar-classic", kClassic, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"toolbar-windows10", kWindows10, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"toolbar-windows11", kWindows11, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"toolbar-windows11-dark", kWindows11Dark, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    // Its states.
    {"toolbar-hovered", kGlass, Component::Toolbar, nullptr, Before::Hover, kOpen, Crop::Caption},
    {"toolbar-pressed", kGlass, Component::Toolbar, nullptr, Before::Press, kOpen, Crop::Caption},
    {"toolbar-dropdown", kGlass, Component::Toolbar, nullptr, Before::OpenMenu, kApp, Crop::CaptionAndMenu},
    {"toolbar-small-caption", kGlassSmallCaption, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"toolbar-keyboard-focus", kGlass, Component::Toolbar, nullptr, Before::KeyboardFocus, kNew, Crop::Caption},
    // Where the caption goes, drawn by the component on the themed frame.
    {"caption-none", kThemed, Component::Toolbar,
     [](Scene& S) { S.Toolbar->SetShowCaption(kscpNone); }, Before::Nothing, kApp, Crop::Caption},
    {"caption-hidden", kThemed, Component::Toolbar,
     [](Scene& S) { S.Toolbar->SetShowCaption(kscpHidden); }, Before::Nothing, kApp, Crop::Caption},
    {"caption-before-buttons", kThemed, Component::Toolbar,
     [](Scene& S) {
         // Room for the caption left of the bar.
         S.Toolbar->SetOffsetX(90);
         S.Toolbar->SetShowCaption(kscpBeforeButtons);
     },
     Before::Nothing, kApp, Crop::Caption},
    {"caption-after-buttons", kThemed, Component::Toolbar, nullptr, Before::Nothing, kApp, Crop::Caption},
    {"caption-align-left", kThemed, Component::Toolbar,
     [](Scene& S) { S.Toolbar->SetCaptionAlignment(taLeftJustify); }, Before::Nothing, kApp, Crop::Caption},
    {"caption-align-center", kThemed, Component::Toolbar,
     [](Scene& S) { S.Toolbar->SetCaptionAlignment(taCenter); }, Before::Nothing, kApp, Crop::Caption},
    {"caption-align-right", kThemed, Component::Toolbar,
     [](Scene& S) { S.Toolbar->SetCaptionAlignment(taRightJustify); }, Before::Nothing, kApp, Crop::Caption},
    // The menu button.
    {"menubutton-glass", kGlass, Component::MenuButton, nullptr, Before::Nothing, 0, Crop::Caption},
    {"menubutton-themed", kThemed, Component::MenuButton, nullptr, Before::Nothing, 0, Crop::Caption},
    {"menubutton-classic", kClassic, Component::MenuButton, nullptr, Before::Nothing, 0, Crop::Caption},
    {"menubutton-windows11", kWindows11, Component::MenuButton, nullptr, Before::Nothing, 0, Crop::Caption},
    {"menubutton-hovered", kGlass, Component::MenuButton, nullptr, Before::Hover, 0, Crop::Caption},
    // Held down without a menu: with one, the press opens it.
    {"menubutton-pressed", kGlass, Component::MenuButton, NoDropDown, Before::Press, 0, Crop::Caption},
    {"menubutton-menu-open", kGlass, Component::MenuButton, nullptr, Before::OpenMenu, 0, Crop::CaptionAndMenu},
    // One toolbar button's pictures by state.
    {"pictures-normal", kGlass, Component::Toolbar, PictureOnly, Before::Nothing, kApp, Crop::Button},
    {"pictures-hovered", kGlass, Component::Toolbar, PictureOnly, Before::Hover, kApp, Crop::Button},
    {"pictures-down", kGlass, Component::Toolbar,
     [](Scene& S) { PictureOnly(S); NoDropDown(S); }, Before::Press, kApp, Crop::Button},
    {"pictures-disabled", kGlass, Component::Toolbar,
     [](Scene& S) { PictureOnly(S); S.Button(kApp)->SetEnabled(false); }, Before::Nothing, kApp, Crop::Button},
};
// clang-format on

// ---- Taking a picture ----------------------------------------------------------------------

// Round the window, and below its caption, so much of the desktop and the client area shows.
constexpr int kDesktopMargin = 10;
constexpr int kClientRows = 10;
// Left, right and above a button in a close cut (which ends where the caption ends).
constexpr int kButtonMargin = 8;

// What shows of the window on the screen: flat frames have invisible resize borders.
RECT VisibleFrame(HWND AWindow) {
    RECT r{};
    if (DwmGetWindowAttribute(AWindow, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r) != S_OK)
        GetWindowRect(AWindow, &r);
    return r;
}

// The open popup menu's window: the topmost visible one that is not the form's. An empty
// rectangle when there is none.
RECT OpenMenuRect(HWND AForm) {
    RECT r{};
    for (HWND window : sim::WindowsInZOrder())
        if (window != AForm && IsWindowVisible(window)) {
            GetWindowRect(window, &r);
            break;
        }
    return r;
}

TRect ButtonScreenRect(const Scene& AScene, int AButton) {
    if (AScene.Toolbar != nullptr)
        return AScene.Toolbar->GetDisplayRect(AScene.Button(AButton), TKivoButtonArea::Button);
    return AScene.MenuButton->GetButtonScreenRect();
}

RECT CutRect(const Scene& AScene, const Shot& AShot) {
    const HWND window = AScene.Form->Handle();
    const RECT frame = VisibleFrame(window);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    RECT r{frame.left - kDesktopMargin, frame.top - kDesktopMargin, frame.right + kDesktopMargin,
           client.y + kClientRows};
    if (AShot.Area == Crop::CaptionAndMenu) {
        r.bottom = std::max(r.bottom, OpenMenuRect(window).bottom + kDesktopMargin);
    } else if (AShot.Area == Crop::Button) {
        const TRect button = ButtonScreenRect(AScene, AShot.Button);
        r = RECT{button.Left - kButtonMargin, frame.top - kButtonMargin,
                 button.Right + kButtonMargin, client.y};
    }
    const RECT screen = sim::DisplayScreen();
    IntersectRect(&r, &r, &screen);
    return r;
}

// A part of the screen, opaque 8-bit RGBA rows.
struct Picture {
    int Width = 0, Height = 0;
    std::vector<png_byte> Rgba;
};

// Composes the screen and copies ACut of it.
Picture Capture(const RECT& ACut) {
    sim::ComposeScreen();
    const RECT screen = sim::DisplayScreen();
    const std::uint32_t* pixels = sim::ScreenPixels(); // B, G, R, A in memory
    const int stride = screen.right - screen.left;
    Picture picture{ACut.right - ACut.left, ACut.bottom - ACut.top, {}};
    picture.Rgba.reserve(std::size_t(picture.Width) * picture.Height * 4);
    for (int y = ACut.top; y < ACut.bottom; ++y)
        for (int x = ACut.left; x < ACut.right; ++x) {
            const std::uint32_t pixel = pixels[std::size_t(y) * stride + x];
            picture.Rgba.push_back(static_cast<png_byte>(pixel >> 16));
            picture.Rgba.push_back(static_cast<png_byte>(pixel >> 8));
            picture.Rgba.push_back(static_cast<png_byte>(pixel));
            picture.Rgba.push_back(255);
        }
    return picture;
}

void WritePng(const Picture& APicture, const std::string& APath) {
    if (APicture.Rgba.empty())
        throw std::runtime_error("nothing to write to " + APath);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(APicture.Width);
    image.height = png_uint_32(APicture.Height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, APath.c_str(), 0, APicture.Rgba.data(), 0, nullptr))
        throw std::runtime_error(APath + ": " + image.message);
}

void Pump() {
    sim::PumpMessages();
}

void Keys(int AKey) {
    sim::KeyDown(AKey);
    sim::KeyUp(AKey);
}

void Require(bool ACondition, const char* AWhat) {
    if (!ACondition)
        throw std::runtime_error(std::string("not as the picture should show it: ") + AWhat);
}

bool Hovered(const Scene& AScene, int AButton) {
    if (AScene.Toolbar != nullptr)
        return AScene.Toolbar->Hovered() == AScene.Button(AButton);
    return AScene.MenuButton->State() == TKivoMenuButton::StateHovered;
}

bool Down(const Scene& AScene, int AButton) {
    if (AScene.Toolbar != nullptr)
        return AScene.Button(AButton)->State() == kbsDown;
    return AScene.MenuButton->State() == TKivoMenuButton::StateDown;
}

const TKivoCaptionBar& Bar(const Scene& AScene) {
    return AScene.Toolbar != nullptr ? AScene.Toolbar->CaptionBar()
                                     : AScene.MenuButton->CaptionBar();
}

// Brings the form into the state the shot shows and takes the picture there. A menu and keyboard
// mode run modal loops that wait for input: the picture is taken from the input provider, which
// the loop calls once everything is painted, and the loop is then left as a person would leave
// it. Nothing may raise in there, where the form's window procedure is running: what is seen is
// noted, and checked once the loop is over.
Picture Perform(const Scene& AScene, const Shot& AShot) {
    const TRect button = ButtonScreenRect(AScene, AShot.Button);
    const POINT centre{(button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2};
    auto take = [&] { return Capture(CutRect(AScene, AShot)); };
    Picture picture;
    switch (AShot.Action) {
    case Before::Nothing:
        picture = take();
        break;
    case Before::Hover:
        sim::MouseMove(centre.x, centre.y);
        Pump();
        Require(Hovered(AScene, AShot.Button), "the button is hovered");
        picture = take();
        break;
    case Before::Press:
        sim::MouseMove(centre.x, centre.y);
        Pump();
        sim::MouseDown();
        Pump();
        Require(Down(AScene, AShot.Button), "the button is down");
        picture = take();
        sim::MouseUp();
        Pump();
        break;
    case Before::OpenMenu: {
        bool open = false, down = false;
        sim::SetInputProvider([&] {
            if (open || !sim::MenuOpen())
                return false;
            open = true;
            down = Down(AScene, AShot.Button);
            picture = take();
            return sim::DismissMenu();
        });
        sim::MouseMove(centre.x, centre.y);
        Pump();
        sim::MouseDown();
        Pump();
        sim::SetInputProvider({});
        sim::MouseUp();
        Pump();
        Require(open, "the menu opens");
        Require(down, "the button is down while its menu is open");
        break;
    }
    case Before::KeyboardFocus: {
        int step = 0, focus = -1;
        sim::SetInputProvider([&] {
            switch (step++) {
            case 0:
                Keys(VK_RIGHT);
                return true;
            case 1:
                focus = Bar(AScene).KeyboardFocus();
                picture = take();
                Keys(VK_ESCAPE);
                return true;
            default:
                return false;
            }
        });
        Keys(VK_F10);
        Pump();
        sim::SetInputProvider({});
        Require(step >= 2, "keyboard mode");
        Require(focus == AShot.Button, "the keyboard's focus");
        break;
    }
    }
    return picture;
}

// Puts the application and the desktop back however a shot ends.
struct ShotStage {
    std::vector<std::string> Events;
    ShotStage() {
        sim::ResetSettings();
        sim::ResetDesktop();
        sim::SetEventSink([this](const std::string& ALine) { Events.push_back(ALine); });
        Application->Initialize();
    }
    ~ShotStage() {
        Application->DestroyForms();
        sim::SetInputProvider({});
        sim::SetEventSink({});
        sim::ResetDesktop();
    }
};

void TakeShot(const Art& AArt, const Shot& AShot, const std::filesystem::path& AFolder) {
    ShotStage stage;
    UseLook(AShot.Desktop);
    // The mouse away from the form, so that nothing is hovered but what the shot hovers.
    sim::MouseMove(0, 0);
    Scene scene = AShot.What == Component::Toolbar ? NewToolbarForm(AArt, AShot.SetUp)
                                                   : NewMenuButtonForm(AArt, AShot.SetUp);
    Pump();
    Require(Bar(scene).SmallSize() == AShot.Desktop.SmallCaption, "the pictures' size");

    const Picture picture = Perform(scene, AShot);
    // A message box here would be an error that a window procedure caught.
    for (const std::string& line : stage.Events)
        if (line.rfind("message: ", 0) == 0)
            throw std::runtime_error(line);
    WritePng(picture, (AFolder / (std::string(AShot.Name) + ".png")).string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: take_docs_pictures OUTDIR\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const char* current = "the art";
    try {
        std::filesystem::create_directories(folder);
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        const Art art;
        for (const Shot& shot : kShots) {
            current = shot.Name;
            TakeShot(art, shot, folder);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "take_docs_pictures: %s: %s\n", current, error.what());
        return 1;
    }
    return 0;
}
