#include "KivoCaptionBar.h"

#include "KivoUtils.h"
#include "winutil/WindowsVersion.h"

namespace kivo::captionbar {

namespace {

// barshow-lists passes the full record; barshow and knobshow the one without
// iPaddedBorderWidth, which older systems also accept.
constexpr UINT kNonClientMetricsSize = KIVO_LISTS_FLAVOUR ? 504 : 500;

const char16_t kEmptyText[] = u"";

// Puts a field of a message back on every path out of the scope, a raised one included.
template <class T> struct Restore {
    T& Field;
    T Saved;
    ~Restore() { Field = Saved; }
};

// The update region of WM_NCPAINT: 0 and 1 stand for the whole frame.
bool IsRegion(WPARAM AUpdate) {
    return AUpdate > 1;
}

} // namespace

const std::vector<std::pair<std::string, std::int64_t>>& CursorIdents() {
    static const std::vector<std::pair<std::string, std::int64_t>> idents = {
        {"crDefault", crDefault}, {"crNone", crNone},
        {"crArrow", crArrow},     {"crCross", crCross},
        {"crIBeam", crIBeam},     {"crSizeNESW", crSizeNESW},
        {"crSizeNS", crSizeNS},   {"crSizeNWSE", crSizeNWSE},
        {"crSizeWE", crSizeWE},   {"crHourGlass", crHourGlass},
        {"crNo", crNo},           {"crHandPoint", crHandPoint},
        {"crSizeAll", crSizeAll}};
    return idents;
}

UINT AlignmentFormat(TAlignment AAlignment) {
    switch (AAlignment) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    default:
        return DT_CENTER;
    }
}

void LoadCaptionFont(TFont* AFont) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    HFONT font = nullptr;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0))
        font = CreateFontIndirectW(&metrics.lfCaptionFont);
    // TFont copies what a handle describes and leaves the handle to its maker.
    const winutil::FontObject guard(font);
    if (font == nullptr)
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    AFont->SetHandle(font);
    AFont->SetColor(clCaptionText);
}

bool StyleEnabled() {
#if KIVO_LISTS_FLAVOUR
    return TStyleManager::ActiveStyle()->Enabled();
#else
    return ThemeServices()->ThemesEnabled();
#endif
}

void DrawCaptionBackground(TCanvas* ACanvas, HWND AWindow, const RECT& AWindowRect,
                           const TRect& AStrip, bool AMaximized) {
    const int cxFrame = GetSystemMetrics(SM_CXFRAME);
    const int cyFrame = GetSystemMetrics(SM_CYFRAME);
    const int cyCaption = GetSystemMetrics(SM_CYCAPTION);
    const int cxSize = GetSystemMetrics(SM_CXSIZE);
    const bool active = ActiveForPainting(AWindow);
    if (StyleEnabled()) {
        TThemedWindow element;
        if (active)
            element = AMaximized ? twMaxCaptionActive : twCaptionActive;
        else
            element = AMaximized ? twMaxCaptionInactive : twCaptionInactive;
        TRect er = TRect(AWindowRect)
                       .Offset(-AWindowRect.left - AStrip.Left, -AWindowRect.top - AStrip.Top);
        er.Bottom = er.Top + cyFrame + cyCaption;
        if (AMaximized)
            er.Top += cyFrame;
#if KIVO_LISTS_FLAVOUR
        TCustomStyleServices* style = TStyleManager::ActiveStyle();
        style->DrawElement(ACanvas->Handle(), style->GetElementDetails(element), er);
#else
        TThemeServices* themes = ThemeServices();
        themes->DrawElement(ACanvas->Handle(), themes->GetElementDetails(element), er);
#endif
        return;
    }
    const TColor start = active ? clActiveCaption : clInactiveCaption;
    const TColor end = active ? clGradientActiveCaption : clGradientInactiveCaption;
    const int width = AWindowRect.right - AWindowRect.left;
    TRect gr(cxFrame, cyFrame, width - cxFrame - 3 * cxSize, cyFrame + cyCaption);
    if (AStrip.Right > gr.Right)
        gr.Right = AStrip.Right;
    GradientFillCanvas(ACanvas, start, end, gr.Offset(-AStrip.Left, -AStrip.Top), gdHorizontal);
}

bool ActiveForPainting(HWND AWindow) {
    return IsWindowEnabled(AWindow) && GetForegroundWindow() == AWindow;
}

bool ActivationChanges(const TMessage& AMessage, TCustomForm* AForm) {
    const bool active = AMessage.Msg == WM_ACTIVATE
                            ? (AMessage.WParam == WA_ACTIVE || AMessage.WParam == WA_CLICKACTIVE)
                            : AMessage.WParam != 0;
    return active != AForm->Active();
}

void RepaintAfterActivation(const TMessage& AMessage, TCustomForm* AForm) {
    if (AMessage.Msg == WM_ACTIVATE)
        AForm->Perform(WM_NCPAINT, 0, 0);
    else
        AForm->Perform(WM_NCPAINT, AMessage.WParam, AMessage.LParam);
}

bool PlacementMaximized(HWND AWindow) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    return GetWindowPlacement(AWindow, &placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}

void SetGlassAttributes(HWND AWindow, bool AAllowNcPaint) {
    if (!DwmCompositionEnabled())
        return;
    const int policy = DWMNCRP_USEWINDOWSTYLE;
    DwmSetWindowAttribute(AWindow, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
    const int allow = AAllowNcPaint ? -1 : 0;
    DwmSetWindowAttribute(AWindow, DWMWA_ALLOW_NCPAINT, &allow, sizeof allow);
}

void HookForm(TCustomForm* AForm, const TWndMethod& AComponentProc, TWndMethod& AFormProc,
              String& ACaption, bool ABlankCaption) {
    ACaption = AForm->Text();
    if (ABlankCaption)
        AForm->SetText(String());
    AFormProc = AForm->WindowProc();
    AForm->SetWindowProc(AComponentProc);
}

bool UnhookForm(TCustomForm* AForm, const TWndMethod& AFormProc) {
    if (AForm == nullptr)
        return false;
    if (AFormProc.Assigned())
        AForm->SetWindowProc(AFormProc);
    return !AForm->ComponentState().Contains(csDestroying);
}

TPoint WindowPoint(HWND AWindow, LPARAM APoint) {
    RECT window{};
    GetWindowRect(AWindow, &window);
    return TPoint(GET_X_LPARAM(APoint) - window.left, GET_Y_LPARAM(APoint) - window.top);
}

void PassCaption(TMessage& AMessage, const TWndMethod& APrev, String& AFormCaption, bool ABlank) {
    const auto* text = reinterpret_cast<const WCHAR*>(AMessage.LParam);
    // The text may be AFormCaption's own buffer (the component writing the kept caption
    // back), which the assignment frees: the message carries a copy that outlives it.
    const String caption = text != nullptr ? String(winutil::Utf16(text)) : String();
    AFormCaption = caption;
    if (ABlank) {
        AMessage.LParam = reinterpret_cast<LPARAM>(kEmptyText);
        APrev(AMessage);
        return;
    }
    const Restore<LPARAM> restore{AMessage.LParam, AMessage.LParam};
    AMessage.LParam = reinterpret_cast<LPARAM>(caption.c_str());
    APrev(AMessage);
}

void SwitchShowCaption(TCustomForm* AForm, TKivoShowCaptionPos& AShowCaption,
                       TKivoShowCaptionPos AValue, String& AFormCaption) {
    if (AForm != nullptr) {
        if (AShowCaption == kscpNone && !AFormCaption.empty()) {
            // Stored first, so the window procedure lets the real caption through.
            AShowCaption = AValue;
            AForm->SetText(AFormCaption);
        } else if (AValue == kscpNone) {
            // The blank passes through the window procedure, which records every new
            // caption; the kept one is written after it.
            const String caption = AForm->Text();
            AForm->SetText(String());
            AFormCaption = caption;
        }
    }
    AShowCaption = AValue;
}

void DrawFormCaption(TCanvas* ACanvas, TFont* ACaptionFont, HWND AWindow, const String& ACaption,
                     TRect AText, TAlignment AAlignment, bool AComposited, bool AMaximized) {
    const UINT format = AlignmentFormat(AAlignment) | kCaptionFormat;
    ACanvas->SetFont(ACaptionFont);
    ACanvas->Brush()->SetStyle(bsClear);
    const bool active = ActiveForPainting(AWindow);
    TColor color = active ? clCaptionText : clInactiveCaptionText;

    if (AComposited) {
        int glow = active ? 10 : 13;
        if (winutil::IsWindowsVista()) {
            if (AMaximized || PlacementMaximized(AWindow))
                glow = 0;
            // Vista's maximised glass is dark: the text has no glow to stand on.
            if (glow == 0)
                color = ContrastColor(clCaptionText);
        }
        ACanvas->Font()->SetColor(color);
        DrawGlowText(ACanvas, ACaption, AText, format, color, glow, glow == 10);
        return;
    }

    ACanvas->Font()->SetColor(color);
    // The buffer begins at the top of the component's area; horizontally the text keeps its
    // window position, so it stands SM_CXFRAME further right than on glass.
    AText = AText.Offset(0, -AText.Top);
    HDC dc = ACanvas->Handle();
    if (StyleEnabled()) {
        DrawCompositedText(dc, ACaption, AText, format, color, 0);
    } else {
        // The canvas handle comes with the clear brush and the font colour set.
        RECT rect = AText;
        DrawTextW(dc, winutil::Wide(ACaption.c_str()), static_cast<int>(ACaption.size()), &rect,
                  format);
    }
}

bool PaintFrameWithout(TMessage& AMessage, const TWndMethod& APrev, HWND AWindow,
                       const RECT& APaintArea) {
    const WPARAM update = AMessage.WParam;
    const auto updateRegion = reinterpret_cast<HRGN>(update);
    if (IsRegion(update) && !RectInRegion(updateRegion, &APaintArea)) {
        APrev(AMessage);
        return false;
    }
    const winutil::RegionObject clip(CreateRectRgnIndirect(&APaintArea));
    if (IsRegion(update)) {
        CombineRgn(clip.Get(), updateRegion, clip.Get(), RGN_DIFF);
    } else {
        RECT window{};
        GetWindowRect(AWindow, &window);
        const winutil::RegionObject whole(CreateRectRgnIndirect(&window));
        CombineRgn(clip.Get(), whole.Get(), clip.Get(), RGN_DIFF);
    }
    // The caller's region comes back also when the system's painting raises.
    const Restore<WPARAM> restore{AMessage.WParam, update};
    AMessage.WParam = reinterpret_cast<WPARAM>(clip.Get());
    APrev(AMessage);
    return true;
}

THintWindow* NewHintWindow(TComponent* AOwner) {
    auto* window = new THintWindow(Application);
    window->SetColor(Application->HintColor());
    window->SetFont(Screen->HintFont());
    window->SetHint(String());
    window->SetTag(static_cast<std::intptr_t>(GetTickCount()));
    // The application frees what it owns when the program ends, possibly before the
    // component: the notification lets the component forget a window it no longer has.
    window->FreeNotification(AOwner);
    return window;
}

HintStep NextHintStep(const THintWindow* AWindow) {
    // A signed difference survives the tick count wrapping round.
    const auto elapsed =
        static_cast<std::int32_t>(GetTickCount() - static_cast<DWORD>(AWindow->Tag()));
    const bool showing = !AWindow->Hint().empty();
    if (showing)
        return elapsed >= Application->HintHidePause() ? HintStep::Release : HintStep::Wait;
    return elapsed >= Application->HintPause() ? HintStep::Show : HintStep::Wait;
}

void ShowHintAtCursor(THintWindow* AWindow, const String& AHint) {
    POINT cursor{};
    GetCursorPos(&cursor);
    cursor.y += 24;
    AWindow->SetHint(AHint);
    const String hint = AWindow->Hint();
    const TRect r =
        AWindow->CalcHintRect(Screen->Width(), hint, nullptr).Offset(cursor.x, cursor.y);
    AWindow->SetTag(static_cast<std::intptr_t>(GetTickCount()));
    AWindow->ActivateHint(r, hint);
}

void FreeHintWindow(THintWindow*& AWindow, TComponent* AOwner) {
    THintWindow* window = AWindow;
    if (window == nullptr)
        return;
    AWindow = nullptr;
    window->RemoveFreeNotification(AOwner);
    window->ReleaseHandle();
    delete window;
}

} // namespace kivo::captionbar
