#pragma once
// The style and theme services: which look the system draws in, and the visual style's
// elements (the window caption in its states, frame parts, caption buttons) drawn by name.
// The active style services are the newer interface (TStyleManager::ActiveStyle), the theme
// services the older one (ThemeServices()); both draw through the same visual style.

#include "vcl/System.h"

enum TThemedElement { teButton, teWindow };

enum TThemedWindow {
    twWindowDontCare,
    twWindowRoot,
    twCaptionActive,
    twCaptionInactive,
    twCaptionDisabled,
    twSmallCaptionActive,
    twSmallCaptionInactive,
    twSmallCaptionDisabled,
    twMinCaptionActive,
    twMinCaptionInactive,
    twMinCaptionDisabled,
    twMaxCaptionActive,
    twMaxCaptionInactive,
    twMaxCaptionDisabled,
    twFrameLeftActive,
    twFrameLeftInactive,
    twFrameRightActive,
    twFrameRightInactive,
    twFrameBottomActive,
    twFrameBottomInactive,
    twMinButtonNormal,
    twMinButtonHot,
    twMinButtonPushed,
    twMinButtonDisabled,
    twMaxButtonNormal,
    twMaxButtonHot,
    twMaxButtonPushed,
    twMaxButtonDisabled,
    twCloseButtonNormal,
    twCloseButtonHot,
    twCloseButtonPushed,
    twCloseButtonDisabled,
    twRestoreButtonNormal,
    twRestoreButtonHot,
    twRestoreButtonPushed,
    twRestoreButtonDisabled,
};

// An element as the visual style knows it: its class, part and state.
struct TThemedElementDetails {
    TThemedElement Element = teWindow;
    int Part = 0;
    int State = 0;
    bool operator==(const TThemedElementDetails&) const = default;
};

// What both interfaces share: theme handles per element class, opened when first asked for
// and kept until the services go or UpdateThemes is called.
class TThemeHandles {
public:
    TThemeHandles() = default;
    TThemeHandles(const TThemeHandles&) = delete;
    TThemeHandles& operator=(const TThemeHandles&) = delete;
    ~TThemeHandles();

    // nullptr while the system draws no visual style for that class.
    HTHEME Theme(TThemedElement AElement);
    // Closes the handles (after the system's visual style was switched on or off).
    void Close();

private:
    HTHEME FHandles[2] = {nullptr, nullptr};
};

class TCustomStyleServices : public TObject {
public:
    // Visual styles are on for the system and the application.
    virtual bool Enabled() const;
    virtual bool Available() const { return true; }

    TThemedElementDetails GetElementDetails(TThemedWindow ADetail) const;
    // Draws the element's background into ARect, limited to AClipRect when one is given;
    // false when the style has no such element or draws nothing now.
    bool DrawElement(HDC ADC, const TThemedElementDetails& ADetails, const TRect& ARect,
                     const TRect* AClipRect = nullptr);
    HTHEME Theme(TThemedElement AElement) { return FHandles.Theme(AElement); }
    void UpdateThemes() { FHandles.Close(); }

private:
    TThemeHandles FHandles;
};

class TStyleManager {
public:
    // The style services in force (the system's visual style; no application styles here).
    static TCustomStyleServices* ActiveStyle();
};

inline TCustomStyleServices* StyleServices() {
    return TStyleManager::ActiveStyle();
}

class TThemeServices : public TObject {
public:
    bool ThemesAvailable() const { return true; }
    bool ThemesEnabled() const;

    TThemedElementDetails GetElementDetails(TThemedWindow ADetail) const;
    bool DrawElement(HDC ADC, const TThemedElementDetails& ADetails, const TRect& ARect,
                     const TRect* AClipRect = nullptr);
    HTHEME Theme(TThemedElement AElement) { return FHandles.Theme(AElement); }
    void UpdateThemes() { FHandles.Close(); }

private:
    TThemeHandles FHandles;
};

TThemeServices* ThemeServices();

// Desktop composition in force: Windows 6 or later, and DwmIsCompositionEnabled succeeds and
// reports it on.
bool DwmCompositionEnabled();
