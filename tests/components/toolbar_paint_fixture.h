#pragma once
// A form with a caption-bar toolbar on the simulated desktop, driven the way a person would:
// the mouse moves, waits, presses and releases, and the tests look at the window's pixels.
//
// The form's window is 400 × 200 at (100, 100). Buttons carry solid, opaque pictures, so a
// button's look is one colour that both builds of the components draw the same way.

#include "forms_fixture.h"

#include "KivoToolbar.h"
#include "image_compare.h"
#include "vcl/Menus.h"
#include "winapi/sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace kivo::test {

inline constexpr bool kListsFlavour = KIVO_STYLE_SERVICES != 0;
inline const std::string kFlavourName = kListsFlavour ? "lists" : "plain";

// The protected operations, for the tests that call them directly.
class TPaintToolbar : public TKivoToolbar {
public:
    using TKivoToolbar::DrawCaptionText;
    using TKivoToolbar::GetButtonGraphic;
    using TKivoToolbar::GetButtonImages;
    using TKivoToolbar::PaintCaptionBar;
    using TKivoToolbar::TKivoToolbar;
};

// An opaque bitmap of one colour.
inline std::unique_ptr<TBitmap> SolidBitmap(int AWidth, int AHeight, TColor AColor) {
    auto bitmap = std::make_unique<TBitmap>(AWidth, AHeight);
    bitmap->SetPixelFormat(pf24bit);
    bitmap->Canvas()->Brush()->SetColor(AColor);
    bitmap->Canvas()->FillRect(TRect(0, 0, AWidth, AHeight));
    return bitmap;
}

inline void SetSolidPicture(TPicture* APicture, int AWidth, int AHeight, TColor AColor) {
    auto bitmap = SolidBitmap(AWidth, AHeight, AColor);
    APicture->SetGraphic(bitmap.get());
}

// 0xAARRGGBB of an opaque colour, as a window surface holds a drawn picture.
inline std::uint32_t Opaque(TColor AColor) {
    const COLORREF c = ColorToRGB(AColor);
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

inline std::uint32_t Rgb(std::uint32_t APixel) {
    return APixel & 0x00FFFFFFu;
}
inline std::uint32_t RgbOf(TColor AColor) {
    return Opaque(AColor) & 0x00FFFFFFu;
}

// A frame look of the desktop: composited glass, themed without composition, or classic, on
// Windows 7; or the flat frames of Windows 10 and 11, always composited. The toolbar takes a
// different painting path in each of the first three; the flat frames move the bar and the
// caption buttons.
struct Look {
    const char* Name;
    bool Composition;
    bool Themes;
    DWORD Major = 6, Build = 0;
};
inline constexpr Look kGlass{"Glass", true, true};
inline constexpr Look kThemed{"Themed", false, true};
inline constexpr Look kClassic{"Classic", false, false};
inline constexpr Look kWindows10{"Windows10", true, true, 10, 19045};
inline constexpr Look kWindows11{"Windows11", true, true, 10, 22631};
inline constexpr Look kLooks[] = {kGlass, kThemed, kClassic, kWindows10, kWindows11};

inline void PrintTo(const Look& ALook, std::ostream* AOut) {
    *AOut << ALook.Name;
}

// Test names for a suite parameterised over the looks.
inline std::string LookName(const ::testing::TestParamInfo<Look>& AInfo) {
    return AInfo.param.Name;
}

// A popup menu owned by AOwner with the one item ACaption, whose choice runs AOnChoose.
inline TPopupMenu* OneItemMenu(TComponent* AOwner, const char16_t* ACaption = u"First",
                               std::function<void()> AOnChoose = {}) {
    auto* menu = new TPopupMenu(AOwner);
    auto* item = new TMenuItem(menu);
    item->SetCaption(ACaption);
    if (AOnChoose)
        item->SetOnClick(TNotifyEvent::FromLambda([AOnChoose](TObject*) { AOnChoose(); }));
    menu->Items()->Add(item);
    return menu;
}

// AWindow turned mirrored (WS_EX_LAYOUTRTL), or back, as a program turns it: its frame
// recomputed and the messages that follow delivered.
inline void MirrorWindow(HWND AWindow, bool AOn = true) {
    auto ex = static_cast<DWORD>(GetWindowLongPtrW(AWindow, GWL_EXSTYLE));
    ex = AOn ? ex | WS_EX_LAYOUTRTL : ex & ~DWORD(WS_EX_LAYOUTRTL);
    SetWindowLongPtrW(AWindow, GWL_EXSTYLE, static_cast<LONG_PTR>(ex));
    SetWindowPos(AWindow, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    sim::PumpMessages();
}

// Public: the table-driven tests reach the fixture from their case functions.
class PaintDesktop : public FormsDesktop {
public:
    // Composition and themes as the test says; the form and its toolbar are made by Attach.
    void UseLook(bool AComposition, bool AThemes) {
        sim::GetSettings().Composition = AComposition;
        sim::GetSettings().Themes = AThemes;
    }
    void UseLook(const Look& ALook) {
        sim::SelectRelease(ALook.Major, ALook.Major == 6 ? 1 : 0, ALook.Build);
        UseLook(ALook.Composition, ALook.Themes);
    }

    // A shown form with a toolbar of ACount buttons 24 × 16 (red, green, blue, ...), the bar
    // moved right of the icon unless AOffsetX says otherwise. Attached at the end.
    // The mouse starts away from the form: the system re-hit-tests a still cursor after a
    // window changes under it, so a cursor left over a button by an earlier case would hover it.
    void Attach(int ACount = 3, int AOffsetX = 40, TKivoShowCaptionPos AShowCaption = kscpNone) {
        MoveTo(POINT{0, 0});
        Form = new TForm(Application);
        Form->SetBounds(100, 100, 400, 200);
        Form->SetCaption(u"Toolbar test");
        Form->Show();
        Toolbar = new TPaintToolbar(Form);
        Toolbar->SetShowCaption(AShowCaption);
        Toolbar->SetOffsetX(AOffsetX);
        const TColor colors[] = {clRed, clLime, clBlue, clYellow, clFuchsia};
        for (int i = 0; i < ACount; ++i) {
            TKivoButton* button = Toolbar->Buttons()->Add();
            SetSolidPicture(button->Picture(), 24, 16, colors[i % 5]);
        }
        Toolbar->SetVisible(true);
        sim::PumpMessages();
    }

    TKivoButton* Button(int AIndex) const { return Toolbar->Buttons()->Items(AIndex); }
    HWND Window() const { return Form->Handle(); }
    RECT WindowRect() const {
        RECT r{};
        GetWindowRect(Window(), &r);
        return r;
    }

    // The centre of a button's picture area, on the screen.
    POINT Centre(TKivoButton* AButton) const {
        const TRect r = Toolbar->GetDisplayRect(AButton, TKivoButtonArea::Button);
        return POINT{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A window point on the screen.
    POINT AtWindow(int AX, int AY) const {
        const RECT w = WindowRect();
        return POINT{w.left + AX, w.top + AY};
    }

    void MoveTo(POINT AP) {
        sim::MouseMove(AP.x, AP.y);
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
    // Time enough that the next press is not a double click.
    void Wait(DWORD AMilliseconds = 1000) {
        sim::AdvanceClock(AMilliseconds);
        sim::PumpMessages();
    }
    void Click(POINT AP) {
        MoveTo(AP);
        Press();
        Release();
        Wait();
    }

    // The window's own pixels (window coordinates), as its non-client painting left them.
    Image Surface() const {
        HDC dc = GetWindowDC(Window());
        Image image = ReadImage(dc);
        ReleaseDC(Window(), dc);
        return image;
    }
    std::uint32_t SurfaceAt(POINT AScreen) const {
        const RECT w = WindowRect();
        return Surface().At(AScreen.x - w.left, AScreen.y - w.top);
    }

    // The whole screen as a person sees it, written for looking at.
    void Snap(const std::string& AName) const {
        sim::ComposeScreen();
        sim::WriteScreenPng(OutputPath("toolbar/" + kFlavourName + "/" + AName + ".png"));
    }

    TForm* Form = nullptr;
    TPaintToolbar* Toolbar = nullptr;
};

} // namespace kivo::test
