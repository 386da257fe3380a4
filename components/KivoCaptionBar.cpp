// The caption-bar engine's window procedure for its form: hover, press, click, hints and the
// painting that has to follow the system's own non-client work, the same for both components.
//
// The system keeps treating the bar as its caption: the engine never changes a hit-test code
// (except on glass, see WM_NCHITTEST), never takes the capture, and only reads the point of
// each hit test to find the component's button there.
//
// Hover and press, per button (the component keeps the state, the engine drives it):
//   state           event                                    next
//   not hovered     hit test over it (enabled)               hovered
//   hovered         hit test elsewhere, activation change    not hovered
//   hovered         qualifying press or double click         down (its drop-down menu opens)
//   down            qualifying release                       hovered; the click runs, then a
//                                                            hit test at (0, 0) decides
//   down            release that does not qualify            down (swallowed)
//   down            hover moves away, activation change      not hovered, normal
//   down            its drop-down menu closes                not hovered, normal; then a hit
//                                                            test where the cursor is decides
//
// Hint window (FHintWindow, Tag a time stamp, Hint the text it shows):
//   state     event                                            next
//   absent    StepHint for a hovered button with a hint        waiting (Tag = now)
//   waiting   StepHint at least HintPause after Tag            showing (Tag = now)
//   showing   StepHint at least HintHidePause after Tag        absent
//   showing   press, hover to no button or one without hint    absent
//   showing   hover to another button with a hint (toolbar)    waiting (Tag kept)
// There is no timer: every step happens inside a hit test or a hover change, so nothing shows
// or hides while the mouse stands still.

#include "KivoCaptionBar.h"

#include "KivoUtils.h"
#include "winutil/Dib32.h"
#include "winutil/Dpi.h"
#include "winutil/GdiGuards.h"
#include "winutil/WindowsVersion.h"

#include <exception>

#include "vcl/Themes.h"

namespace cb = kivo::captionbar;

namespace {

// The older record leaves out iPaddedBorderWidth, which older systems also accept.
constexpr UINT kNonClientMetricsSize = KIVO_FULL_NONCLIENT_METRICS ? 504 : 500;

const char16_t kEmptyText[] = u"";

// Puts a field of a message back on every path out of the scope, a raised one included.
template <class T> struct Restore {
    T& Field;
    T Saved;
    ~Restore() { Field = Saved; }
};

// The user's app mode, as Windows keeps it: dark when AppsUseLightTheme is 0. Light when the
// value is missing (before Windows 10, or a user who never chose).
bool AppsUseDarkMode() {
    DWORD light = 1;
    DWORD size = sizeof light;
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER,
        winutil::Wide(u"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        winutil::Wide(u"AppsUseLightTheme"), RRF_RT_REG_DWORD, nullptr, &light, &size);
    return status == ERROR_SUCCESS && light == 0;
}

// The dark title bar's attribute on this build: 20 (Microsoft's DWMWA_USE_IMMERSIVE_DARK_MODE)
// from build 18985, 19 from build 17763, where dark frames began; 0 before.
DWORD DarkModeAttribute() {
    const OSVERSIONINFOW version = winutil::WindowsVersion();
    if (version.dwMajorVersion < 10 || version.dwBuildNumber < 17763)
        return 0;
    return version.dwBuildNumber >= 18985 ? 20 : 19;
}

// The update region of WM_NCPAINT: 0 and 1 stand for the whole frame.
bool IsRegion(WPARAM AUpdate) {
    return AUpdate > 1;
}

TPoint WindowPoint(HWND AWindow, LPARAM APoint) {
    RECT window{};
    GetWindowRect(AWindow, &window);
    return TPoint(GET_X_LPARAM(APoint) - window.left, GET_Y_LPARAM(APoint) - window.top);
}

// WM_ACTIVATE or WM_NCACTIVATE changes the form's activation: the new state differs from
// TCustomForm.Active (a minimised activation, non-zero high word, counts as inactive).
bool ActivationChanges(const TMessage& AMessage, TCustomForm* AForm) {
    const bool active = AMessage.Msg == WM_ACTIVATE
                            ? (AMessage.WParam == WA_ACTIVE || AMessage.WParam == WA_CLICKACTIVE)
                            : AMessage.WParam != 0;
    return active != AForm->Active();
}

// The caption's background as the system draws it behind a strip of the bar: ACanvas covers
// AStrip (window coordinates). Themed, the style's caption element (the maximised one when
// AMaximized); classic, the caption gradient, laid over the whole caption strip up to the
// caption buttons so that any part of the bar shows the colours the system's caption has
// behind it.
void DrawCaptionBackground(TCanvas* ACanvas, HWND AWindow, const TKivoCaptionMetrics& AMetrics,
                           const TRect& AStrip, bool AMaximized) {
    const bool active = cb::ActiveForPainting(AWindow);
    if (cb::StyleEnabled()) {
        TThemedWindow element;
        if (active)
            element = AMaximized ? twMaxCaptionActive : twCaptionActive;
        else
            element = AMaximized ? twMaxCaptionInactive : twCaptionInactive;
        TRect er = TRect(0, 0, AMetrics.Width, AMetrics.Height).Offset(-AStrip.Left, -AStrip.Top);
        er.Bottom = er.Top + AMetrics.CyFrame + AMetrics.CyCaption;
        if (AMaximized)
            er.Top += AMetrics.CyFrame;
#if KIVO_STYLE_SERVICES
        TCustomStyleServices* style = TStyleManager::ActiveStyle();
        style->DrawElement(ACanvas->Handle(), style->GetElementDetails(element), er);
#else
        TThemeServices* themes = ThemeServices();
        themes->DrawElement(ACanvas->Handle(), themes->GetElementDetails(element), er);
#endif
        return;
    }
    TColor start = active ? clActiveCaption : clInactiveCaption;
    TColor end = active ? clGradientActiveCaption : clGradientInactiveCaption;
    // In reading order, the gradient starting at the icon: a mirrored caption runs it from the
    // right.
    TRect gr = AMetrics.CaptionStrip();
    const TRect strip = AMetrics.ForDirection(AStrip);
    if (strip.Right > gr.Right)
        gr.Right = strip.Right;
    gr = AMetrics.ForDirection(gr);
    if (AMetrics.RightToLeft)
        std::swap(start, end);
    GradientFillCanvas(ACanvas, start, end, gr.Offset(-AStrip.Left, -AStrip.Top), gdHorizontal);
}

// Classic WM_NCPAINT: the system paints the frame except APaintArea (screen coordinates),
// which the component paints itself. Answers False when the update region misses the area
// altogether: the system painted alone and the component has nothing to repaint.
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

// A press outside an open menu closes the menu and is then delivered to the window under it.
// When that press, still in AWindow's queue, lands where AOnButton (window coordinates) says
// the button that opened the menu is, it only closed the menu: it is taken off the queue, or
// the button would open its menu again at once and could never close it.
template <class F> void DropDismissingPress(HWND AWindow, F AOnButton) {
    MSG press{};
    if (PeekMessageW(&press, AWindow, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, PM_NOREMOVE) &&
        press.message != WM_NCLBUTTONUP && AOnButton(WindowPoint(AWindow, press.lParam)))
        PeekMessageW(&press, AWindow, press.message, press.message, PM_REMOVE);
}

// The paint buffer: a top-down 32-bit DIB section in a memory DC (the layout the themed text
// with DTT_COMPOSITED needs), and a canvas on it. The canvas goes first, giving the DC its own
// font and brush back, then the buffer.
class PaintBuffer {
public:
    PaintBuffer(int AWidth, int AHeight)
        : FBuffer(AWidth, AHeight), FCanvas(std::make_unique<TCanvas>()) {
        if (FBuffer.Valid())
            FCanvas->SetHandle(FBuffer.DC());
    }

    bool Valid() const { return FBuffer.Valid(); }
    HDC DC() const { return FBuffer.DC(); }
    const winutil::Dib32DC& Dib() const { return FBuffer; }
    TCanvas* Canvas() const { return FCanvas.get(); }

private:
    winutil::Dib32DC FBuffer;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace

// ---- Helpers -----------------------------------------------------------------------------------

namespace kivo::captionbar {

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

bool StyleEnabled() {
#if KIVO_STYLE_SERVICES
    return TStyleManager::ActiveStyle()->Enabled();
#else
    return ThemeServices()->ThemesEnabled();
#endif
}

bool ActiveForPainting(HWND AWindow) {
    return IsWindowEnabled(AWindow) && GetForegroundWindow() == AWindow;
}

bool PlacementMaximized(HWND AWindow) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    return GetWindowPlacement(AWindow, &placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}

} // namespace kivo::captionbar

// ---- TKivoCaptionBar ---------------------------------------------------------------------------

TKivoCaptionBar::TKivoCaptionBar(TComponent* AOwner, IKivoCaptionBarClient* AClient)
    : FOwner(AOwner), FClient(AClient), FCaptionFont(std::make_unique<TFont>()) {}

TKivoCaptionBar::~TKivoCaptionBar() {
    *FAlive = false;
    ReleaseHint();
}

bool TKivoCaptionBar::Designing() const {
    return FOwner->ComponentState().Contains(csDesigning);
}

TCustomForm* TKivoCaptionBar::FormWithHandle() const {
    return FForm != nullptr && FForm->HandleAllocated() ? FForm : nullptr;
}

void TKivoCaptionBar::LoadCaptionFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = kNonClientMetricsSize;
    HFONT font = nullptr;
    // At the form's DPI, which its caption is drawn at.
    TCustomForm* form = FormWithHandle();
    const UINT dpi = winutil::DpiForWindow(form != nullptr ? form->Handle() : nullptr);
    FCaptionFontDpi = dpi;
    if (winutil::NonClientMetricsForDpi(metrics, dpi))
        font = CreateFontIndirectW(&metrics.lfCaptionFont);
    // TFont copies what a handle describes and leaves the handle to its maker.
    const winutil::FontObject guard(font);
    if (font == nullptr)
        font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    FCaptionFont->SetHandle(font);
    FCaptionFont->SetColor(clCaptionText);
}

const TKivoCaptionMetrics& TKivoCaptionBar::ReadMetrics(bool AMaximizing) {
    TCustomForm* form = FormWithHandle();
    const HWND window = form != nullptr ? form->Handle() : nullptr;
    TKivoFrameLook look = TKivoFrameLook::Classic;
    if (FComposited)
        look = TKivoFrameLook::Composited;
    else if (cb::StyleEnabled())
        look = TKivoFrameLook::Themed;
    const bool maximized = AMaximizing || (window != nullptr && cb::PlacementMaximized(window));
    FMetrics = TKivoCaptionMetrics::Read(window, look, maximized);
    return FMetrics;
}

bool TKivoCaptionBar::Qualifies(WPARAM AHitCode) const {
    // On the caption, or on the icon unless the system keeps its menu there.
    return AHitCode == static_cast<WPARAM>(HTCAPTION) ||
           (!FAllowSystemMenu && AHitCode == static_cast<WPARAM>(HTSYSMENU));
}

// ---- Attachment --------------------------------------------------------------------------------

void TKivoCaptionBar::SetVisible(bool AValue, const TWndMethod& AWndProc) {
    if (Designing()) {
        FVisible = AValue;
        return;
    }
    auto* form = dynamic_cast<TCustomForm*>(FOwner->Owner());
    FVisible = form != nullptr && AValue;
    if (FVisible && FClient->WantsCaptionBar()) {
        // Saving the procedure again would save the component's own, and every message would
        // then call itself; the caption read again would be the blanked one.
        if (FForm == nullptr) {
            Hook(form, AWndProc);
            // The caption's font at the form's DPI, when it is another than the one loaded.
            if (form->HandleAllocated() && winutil::DpiForWindow(form->Handle()) != FCaptionFontDpi)
                LoadCaptionFont();
        }
        ApplyLook();
        return;
    }
    UpdateComposited(false);
    ApplyAppMode(false);
    Unhook();
}

void TKivoCaptionBar::SetFollowAppMode(bool AValue) {
    if (AValue == FFollowAppMode)
        return;
    FFollowAppMode = AValue;
    if (FormWithHandle() != nullptr) {
        ApplyAppMode(true);
        FClient->RefreshBar(TKivoRefresh::Frame);
    }
}

void TKivoCaptionBar::ApplyAppMode(bool AAttached) {
    TCustomForm* form = FormWithHandle();
    const DWORD attribute = DarkModeAttribute();
    const bool dark =
        FFollowAppMode && AAttached && form != nullptr && attribute != 0 && AppsUseDarkMode();
    if (form == nullptr || attribute == 0 || dark == FDarkFrame)
        return;
    const BOOL value = dark ? TRUE : FALSE;
    // A system without the attribute refuses it and the frame stays light.
    const bool set =
        SUCCEEDED(DwmSetWindowAttribute(form->Handle(), attribute, &value, sizeof value));
    FDarkFrame = set ? dark : false;
}

void TKivoCaptionBar::ApplyLook() {
    UpdateComposited(true);
    ApplyAppMode(true);
    if (FComposited && winutil::IsWindowsVista() && FForm->HandleAllocated()) {
        // Vista repaints a glass frame's own painting only after a size change.
        const int height = FForm->Height();
        FForm->SetHeight(height + 1);
        FForm->SetHeight(height);
    } else {
        FClient->RefreshBar(TKivoRefresh::ActivationAndFrame);
    }
}

void TKivoCaptionBar::SettingChanged(UINT AMessage) {
    // The caption font is one of the non-client metrics, and a visual style has its own.
    if (AMessage == WM_SETTINGCHANGE || AMessage == WM_THEMECHANGED)
        LoadCaptionFont();
    ApplyLook();
}

void TKivoCaptionBar::Hook(TCustomForm* AForm, const TWndMethod& AWndProc) {
    FForm = AForm;
    FFormCaption = AForm->Text();
    if (FShowCaption == kscpNone)
        AForm->SetText(String());
    FFormWndProc = AForm->WindowProc();
    AForm->SetWindowProc(AWndProc);
}

void TKivoCaptionBar::Unhook() {
    TCustomForm* form = FForm;
    // Detached on every path, also when the repaint below raises. The kept caption goes with
    // the form: the next attachment reads the form's caption afresh.
    struct Detached {
        TKivoCaptionBar* Bar;
        ~Detached() {
            Bar->FForm = nullptr;
            Bar->FFormWndProc.Clear();
            Bar->FFormCaption.clear();
        }
    } detached{this};
    if (form == nullptr)
        return;
    if (FFormWndProc.Assigned())
        form->SetWindowProc(FFormWndProc);
    if (form->ComponentState().Contains(csDestroying))
        return;
    // Goes to the restored procedure, not through the component.
    form->SetText(FFormCaption);
    FClient->RefreshBar(TKivoRefresh::ActivationAndFrame);
}

void TKivoCaptionBar::UpdateComposited(bool AAttaching) {
    if (FForm == nullptr || !FForm->HandleAllocated()) {
        FComposited = false;
        return;
    }
    FComposited = AAttaching && FVisible && DwmCompositionEnabled();
    if (!DwmCompositionEnabled())
        return;
    // Lets the system repaint a glass frame with or without the window's own non-client
    // painting; the system's answers are not needed.
    const HWND window = FForm->Handle();
    const int policy = DWMNCRP_USEWINDOWSTYLE;
    DwmSetWindowAttribute(window, DWMWA_NCRENDERING_POLICY, &policy, sizeof policy);
    const int allow = FComposited ? -1 : 0;
    DwmSetWindowAttribute(window, DWMWA_ALLOW_NCPAINT, &allow, sizeof allow);
}

void TKivoCaptionBar::SetShowCaption(TKivoShowCaptionPos AValue) {
    if (FForm != nullptr) {
        if (FShowCaption == kscpNone && !FFormCaption.empty()) {
            // Stored first, so the window procedure lets the real caption through.
            FShowCaption = AValue;
            FForm->SetText(FFormCaption);
        } else if (AValue == kscpNone) {
            // The blank passes through the window procedure, which records every new
            // caption; the kept one is written after it.
            const String caption = FForm->Text();
            FForm->SetText(String());
            FFormCaption = caption;
        }
    }
    FShowCaption = AValue;
}

// ---- Painting ----------------------------------------------------------------------------------

void TKivoCaptionBar::Refresh(TKivoRefresh AWhat) {
    if (FormWithHandle() == nullptr)
        return;
    if (AWhat == TKivoRefresh::ActivationAndFrame)
        FForm->Perform(WM_NCACTIVATE, FForm->Active() ? 1 : 0, 0);
    FForm->Perform(WM_NCPAINT, 0, 0);
}

void TKivoCaptionBar::Paint(int AIndex, bool AMaximized) {
    if (Designing())
        return;
    TCustomForm* form = FormWithHandle();
    if (form == nullptr)
        return;
    FClient->LayOutBar(AMaximized);
    const TKivoCaptionMetrics& m = FMetrics;

    const HWND window = form->Handle();
    const winutil::WindowDC dc(window);
    if (dc.Get() == nullptr)
        return;
    // A mirrored window's DC starts mirrored; the bar is laid out in physical coordinates and
    // its pictures must not come out flipped.
    SetLayout(dc.Get(), 0);
    const TRect wr(0, 0, m.Width, m.Height);

    if (FComposited) {
        RECT client{};
        GetClientRect(window, &client);
        const TRect cr = TRect(client).Offset(m.CxFrame, m.CyFrame + m.CyCaption);
        ExcludeClipRect(dc.Get(), cr.Left, cr.Top, cr.Right, cr.Bottom);

        PaintBuffer buffer(m.Width, m.Height);
        if (!buffer.Valid())
            return;
        ExcludeClipRect(buffer.DC(), cr.Left, cr.Top, cr.Right, cr.Bottom);
        const RECT fill = wr;
        FillRect(buffer.DC(), &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The caption buttons belong to the compositor; nothing of the bar may cover them.
        const TRect buttons = m.ForDirection(TRect(m.CaptionButtonsLeft(), 0, m.Width, cr.Top));
        ExcludeClipRect(buffer.DC(), buttons.Left, buttons.Top, buttons.Right, buttons.Bottom);
        FClient->DrawBarText(buffer.Canvas(), wr, AMaximized);
        FClient->DrawBarButtons(buffer.Canvas(), -1, TPoint());
        // Above the client area and beside the caption buttons, as the buttons are clipped.
        DrawKeyboardCue(buffer.Dib(), TPoint(),
                        m.ForDirection(TRect(0, 0, m.CaptionButtonsLeft(), cr.Top)));
        BitBlt(dc.Get(), 0, 0, m.Width, m.Height, buffer.DC(), 0, 0, SRCCOPY);
        NotifyButtonChanges();
        return;
    }

    TRect r = AIndex >= 0 ? FClient->CaptionButton(AIndex).Cover : FClient->CaptionBarArea();
    if (AIndex < 0 && FShowCaption != kscpNone) {
        // The component draws or hides the caption: the whole strip up to the caption buttons
        // is its own, the same strip the system was kept out of.
        const TRect strip = m.ForDirection(m.CaptionStrip());
        r.Left = strip.Left;
        r.Right = strip.Right;
    }
    // A hidden button, or a bar whose first button is hidden, has nothing to show.
    if (r.IsEmpty())
        return;

    PaintBuffer buffer(r.Width(), r.Height());
    if (!buffer.Valid())
        return;
    TCanvas* canvas = buffer.Canvas();
    DrawCaptionBackground(canvas, window, m, r, form->WindowState() == wsMaximized);
    if (AIndex < 0)
        FClient->DrawBarText(canvas, wr, AMaximized);
    FClient->DrawBarButtons(canvas, AIndex, r.TopLeft());
    if (AIndex < 0 || AIndex == FKeyFocus)
        DrawKeyboardCue(buffer.Dib(), r.TopLeft(), TRect(0, 0, r.Width(), r.Height()));
    BitBlt(dc.Get(), r.Left, r.Top, r.Width(), r.Height(), buffer.DC(), 0, 0, SRCCOPY);
    // Every change a screen reader hears of shows in a paint first.
    NotifyButtonChanges();
}

TRect TKivoCaptionBar::CaptionTextRect(const TRect& AWindow, const TRect& ABar,
                                       bool AHasButtons) const {
    if (FShowCaption == kscpNone || FShowCaption == kscpHidden || FFormCaption.empty())
        return TRect();
    TCustomForm* form = FormWithHandle();
    if (form == nullptr)
        return TRect();
    const TKivoCaptionMetrics& m = FMetrics;
    const int icon = form->BorderStyle() != bsDialog ? m.CxSmIcon : 0;
    // Worked out in reading order, from the icon's end of the caption, and handed back in the
    // window's coordinates.
    const TRect bar = m.ForDirection(ABar);
    TRect t;
    if (FShowCaption == kscpBeforeButtons) {
        t.Left = AWindow.Left + m.CxFrame + icon;
        t.Right = bar.Left - m.CxSmIcon;
    } else {
        t.Left = AHasButtons ? bar.Right + m.CxSmIcon : AWindow.Left + m.CxFrame + icon;
        t.Right = AWindow.Left + m.CaptionButtonsLeft() - m.CxSmIcon;
    }
    if (t.Right <= t.Left || ABar.Bottom <= ABar.Top)
        return TRect();
    t.Top = ABar.Top;
    t.Bottom = ABar.Bottom;
    return m.ForDirection(t);
}

void TKivoCaptionBar::DrawFormCaption(TCanvas* ACanvas, TRect AText, bool AMaximized) const {
    TCustomForm* form = FormWithHandle();
    if (form == nullptr || AText.IsEmpty())
        return;
    const HWND window = form->Handle();
    // A mirrored caption reads right to left and its alignment mirrors: left is where the
    // reader starts, beside the icon.
    UINT format =
        cb::AlignmentFormat(FMetrics.ForDirection(FCaptionAlignment)) | cb::kCaptionFormat;
    if (FMetrics.RightToLeft)
        format |= DT_RTLREADING;
    ACanvas->SetFont(FCaptionFont.get());
    ACanvas->Brush()->SetStyle(bsClear);
    const bool active = cb::ActiveForPainting(window);
    TColor color = active ? clCaptionText : clInactiveCaptionText;

    if (FComposited && FMetrics.Flat) {
        // A flat caption of one colour: plain text in the colours its frame gives its own
        // caption, white on a dark one.
        if (FDarkFrame)
            color = active ? TColor(RGB(255, 255, 255)) : TColor(RGB(150, 150, 150));
        else if (!active)
            color = TColor(RGB(153, 153, 153));
        ACanvas->Font()->SetColor(color);
        DrawGlowText(ACanvas, FFormCaption, AText, format, color, 0, false);
        return;
    }

    if (FComposited) {
        const int activeGlow = FMetrics.Scale(10);
        int glow = active ? activeGlow : FMetrics.Scale(13);
        if (winutil::IsWindowsVista()) {
            if (AMaximized || cb::PlacementMaximized(window))
                glow = 0;
            // Vista's maximised glass is dark: the text has no glow to stand on.
            if (glow == 0)
                color = ContrastColor(clCaptionText);
        }
        ACanvas->Font()->SetColor(color);
        DrawGlowText(ACanvas, FFormCaption, AText, format, color, glow,
                     active && glow == activeGlow);
        return;
    }

    ACanvas->Font()->SetColor(color);
    // The buffer begins at the top of the component's area; horizontally the text keeps its
    // window position, so it stands SM_CXFRAME further right than on glass. A mirrored window's
    // buffer begins at the strip's left end, by the caption buttons: the text is moved into it
    // and stands SM_CXFRAME further left, the same picture mirrored.
    int shift = 0;
    if (FMetrics.RightToLeft)
        shift = -FMetrics.ForDirection(FMetrics.CaptionStrip()).Left - FMetrics.CxFrame;
    AText = AText.Offset(shift, -AText.Top);
    HDC dc = ACanvas->Handle();
    if (cb::StyleEnabled()) {
        DrawCompositedText(dc, FFormCaption, AText, format, color, 0);
    } else {
        // The canvas handle comes with the clear brush and the font colour set.
        RECT rect = AText;
        DrawTextW(dc, winutil::Wide(FFormCaption.c_str()), static_cast<int>(FFormCaption.size()),
                  &rect, format);
    }
}

// ---- Hints -------------------------------------------------------------------------------------

void TKivoCaptionBar::StepHint(const String& AHint, const TPoint* AScreenAt) {
    if (!FShowHint || AHint.empty())
        return;
    if (FHintWindow == nullptr) {
        // The first step only starts the pause. The window is owned by the application, as the
        // platform's hint windows are; the notification lets the engine forget a window the
        // application frees first (at the end of the program).
        FHintWindow = new THintWindow(Application);
        FHintWindow->SetColor(Application->HintColor());
        FHintWindow->SetFont(Screen->HintFont());
        FHintWindow->SetHint(String());
        FHintWindow->SetTag(static_cast<std::intptr_t>(GetTickCount()));
        FHintWindow->FreeNotification(FOwner);
        return;
    }
    // A signed difference survives the tick count wrapping round.
    const auto elapsed =
        static_cast<std::int32_t>(GetTickCount() - static_cast<DWORD>(FHintWindow->Tag()));
    if (HintShowing()) {
        if (elapsed >= Application->HintHidePause())
            ReleaseHint();
        return;
    }
    if (elapsed < Application->HintPause())
        return;
    // Shown at the cursor, 24 pixels lower (at 96 DPI), or where the keyboard's button asks,
    // and stamped with the time shown.
    POINT cursor{};
    if (AScreenAt != nullptr) {
        cursor = POINT{AScreenAt->X, AScreenAt->Y};
    } else {
        GetCursorPos(&cursor);
        cursor.y += FMetrics.Scale(24);
    }
    FHintWindow->SetHint(AHint);
    const String hint = FHintWindow->Hint();
    TRect r = FHintWindow->CalcHintRect(Screen->Width(), hint, nullptr).Offset(cursor.x, cursor.y);
    // The keyboard's point is where the hint starts: its right end in a mirrored window.
    if (AScreenAt != nullptr && FMetrics.RightToLeft)
        r = r.Offset(-r.Width(), 0);
    FHintWindow->SetTag(static_cast<std::intptr_t>(GetTickCount()));
    FHintWindow->ActivateHint(r, hint);
}

void TKivoCaptionBar::RestartHint() {
    if (FHintWindow != nullptr)
        FHintWindow->SetHint(String());
}

void TKivoCaptionBar::ReleaseHint() {
    THintWindow* window = FHintWindow;
    if (window == nullptr)
        return;
    FHintWindow = nullptr;
    window->RemoveFreeNotification(FOwner);
    window->ReleaseHandle();
    delete window;
}

void TKivoCaptionBar::SetShowHint(bool AValue) {
    if (AValue == FShowHint)
        return;
    FShowHint = AValue;
    if (!AValue)
        ReleaseHint();
}

bool TKivoCaptionBar::Forget(const TComponent* AComponent) {
    return cb::Forget(FHintWindow, AComponent);
}

// ---- The window procedure ----------------------------------------------------------------------

void TKivoCaptionBar::FireMouseEvent(const TMouseEvent& AEvent, TCustomForm* AForm, LPARAM APoint) {
    if (!AEvent.Assigned())
        return;
    const TPoint p = WindowPoint(AForm->Handle(), APoint);
    // Called from a copy: the handler may free the component, and the event with it.
    const TMouseEvent event = AEvent;
    event(FOwner, mbLeft, KeyboardStateToShiftState(), p.X, p.Y);
}

void TKivoCaptionBar::WindowProc(TMessage& AMessage) {
    // Local copies: a handler run from here may detach the component (Visible False, the last
    // button deleted) or free it, and the message must still reach the form's own procedure.
    // After anything that runs a handler, `alive` says whether this engine still exists.
    const std::shared_ptr<bool> alive = FAlive;
    const TWndMethod prev = FFormWndProc;
    TCustomForm* const form = FForm;
    if (!prev.Assigned() || form == nullptr)
        return;

    switch (AMessage.Msg) {
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
        if (!ActivationChanges(AMessage, form)) {
            prev(AMessage);
            return;
        }
        FClient->ActivationChanging();
        if (!*alive)
            return;
        prev(AMessage);
        // The frame painted again in the new state (WM_NCACTIVATE's own wParam and lParam,
        // the whole frame for WM_ACTIVATE).
        if (AMessage.Msg == WM_ACTIVATE)
            form->Perform(WM_NCPAINT, 0, 0);
        else
            form->Perform(WM_NCPAINT, AMessage.WParam, AMessage.LParam);
        return;

    case WM_SETTEXT:
        PassCaption(AMessage, prev);
        if (form->HandleAllocated())
            FClient->PaintBar(-1, false);
        return;

    case WM_SETCURSOR: {
        TCursor cursor = crDefault;
        if (!Designing() && FClient->CursorOverButton(cursor) && Screen->Cursor() != cursor) {
            AMessage.Result = 1;
            SetCursor(Screen->Cursors(cursor));
            return;
        }
        prev(AMessage);
        return;
    }

    case WM_NCHITTEST:
        prev(AMessage);
        OnHitTest(AMessage, form);
        return;

    case WM_GETOBJECT:
        if (!AnswerGetObject(AMessage, form))
            prev(AMessage);
        return;

    case WM_NCPAINT:
        OnNcPaint(AMessage, prev, form);
        return;

    case WM_NCMOUSEMOVE:
        if (OnMouseMove.Assigned()) {
            const TPoint p = WindowPoint(form->Handle(), AMessage.LParam);
            const TMouseMoveEvent onMouseMove = OnMouseMove;
            onMouseMove(FOwner, KeyboardStateToShiftState(), p.X, p.Y);
        }
        prev(AMessage);
        return;

    // The second press of a quick double click on a button is a press like the first: passed
    // on, it would reach the system as a caption double click and maximise the window. Off
    // the buttons it goes on unchanged, so the caption keeps its double click.
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: {
        FireMouseEvent(OnMouseDown, form, AMessage.LParam);
        if (!*alive)
            return;
        const int target = FClient->PressTarget();
        if (target < 0 || !Qualifies(AMessage.WParam)) {
            prev(AMessage);
            return;
        }
        // The system never sees this press: no window move starts and no capture is taken.
        ReleaseHint();
        if (!FClient->Press(target) || !*alive)
            return;
        DropDown(target, form);
        return;
    }

    case WM_NCLBUTTONUP: {
        FireMouseEvent(OnMouseUp, form, AMessage.LParam);
        if (!*alive)
            return;
        const int target = FClient->ReleaseTarget();
        if (target < 0) {
            prev(AMessage);
            return;
        }
        // Swallowed: the button stays down until the hover moves.
        if (!Qualifies(AMessage.WParam))
            return;
        if (!FClient->Click(target) || !*alive)
            return;
        // The hover is found again for the screen point (0, 0), which normally lies off the
        // caption and draws the button normal.
        if (FForm == form)
            form->Perform(WM_NCHITTEST, 0, 0);
        return;
    }

    case WM_SYSCOMMAND: {
        const WPARAM command = AMessage.WParam & 0xFFF0;
        if (command == SC_KEYMENU && TakesKeyMenu(AMessage, form)) {
            AMessage.Result = 0;
            RunKeyboardMode(form);
            return;
        }
        if (command == SC_MAXIMIZE && FComposited) {
            // Laid out and painted for the maximised caption before the window changes.
            FClient->PaintBar(-1, true);
            if (!*alive)
                return;
        }
        prev(AMessage);
        if (*alive && (command == SC_MAXIMIZE || command == SC_RESTORE) && !FComposited)
            form->Perform(WM_NCPAINT, 0, 0);
        return;
    }

    // The window turned mirrored or back (WS_EX_LAYOUTRTL): the layout is read from the
    // window at the next paint, which this asks for.
    case WM_STYLECHANGED:
        prev(AMessage);
        if (*alive && FForm == form && form->HandleAllocated() &&
            AMessage.WParam == static_cast<WPARAM>(GWL_EXSTYLE))
            FClient->RefreshBar(TKivoRefresh::Frame);
        return;

    // A setting changed while the program runs: the look, the measures and the font read
    // again, the bar laid out and painted in the new look.
    case WM_THEMECHANGED:
    case WM_DWMCOMPOSITIONCHANGED:
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        prev(AMessage);
        if (*alive && FForm == form && form->HandleAllocated())
            SettingChanged(AMessage.Msg);
        return;

    default:
        if (AMessage.Msg == kDefaultActionMessage) {
            RunDefaultAction(static_cast<int>(AMessage.WParam), form);
            return;
        }
        if (AMessage.Msg == winutil::DpiChangedMessage) {
            // The form takes the suggested rectangle; then the font, the measures and the
            // layout of the new DPI, and the whole bar painted again.
            prev(AMessage);
            if (!*alive || FForm != form || !form->HandleAllocated())
                return;
            LoadCaptionFont();
            FClient->RefreshBar(TKivoRefresh::Frame);
            return;
        }
        prev(AMessage);
        return;
    }
}

void TKivoCaptionBar::OnHitTest(TMessage& AMessage, TCustomForm* AForm) {
    const LRESULT code = AMessage.Result;
    if ((code != HTCAPTION && code != HTSYSMENU) || !AForm->HandleAllocated()) {
        FClient->HoverAt(-1);
        // On glass the compositor owns the caption buttons and answers a press there from the
        // point itself; to the rest of the program the strip is caption. Windows 11 keeps the
        // codes: its snap layouts open over a maximise button that answers HTMAXBUTTON.
        if (FComposited && (code == HTMINBUTTON || code == HTMAXBUTTON || code == HTCLOSE) &&
            !winutil::IsWindows11OrLater())
            AMessage.Result = HTCAPTION;
        return;
    }
    const std::shared_ptr<bool> alive = FAlive;
    const TPoint p = WindowPoint(AForm->Handle(), AMessage.LParam);
    FClient->HoverAt(FClient->CaptionButtonAt(p));
    if (*alive && GetCapture() != nullptr && AForm->HandleAllocated())
        FClient->HitTestWhileCaptured(p);
}

void TKivoCaptionBar::OnNcPaint(TMessage& AMessage, const TWndMethod& APrev, TCustomForm* AForm) {
    if (FComposited) {
        APrev(AMessage);
        FClient->PaintBar(-1, false);
        return;
    }
    const HWND window = AForm->Handle();
    ReadMetrics(false);
    RECT windowRect{};
    GetWindowRect(window, &windowRect);
    TRect area = FClient->CaptionBarArea();
    if (FShowCaption != kscpNone) {
        // The component draws or hides the caption: the system keeps out of the whole strip.
        const TRect strip = FMetrics.ForDirection(FMetrics.CaptionStrip());
        area.Left = strip.Left;
        area.Right = strip.Right;
    }
    const RECT screenArea = area.Offset(windowRect.left, windowRect.top);
    if (PaintFrameWithout(AMessage, APrev, window, screenArea))
        FClient->PaintBar(-1, false);
}

void TKivoCaptionBar::PassCaption(TMessage& AMessage, const TWndMethod& APrev) {
    const auto* text = reinterpret_cast<const WCHAR*>(AMessage.LParam);
    // The text may be FFormCaption's own buffer (the engine writing the kept caption back),
    // which the assignment frees: the message carries a copy that outlives it.
    const String caption = text != nullptr ? String(winutil::Utf16(text)) : String();
    FFormCaption = caption;
    if (FShowCaption == kscpNone) {
        // The window's own text (and with it the system's caption and the taskbar) stays empty.
        AMessage.LParam = reinterpret_cast<LPARAM>(kEmptyText);
        APrev(AMessage);
        return;
    }
    const Restore<LPARAM> restore{AMessage.LParam, AMessage.LParam};
    AMessage.LParam = reinterpret_cast<LPARAM>(caption.c_str());
    APrev(AMessage);
}

void TKivoCaptionBar::DropDown(int AIndex, TCustomForm* AForm) {
    TPopupMenu* menu = FClient->ButtonDropDownMenu(AIndex);
    if (menu == nullptr)
        return;
    const std::shared_ptr<bool> alive = FAlive;
    RECT window{};
    GetWindowRect(AForm->Handle(), &window);
    const TRect r = FClient->CaptionButton(AIndex).Bounds.Offset(window.left, window.top);
    // An item's handler may free the component, or detach it.
    if (FMetrics.RightToLeft) {
        // A mirrored window's menu reads right to left, its right edge under the button's.
        // The menu keeps its own direction for other uses: it is given back if it is still the
        // button's (a freed menu is no longer anyone's).
        const TBiDiMode mode = menu->BiDiMode();
        menu->SetBiDiMode(bdRightToLeft);
        menu->Popup(r.Right, r.Bottom);
        if (*alive && FForm == AForm && AIndex < FClient->CaptionButtonCount() &&
            FClient->ButtonDropDownMenu(AIndex) == menu)
            menu->SetBiDiMode(mode);
    } else {
        menu->Popup(r.Left, r.Bottom);
    }
    if (!*alive || FForm != AForm)
        return;
    // The menu is closed: the button comes back up, then a hit test where the cursor really
    // is decides the hover (a press that opened the menu clicks nothing).
    FClient->Release(AIndex);
    if (!*alive)
        return;
    FClient->HoverAt(-1);
    if (!*alive)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    AForm->Perform(WM_NCHITTEST, 0,
                   MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
    if (!*alive || FForm != AForm)
        return;
    // After the closing hit test, which must not undo the hover the press finds.
    DropDismissingPress(AForm->Handle(), [&](TPoint APoint) {
        return AIndex < FClient->CaptionButtonCount() && FClient->CaptionButtonAt(APoint) == AIndex;
    });
}
