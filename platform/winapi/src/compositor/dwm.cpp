// Desktop composition: the composition flag and the per-window non-client rendering
// attributes the compositor and the frame read.
#include "frame/frame.h"
#include "gdi/rect_math.h"
#include "windows/window_manager.h"

#include <cstring>

using winapi::detail::WindowManager;

namespace {

// Reads an attribute's value of type T; false when the size is not T's.
template <class T> bool ReadValue(LPCVOID AFrom, DWORD ASize, T& AValue) {
    if (ASize != sizeof(T))
        return false;
    std::memcpy(&AValue, AFrom, sizeof(T));
    return true;
}

// The dark-mode attribute's number on the running build: 20 from build 18985, 19 from 17763
// (the build that brought dark title bars to programs' frames), none before. Microsoft
// documents 20; 19 is the number those earlier builds took, as widely published.
DWORD DarkModeAttribute() {
    const DWORD build = sim::WindowsBuild();
    if (!sim::FlatFrames() || build < 17763)
        return 0;
    return build >= 18985 ? DWMWA_USE_IMMERSIVE_DARK_MODE : 19;
}

bool ValidColor(COLORREF AColor, bool AMayBeNone) {
    return AColor == DWMWA_COLOR_DEFAULT || (AMayBeNone && AColor == DWMWA_COLOR_NONE) ||
           (AColor >> 24) == 0;
}

} // namespace

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled) {
    if (!pfEnabled)
        return E_INVALIDARG;
    // Always on from Windows 8 (Microsoft's DwmIsCompositionEnabled reference).
    *pfEnabled = sim::CompositionOn() ? TRUE : FALSE;
    return S_OK;
}

HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD dwAttribute, LPCVOID pvAttribute,
                              DWORD cbAttribute) {
    auto* w = WindowManager::Instance().Get(hwnd);
    if (!w)
        return E_HANDLE;
    if (!pvAttribute)
        return E_INVALIDARG;
    const DWORD dark = DarkModeAttribute();
    if (dark != 0 && dwAttribute == dark) {
        BOOL on = FALSE;
        if (!ReadValue(pvAttribute, cbAttribute, on))
            return E_INVALIDARG;
        w->DarkFrame = on != FALSE;
        return S_OK;
    }
    // Windows 11's attributes (Microsoft: "supported starting with Windows 11 Build 22000").
    const bool windows11 = sim::Windows11();
    switch (dwAttribute) {
    case DWMWA_NCRENDERING_POLICY: {
        int policy = 0;
        if (!ReadValue(pvAttribute, cbAttribute, policy) || policy < DWMNCRP_USEWINDOWSTYLE ||
            policy > DWMNCRP_ENABLED)
            return E_INVALIDARG;
        w->NcRenderingPolicy = policy;
        return S_OK;
    }
    case DWMWA_ALLOW_NCPAINT: {
        BOOL allow = FALSE;
        if (!ReadValue(pvAttribute, cbAttribute, allow))
            return E_INVALIDARG;
        w->AllowNcPaint = allow != FALSE;
        return S_OK;
    }
    case DWMWA_WINDOW_CORNER_PREFERENCE: {
        int preference = 0;
        if (!windows11 || !ReadValue(pvAttribute, cbAttribute, preference) ||
            preference < DWMWCP_DEFAULT || preference > DWMWCP_ROUNDSMALL)
            return E_INVALIDARG;
        w->CornerPreference = preference;
        return S_OK;
    }
    case DWMWA_BORDER_COLOR:
    case DWMWA_CAPTION_COLOR:
    case DWMWA_TEXT_COLOR: {
        COLORREF color = 0;
        const bool border = dwAttribute == DWMWA_BORDER_COLOR;
        if (!windows11 || !ReadValue(pvAttribute, cbAttribute, color) || !ValidColor(color, border))
            return E_INVALIDARG;
        // The compositor draws the frame with it from the next composition on; the window's own
        // painting of its frame stays as it is.
        (border                               ? w->BorderColor
         : dwAttribute == DWMWA_CAPTION_COLOR ? w->CaptionColor
                                              : w->TextColor) = color;
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

// Besides what the real system reports (DWMWA_NCRENDERING_ENABLED, the two bounds), the
// stored attributes read back as they were set, so tests and the compositor can see them.
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute) {
    auto* w = WindowManager::Instance().Get(hwnd);
    if (!w)
        return E_HANDLE;
    if (!pvAttribute)
        return E_INVALIDARG;
    if (dwAttribute == DWMWA_EXTENDED_FRAME_BOUNDS || dwAttribute == DWMWA_CAPTION_BUTTON_BOUNDS) {
        if (cbAttribute != sizeof(RECT))
            return E_INVALIDARG;
        if (!sim::CompositionOn())
            return DWM_E_COMPOSITIONDISABLED;
        namespace wd = winapi::detail;
        const wd::FrameLayout layout = wd::FrameLayoutOf(*w);
        RECT r{};
        if (dwAttribute == DWMWA_EXTENDED_FRAME_BOUNDS) {
            // Screen coordinates; the window rectangle itself where no frame is invisible.
            r = layout.Flat ? wd::Offset(layout.Visible, w->Rect.left, w->Rect.top) : w->Rect;
        } else {
            // The caption buttons together, in "the window-relative space" (Microsoft's
            // DWMWINDOWATTRIBUTE reference): offsets from the window rectangle's top left
            // corner. The reference does not make a mirrored window's space mirrored, and the
            // window rectangle never is, so a WS_EX_LAYOUTRTL window reports its buttons at its
            // physical left end. (Wine 8 does not implement the attribute.)
            for (LRESULT hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE}) {
                const RECT button = wd::CaptionButtonRect(layout, hit);
                UnionRect(&r, &r, &button);
            }
        }
        std::memcpy(pvAttribute, &r, sizeof r);
        return S_OK;
    }
    int value = 0;
    const DWORD dark = DarkModeAttribute();
    if (dark != 0 && dwAttribute == dark) {
        value = w->DarkFrame ? TRUE : FALSE;
    } else {
        switch (dwAttribute) {
        case DWMWA_NCRENDERING_ENABLED:
            value = winapi::detail::GlassFrame(*w) ? TRUE : FALSE;
            break;
        case DWMWA_NCRENDERING_POLICY:
            value = w->NcRenderingPolicy;
            break;
        case DWMWA_ALLOW_NCPAINT:
            value = w->AllowNcPaint ? TRUE : FALSE;
            break;
        default:
            return E_INVALIDARG;
        }
    }
    if (cbAttribute != sizeof value)
        return E_INVALIDARG;
    std::memcpy(pvAttribute, &value, sizeof value);
    return S_OK;
}
