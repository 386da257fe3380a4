/*
 * Draws window parts with the system's visual style. A caller turns a TThemedWindow value into
 * part and state numbers with GetElementDetails, then passes them to DrawElement, which fetches
 * the theme handle for the element and paints. Both service classes delegate to the same helpers,
 * so they map and draw alike. Handles are opened on first use and kept until Close.
 */
#include "vcl/Themes.h"
#include "winutil/WindowsVersion.h"

namespace {

const char16_t* ThemeClassName(TThemedElement AElement) {
    switch (AElement) {
    case teButton:
        return u"button";
    case teWindow:
        return u"window";
    }
    return nullptr;
}

// Part and state of a window element, as the visual style numbers them.
TThemedElementDetails WindowDetails(TThemedWindow ADetail) {
    // First and Last are both inclusive. The state is computed from the distance to First, so the
    // enumerators of a range must stay consecutive and in the style's order.
    struct Range {
        TThemedWindow First, Last;
        int Part;
    };
    // Each range lists its states in the style's order, starting at 1.
    static constexpr Range kRanges[] = {
        {twCaptionActive, twCaptionDisabled, WP_CAPTION},
        {twSmallCaptionActive, twSmallCaptionDisabled, WP_SMALLCAPTION},
        {twMinCaptionActive, twMinCaptionDisabled, WP_MINCAPTION},
        {twMaxCaptionActive, twMaxCaptionDisabled, WP_MAXCAPTION},
        {twFrameLeftActive, twFrameLeftInactive, WP_FRAMELEFT},
        {twFrameRightActive, twFrameRightInactive, WP_FRAMERIGHT},
        {twFrameBottomActive, twFrameBottomInactive, WP_FRAMEBOTTOM},
        {twMinButtonNormal, twMinButtonDisabled, WP_MINBUTTON},
        {twMaxButtonNormal, twMaxButtonDisabled, WP_MAXBUTTON},
        {twCloseButtonNormal, twCloseButtonDisabled, WP_CLOSEBUTTON},
        {twRestoreButtonNormal, twRestoreButtonDisabled, WP_RESTOREBUTTON},
    };
    // The first enumerator of a range gives state 1 and the next one 2, so twCaptionActive becomes
    // WP_CAPTION with state 1.
    for (const Range& r : kRanges)
        if (ADetail >= r.First && ADetail <= r.Last)
            return {teWindow, r.Part, 1 + (ADetail - r.First)};
    // Part 0 marks a value outside the ranges; DrawDetails refuses it.
    return {teWindow, 0, 0};
}

// False means the theme did not paint: no handle, no part, or a failed call.
bool DrawDetails(HTHEME ATheme, HDC ADC, const TThemedElementDetails& ADetails, const TRect& ARect,
                 const TRect* AClipRect) {
    if (ATheme == nullptr || ADetails.Part == 0)
        return false;
    RECT r = ARect;
    RECT clip{};
    if (AClipRect != nullptr)
        clip = *AClipRect;
    // A null clip pointer leaves the drawing unclipped, so the zeroed clip is never passed as a
    // real rectangle.
    return SUCCEEDED(DrawThemeBackground(ATheme, ADC, ADetails.Part, ADetails.State, &r,
                                         AClipRect != nullptr ? &clip : nullptr));
}

bool VisualStylesInForce() {
    return IsThemeActive() && IsAppThemed();
}

} // namespace

// ---- TThemeHandles ---------------------------------------------------------------------------

TThemeHandles::~TThemeHandles() {
    Close();
}

HTHEME TThemeHandles::Theme(TThemedElement AElement) {
    // The reference makes the assignment below fill the cache slot. A failed open leaves it null,
    // so the next call tries again.
    HTHEME& handle = FHandles[AElement];
    if (handle == nullptr)
        handle = OpenThemeData(nullptr, winutil::Wide(ThemeClassName(AElement)));
    return handle;
}

void TThemeHandles::Close() {
    for (HTHEME& handle : FHandles) {
        if (handle != nullptr)
            CloseThemeData(handle);
        // Clearing the slot lets Theme open a fresh handle later and makes a repeated Close
        // harmless.
        handle = nullptr;
    }
}

// ---- Style services --------------------------------------------------------------------------

bool TCustomStyleServices::Enabled() const {
    return VisualStylesInForce();
}

TThemedElementDetails TCustomStyleServices::GetElementDetails(TThemedWindow ADetail) const {
    return WindowDetails(ADetail);
}

bool TCustomStyleServices::DrawElement(HDC ADC, const TThemedElementDetails& ADetails,
                                       const TRect& ARect, const TRect* AClipRect) {
    return DrawDetails(Theme(ADetails.Element), ADC, ADetails, ARect, AClipRect);
}

// The services live as long as the program: closing their handles during static
// destruction could outlive the system's own theme table.
TCustomStyleServices* TStyleManager::ActiveStyle() {
    static auto* services = new TCustomStyleServices;
    return services;
}

// ---- Theme services --------------------------------------------------------------------------

bool TThemeServices::ThemesEnabled() const {
    return VisualStylesInForce();
}

TThemedElementDetails TThemeServices::GetElementDetails(TThemedWindow ADetail) const {
    return WindowDetails(ADetail);
}

bool TThemeServices::DrawElement(HDC ADC, const TThemedElementDetails& ADetails, const TRect& ARect,
                                 const TRect* AClipRect) {
    return DrawDetails(Theme(ADetails.Element), ADC, ADetails, ARect, AClipRect);
}

TThemeServices* ThemeServices() {
    static auto* services = new TThemeServices;
    return services;
}

bool DwmCompositionEnabled() {
    // Desktop composition arrived with Windows Vista, version 6, so older systems return before
    // the call.
    if (winutil::WindowsVersion().dwMajorVersion < 6)
        return false;
    BOOL enabled = FALSE;
    // A failed query counts as composition being off.
    return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}
