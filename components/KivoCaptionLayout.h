#pragma once
// The caption bar's geometry as values: what the window's frame measures, and where the bar's
// buttons stand in it. Nothing here reads the desktop except TKivoCaptionMetrics::Read, so the
// layout is a function of its inputs and can be tested as a table.
//
// Window coordinates throughout: the origin is the top-left corner of the window rectangle.
// Each button gets two rectangles: the cover rectangle, its whole slot from the top of the bar
// to the last row of the caption, and the button rectangle, where its picture is drawn and the
// mouse hits it. Buttons stand edge to edge from the caption's start; hidden ones take no room.
//
// A mirrored window (WS_EX_LAYOUTRTL) has its caption the other way round: the icon at the
// right, the caption buttons at the left. The metrics and the layout think in reading order,
// as if the window read left to right, and every rectangle they hand out goes through
// TKivoCaptionMetrics::ForDirection once, into the window's own (physical) coordinates, which
// are what painting, hit testing and the published rectangles use.

#include "KivoCommon.h"

#include "vcl/System.h"
#include "winutil/Win32.h"

#include <cstdint>

// How the frame is drawn: by the compositor (glass), by the visual style, or classic.
enum class TKivoFrameLook : std::uint8_t { Classic, Themed, Composited };

// The frame's measures for one window, read when something may have changed them (a paint, a
// non-client paint) and handed to the layout, the hit test and the painting. The figures are
// at the window's DPI (the system's measures through the ...ForDpi functions); the published
// pixel values of the components (offsets, button sizes) are at 96 DPI and go through Scale.
struct TKivoCaptionMetrics {
    int Dpi = 96;
    int CxFrame = 0;   // SM_CXFRAME: the sizing frame, left and right
    int CyFrame = 0;   // SM_CYFRAME: the sizing frame, top
    int CxBorder = 0;  // SM_CXBORDER
    int CyBorder = 0;  // SM_CYBORDER
    int CyCaption = 0; // SM_CYCAPTION
    int CxSize = 0;    // SM_CXSIZE: one caption button
    int CxSmIcon = 0;  // SM_CXSMICON: the caption's icon, and the gap around the caption text
    int Width = 0;     // the window rectangle
    int Height = 0;
    TKivoFrameLook Look = TKivoFrameLook::Classic;
    bool Maximized = false; // shown maximised, or about to be
    // The flat frame of Windows 10 and 11 (composited): a one-pixel border, the frame's
    // caption buttons where the compositor says (ButtonsLeft).
    bool Flat = false;
    int ButtonsLeft = -1; // where the caption buttons begin; -1: three of SM_CXSIZE
    // The window reads right to left (WS_EX_LAYOUTRTL): its caption is mirrored.
    bool RightToLeft = false;

    // The system's measures and AWindow's size (nil: none), with the look and placement the
    // caller found. The frame's thickness is the window's real one, its client area's offset,
    // which includes the padded border whether or not the system reports it on its own.
    static TKivoCaptionMetrics Read(HWND AWindow, TKivoFrameLook ALook, bool AMaximized);

    // AValue, given at 96 DPI, at the window's DPI.
    int Scale(int AValue) const;
    TPoint Scale(TPoint AValue) const { return TPoint(Scale(AValue.X), Scale(AValue.Y)); }
    // A button's size in the layout: each side a program gave (at 96 DPI; negative: none) at
    // the window's DPI, the other one AOwn's (its picture's size at the window's scale).
    SIZE ButtonSize(int AGivenWidth, int AGivenHeight, SIZE AOwn) const {
        return {AGivenWidth >= 0 ? Scale(AGivenWidth) : AOwn.cx,
                AGivenHeight >= 0 ? Scale(AGivenHeight) : AOwn.cy};
    }

    bool Themed() const { return Look != TKivoFrameLook::Classic; }
    // A classic frame is never laid out as maximised.
    bool LaidOutMaximized() const { return Themed() && Maximized; }
    // The last row of the caption, exclusive: where every slot of the bar ends.
    int CoverBottom() const { return CyFrame + CyCaption - 1; }
    // Where the system's caption buttons begin, in reading order.
    int CaptionButtonsLeft() const {
        return ButtonsLeft >= 0 ? ButtonsLeft : Width - CxFrame - 3 * CxSize;
    }
    // The caption from the frame up to the caption buttons, over the caption's height, in
    // reading order.
    TRect CaptionStrip() const {
        return TRect(CxFrame, CyFrame, CaptionButtonsLeft(), CyFrame + CyCaption);
    }
    // AReading, a rectangle in reading order, in the window's coordinates: mirrored within the
    // window's width when the window reads right to left, else as it is. Its own inverse, so
    // it also turns a window rectangle into reading order. An all-zero rectangle (a hidden
    // button's) stays all zero.
    TRect ForDirection(const TRect& AReading) const {
        if (!RightToLeft || AReading == TRect())
            return AReading;
        return TRect(Width - AReading.Right, AReading.Top, Width - AReading.Left, AReading.Bottom);
    }
    // A horizontal alignment in reading order as the window shows it: left and right swap in
    // a mirrored window.
    TAlignment ForDirection(TAlignment AReading) const {
        if (!RightToLeft || AReading == taCenter)
            return AReading;
        return AReading == taLeftJustify ? taRightJustify : taLeftJustify;
    }
};

// The bar's own settings that place its buttons.
struct TKivoBarOptions {
    TPoint Offset;    // OffsetX, OffsetY
    TPoint MaxOffset; // added while maximised
    TKivoAutoOffsetBtns AutoOffset = kaoNone;
};

// One button as the layout sees it.
struct TKivoSlotInput {
    bool Visible = true;
    int Width = 0;
    int Height = 0;
    bool Down = false; // a pressed button with the automatic offset shifts by one pixel
};

struct TKivoSlot {
    TRect Cover;
    TRect Button;
};

// Places a bar's buttons one after another:
//   TKivoBarLayout layout(metrics, options);
//   for each button: slot[i] = layout.Place(i, input[i]);
// Allocates nothing, so it can run at every paint.
class TKivoBarLayout {
public:
    TKivoBarLayout(const TKivoCaptionMetrics& AMetrics, const TKivoBarOptions& AOptions);

    // The slot of button AIndex (collection order), after every button before it was placed,
    // in the window's coordinates. A hidden button gets all-zero rectangles and takes no room.
    TKivoSlot Place(int AIndex, const TKivoSlotInput& AButton);

    // The small pictures are drawn when the first button's picture does not fit between the
    // top of its button rectangle and the last row of the caption.
    static bool SmallSize(const TKivoSlot& AFirst, int AFirstHeight) {
        return AFirst.Cover.Bottom - AFirst.Button.Top < AFirstHeight;
    }

private:
    TKivoCaptionMetrics FMetrics; // a copy: a layout may outlive the metrics it was given
    TKivoBarOptions FOptions;
    TRect FCover;  // the first slot's cover rectangle, zero width
    int FStep = 0; // the automatic offset
    int FSum = 0;  // the width placed so far
};
