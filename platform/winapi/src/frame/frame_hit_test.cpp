// The default WM_NCHITTEST.
#include "frame/frame.h"
#include "winutil/Dpi.h"

#include <algorithm>

namespace winapi::detail {

namespace {

// How far along an edge a press still counts as the corner, at 96 DPI.
constexpr int CornerZone = 16;

bool Inside(const RECT& ARect, int AX, int AY) {
    return AX >= ARect.left && AX < ARect.right && AY >= ARect.top && AY < ARect.bottom;
}

LRESULT BorderCode(int AX, int AY, SIZE ASize, const FrameInsets& AInsets, UINT ADpi) {
    const int corner = winutil::ScaleForDpi(CornerZone, ADpi);
    const bool left = AX < AInsets.Left, right = AX >= ASize.cx - AInsets.Right;
    // Only the frame above the caption is the top border; the caption band is the caption's.
    const int topBorder = std::min(AInsets.Top, AInsets.Bottom);
    const bool top = AY < topBorder, bottom = AY >= ASize.cy - AInsets.Bottom;
    const bool nearTop = AY < corner, nearBottom = AY >= ASize.cy - corner;
    const bool nearLeft = AX < corner, nearRight = AX >= ASize.cx - corner;
    if (left || right) {
        if (nearTop)
            return left ? HTTOPLEFT : HTTOPRIGHT;
        if (nearBottom)
            return left ? HTBOTTOMLEFT : HTBOTTOMRIGHT;
        return left ? HTLEFT : HTRIGHT;
    }
    if (top || bottom) {
        if (nearLeft)
            return top ? HTTOPLEFT : HTBOTTOMLEFT;
        if (nearRight)
            return top ? HTTOPRIGHT : HTBOTTOMRIGHT;
        return top ? HTTOP : HTBOTTOM;
    }
    return HTNOWHERE;
}

} // namespace

LRESULT FrameHitTest(const Window& AWindow, POINT AScreenPoint) {
    if (!Inside(AWindow.Rect, AScreenPoint.x, AScreenPoint.y))
        return HTNOWHERE;
    if (Inside(AWindow.Client, AScreenPoint.x, AScreenPoint.y))
        return HTCLIENT;
    const int x = AScreenPoint.x - AWindow.Rect.left;
    const int y = AScreenPoint.y - AWindow.Rect.top;
    const FrameLayout layout = FrameLayoutOf(AWindow);
    // A flat frame's top border is the top rows of its caption.
    if (y < layout.TopResize) {
        const int corner = winutil::ScaleForDpi(CornerZone, layout.Dpi);
        const LONG width = AWindow.Size().cx;
        return x < corner ? HTTOPLEFT : x >= width - corner ? HTTOPRIGHT : HTTOP;
    }
    if (layout.HasCaption && Inside(layout.Caption, x, y)) {
        if (layout.HasIcon && Inside(layout.Icon, x, y))
            return HTSYSMENU;
        for (LRESULT hit : {HTMINBUTTON, HTMAXBUTTON, HTCLOSE})
            if (Inside(CaptionButtonRect(layout, hit), x, y))
                return hit;
        return HTCAPTION;
    }
    if (layout.SizeBorders) {
        const LRESULT border = BorderCode(x, y, AWindow.Size(), layout.Insets, layout.Dpi);
        if (border != HTNOWHERE)
            return border;
    }
    // A popup without a frame is all client; any other frame pixel is plain border.
    return (AWindow.Style & WS_POPUP) && !layout.HasCaption && !(AWindow.Style & WS_THICKFRAME)
               ? HTCLIENT
               : HTBORDER;
}

} // namespace winapi::detail
