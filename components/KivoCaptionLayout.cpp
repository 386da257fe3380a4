#include "KivoCaptionLayout.h"

#include "winutil/Dpi.h"
#include "winutil/WindowsVersion.h"

#include <algorithm>

TKivoCaptionMetrics TKivoCaptionMetrics::Read(HWND AWindow, TKivoFrameLook ALook, bool AMaximized) {
    TKivoCaptionMetrics m;
    const UINT dpi = winutil::DpiForWindow(AWindow);
    m.Dpi = static_cast<int>(dpi);
    m.CxFrame = winutil::MetricForDpi(SM_CXFRAME, dpi);
    m.CyFrame = winutil::MetricForDpi(SM_CYFRAME, dpi);
    m.CxBorder = winutil::MetricForDpi(SM_CXBORDER, dpi);
    m.CyBorder = winutil::MetricForDpi(SM_CYBORDER, dpi);
    m.CyCaption = winutil::MetricForDpi(SM_CYCAPTION, dpi);
    m.CxSize = winutil::MetricForDpi(SM_CXSIZE, dpi);
    m.CxSmIcon = winutil::MetricForDpi(SM_CXSMICON, dpi);
    RECT window{};
    if (AWindow != nullptr && GetWindowRect(AWindow, &window)) {
        m.Width = window.right - window.left;
        m.Height = window.bottom - window.top;
        m.RightToLeft = (GetWindowLongPtrW(AWindow, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        // The frame as the window has it: SM_CXFRAME leaves out the padded border for a
        // program made for Vista and later, and Windows 10 adds one.
        RECT client{};
        if (!IsIconic(AWindow) && winutil::ClientRectInWindow(AWindow, client) && client.left > 0) {
            const int frame = static_cast<int>(client.left);
            m.CyFrame += frame - m.CxFrame;
            m.CxFrame = frame;
        }
    }
    m.Look = ALook;
    m.Maximized = AMaximized;
    m.Flat = ALook == TKivoFrameLook::Composited && winutil::IsWindows10OrLater();
    // The caption buttons' bounds are physical window coordinates: in a mirrored window they
    // lie at the left, and where they begin in reading order is their right edge, mirrored.
    RECT buttons{};
    if (m.Flat && winutil::FlatFrameCaptionButtons(AWindow, buttons))
        m.ButtonsLeft = m.RightToLeft ? m.Width - buttons.right : buttons.left;
    return m;
}

int TKivoCaptionMetrics::Scale(int AValue) const {
    return winutil::ScaleForDpi(AValue, static_cast<UINT>(Dpi));
}

TKivoBarLayout::TKivoBarLayout(const TKivoCaptionMetrics& AMetrics, const TKivoBarOptions& AOptions)
    : FMetrics(AMetrics), FOptions(AOptions) {
    const bool maximized = AMetrics.LaidOutMaximized();
    const bool composited = AMetrics.Look == TKivoFrameLook::Composited;
    if (maximized) {
        FOptions.Offset.X += AOptions.MaxOffset.X;
        FOptions.Offset.Y += AOptions.MaxOffset.Y;
    }

    // The automatic offset keeps the pictures clear of the frame's top edge; themed frames
    // take it in even steps so that the pictures sit on whole pixels of the glass edge. A flat
    // frame's edge is its one-pixel border, which the bar starts under.
    if (AOptions.AutoOffset == kaoNone) {
        FStep = 0;
    } else if (AMetrics.Flat && !maximized) {
        FStep = AMetrics.Scale(2);
    } else if (AMetrics.Themed() && !maximized) {
        FStep = AMetrics.CyFrame - 1 - (composited ? 1 : 0);
        FStep &= ~1;
    } else {
        FStep = 1;
    }

    FCover.Left = AMetrics.CxFrame + FOptions.Offset.X;
    FCover.Bottom = AMetrics.CoverBottom();
    if (!AMetrics.Themed()) {
        FCover.Top = AMetrics.CyFrame;
    } else if (maximized) {
        FCover.Top = composited ? AMetrics.CyFrame : AMetrics.CyFrame + 1;
    } else if (AMetrics.Flat) {
        // The restored flat frame: the bar starts under the border, inside the frame.
        FCover.Top = AMetrics.CyBorder;
    } else {
        // The restored themed frame: the bar reaches up to the window's top border.
        FCover.Top = AMetrics.CyBorder;
        FCover.Left -= AMetrics.CxBorder;
    }
    FCover.Right = FCover.Left;
}

TKivoSlot TKivoBarLayout::Place(int AIndex, const TKivoSlotInput& AButton) {
    if (!AButton.Visible)
        return TKivoSlot{};
    TRect cover = FCover;
    cover.Right = cover.Left + AButton.Width;

    TRect rect = cover;
    rect.Top += FOptions.Offset.Y;
    const bool autoOffset =
        FOptions.AutoOffset == kaoAll || (FOptions.AutoOffset == kaoAllExceptFirst && AIndex > 0);
    if (autoOffset) {
        rect.Top += FStep;
        if (AButton.Down) {
            ++rect.Left;
            ++rect.Right;
            ++rect.Top;
        }
    }
    rect.Bottom = std::min(rect.Top + AButton.Height, cover.Bottom);

    const TKivoSlot slot{cover.Offset(FSum, 0), rect.Offset(FSum, 0)};
    FSum += slot.Cover.Width();
    return TKivoSlot{FMetrics.ForDirection(slot.Cover), FMetrics.ForDirection(slot.Button)};
}
