/*
 * Checks colours, fonts, canvases, bitmaps and pictures against what GDI itself reports, such as
 * the objects selected in a DC and the pixels held by a DIB. The tests build their objects as
 * locals, draw or stream with them and read the outcome back, often through PixelAt. Its values
 * are 0xAARRGGBB, while TColor values are 0x00BBGGRR, so red and blue trade places between the
 * two. GraphicsTest is the counting fixture, so a test also fails when a GDI object outlives it,
 * and a DC created by hand must be deleted before the test returns.
 */
#include "graphics_fixture.h"

#include "vcl/PngImage.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

using GraphicsTest = GdiCountTest;

// ---- Colours, fonts, canvases ----------------------------------------------------------------

TEST_F(GraphicsTest, ColorToRGBResolvesSystemColoursAndTheSpecialValues) {
    // System colours depend on the machine's settings, so they are compared with GetSysColor and
    // not with fixed numbers.
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clHighlight), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
    // The two special values have no colour of their own: clNone resolves to white and clDefault
    // to black.
    EXPECT_EQ(ColorToRGB(clNone), 0xFFFFFFu);
    EXPECT_EQ(ColorToRGB(clDefault), 0u);
}

TEST_F(GraphicsTest, FontSizeAndHeightFollowEachOtherAt96Dpi) {
    TFont font;
    // Height is minus the size times 96 / 72, rounded to the nearest pixel: 8 points give -10.67,
    // so -11, and 10 points give -13.33, so -13. Going back, 11 * 72 / 96 is 8.25, which reads as
    // 8.
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -12);
    font.SetSize(10);
    EXPECT_EQ(font.Height(), -13);
    font.SetHeight(-16);
    EXPECT_EQ(font.Size(), 12);
}

TEST_F(GraphicsTest, FontHandleIsMadeOnDemandAndFreedOnChange) {
    TFont font;
    int changes = 0;
    // The handler is in place before the first setter, so the count of 3 further down is the name,
    // the style and the new height. Asking for the handle must not add to it.
    font.SetOnChange(TNotifyEvent::FromLambda([&](TObject*) { ++changes; }));
    font.SetName(u"DejaVu Sans");
    font.SetStyle({fsBold, fsItalic});
    HFONT first = font.Handle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font.Handle(), first);
    LOGFONTW log{};
    // GetObjectW returns the number of bytes it stored, so this also proves that the handle is a
    // live font.
    ASSERT_EQ(GetObjectW(first, sizeof log, &log), int(sizeof log));
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(log.lfItalic, 1);
    EXPECT_EQ(log.lfHeight, -11);

    font.SetHeight(-20);
    EXPECT_EQ(GetObjectType(first), 0u) << "the old handle is freed on change";
    EXPECT_EQ(changes, 3);
    font.SetHeight(-20);
    EXPECT_EQ(changes, 3) << "no change, no event";

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.Name(), u"DejaVu Sans");
    EXPECT_EQ(copy.Height(), -20);
    EXPECT_EQ(copy.Style(), (TFontStyles{fsBold, fsItalic}));
    TBrush brush;
    // A font can't take its values from a brush, and Assign has to say so instead of ignoring the
    // call.
    EXPECT_THROW(copy.Assign(&brush), EConvertError);
}

TEST_F(GraphicsTest, CanvasSelectsItsObjectsAndPutsTheOriginalsBack) {
    HDC dc = CreateCompatibleDC(nullptr);
    // The objects a new DC comes with are remembered, because the canvas must select them again
    // before its own are deleted. GDI does not properly free a font or brush that is still
    // selected in a DC.
    const HGDIOBJ originalFont = GetCurrentObject(dc, OBJ_FONT);
    const HGDIOBJ originalBrush = GetCurrentObject(dc, OBJ_BRUSH);
    {
        // The inner scope ends the canvas while the DC is still alive, so the checks after it can
        // see what the destructor put back.
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.Brush()->SetColor(clRed);
        EXPECT_EQ(canvas.Handle(), dc);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas.Font()->Handle())
            << "drawing straight on the handle uses the canvas's font";
        canvas.Font()->SetColor(clBlue);
        // Called for its side effect: Handle() brings the DC up to date, so the new text colour
        // arrives without any drawing.
        canvas.Handle();
        EXPECT_EQ(GetTextColor(dc), 0xFF0000u);
        canvas.TextOut(0, 0, u"x");
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas.Font()->Handle());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas.Brush()->Handle());

        // A change while selected: the DC gets the original back before the handle dies.
        canvas.Font()->SetHeight(-30);
        // The change takes the old font out of the DC at once, but the new one is selected only by
        // the next drawing call or Handle().
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), originalFont);
        canvas.TextOut(0, 0, u"y");
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas.Font()->Handle());

        // Detaching restores both objects. The canvas is then attached again and draws, so that
        // the destructor has selected objects to undo as well.
        canvas.SetHandle(nullptr);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), originalFont);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), originalBrush);
        canvas.SetHandle(dc);
        canvas.TextOut(0, 0, u"z");
    } // destroyed while selected
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), originalFont);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), originalBrush);
    DeleteDC(dc);

    // A plain canvas has no DC and no way to make one, so both drawing and asking for the handle
    // raise. The canvas of a TBitmap, used in the next test, does supply its own.
    TCanvas unattached;
    EXPECT_THROW(unattached.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    EXPECT_THROW(unattached.Handle(), EInvalidOperation);
}

// Components draw with plain GDI calls on Canvas->Handle(): the handle must come with the
// canvas's current font, brush and colours, also after they change and on a canvas that makes
// its own DC.
TEST_F(GraphicsTest, HandleComesWithTheCurrentFontAndBrush) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(120, 40);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetHeight(-30);
    canvas->Brush()->SetColor(clYellow);
    HDC dc = canvas->Handle();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas->Font()->Handle());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas->Brush()->Handle());
    // The brush colour is also the background colour for text, so yellow has to reach GetBkColor
    // and not just the selected brush.
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 0));

    // Text drawn straight on the handle has the canvas font's size.
    SIZE onHandle{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, winutil::Wide(u"Wg"), 2, &onHandle));
    EXPECT_EQ(onHandle.cx, canvas->TextWidth(u"Wg"));
    // A negative height leaves out the internal leading, so the whole line is at least 30 pixels
    // high.
    EXPECT_GE(onHandle.cy, 30);

    // Changes after the handle was taken reach the DC on the next Handle().
    canvas->Font()->SetHeight(-12);
    canvas->Font()->SetColor(clRed);
    canvas->Brush()->SetStyle(bsClear);
    // The handle is asked for again because the setters alone do not update the DC. A clear brush
    // also switches the text background to TRANSPARENT.
    dc = canvas->Handle();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas->Font()->Handle());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas->Brush()->Handle());
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    SIZE smaller{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, winutil::Wide(u"Wg"), 2, &smaller));
    EXPECT_LT(smaller.cy, onHandle.cy);
}

TEST_F(GraphicsTest, CanvasFillsTextAndMeasures) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(60, 20);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clBlue);
    // The right and bottom edges of a rectangle are not part of it: this one covers 0 to 9 on each
    // axis, so (9, 9) is blue and (10, 10) is still white.
    canvas->FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x000000FFu) << "GDI fills leave alpha 0";
    EXPECT_EQ(PixelAt(bitmap, 9, 9), 0x000000FFu);
    EXPECT_EQ(PixelAt(bitmap, 10, 10), 0x00FFFFFFu);

    canvas->Brush()->SetStyle(bsClear);
    canvas->FillRect(Rect(0, 0, 60, 20));
    EXPECT_EQ(PixelAt(bitmap, 20, 15), 0x00FFFFFFu) << "a clear brush fills nothing";

    canvas->Font()->SetColor(clBlack);
    const SIZE extent = canvas->TextExtent(u"Hello");
    EXPECT_GT(extent.cx, 10);
    EXPECT_GT(extent.cy, 8);
    EXPECT_EQ(canvas->TextWidth(u"Hello"), extent.cx);
    EXPECT_LT(canvas->TextWidth(u"H"), extent.cx);
    // The brush is still clear here, so no background is painted, and a pixel that is not white
    // can only be ink.
    canvas->TextRect(Rect(12, 0, 60, 20), 12, 2, u"Hello");
    bool inked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 12; x < 60; ++x)
            inked |= (PixelAt(bitmap, x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(inked);
    // Column 11 is the one just left of the rectangle, where a glyph drawn without clipping would
    // show first.
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(PixelAt(bitmap, 11, y), 0x00FFFFFFu) << "text stays inside its rectangle";
    SavePicture(bitmap, "vcl/canvas_text.png");
}

TEST_F(GraphicsTest, GradientFillCanvasRunsFromStartToEnd) {
    struct Case {
        TGradientDirection Direction;
        int Width, Height;
    };
    // With 256 pixels along the gradient, the red value is roughly the pixel's index, so pixel 128
    // should hold about 128. The tolerances allow for rounding, and for a last pixel that stops
    // just short of full red.
    for (const Case& c : {Case{gdHorizontal, 256, 4}, Case{gdVertical, 4, 256}}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(c.Width, c.Height);
        GradientFillCanvas(bitmap.Canvas(), clBlack, clRed, Rect(0, 0, c.Width, c.Height),
                           c.Direction);
        // Reads along the gradient in either direction; the fixed 2 is a line inside the short
        // side of 4.
        auto at = [&](int i) {
            return c.Direction == gdHorizontal ? PixelAt(bitmap, i, 2) : PixelAt(bitmap, 2, i);
        };
        EXPECT_EQ(at(0), 0x00000000u);
        EXPECT_NEAR(int((at(128) >> 16) & 0xFF), 128, 2);
        EXPECT_EQ(at(128) & 0xFFFF, 0u);
        EXPECT_GE(int((at(255) >> 16) & 0xFF), 253);
    }
}

// ---- TBitmap ---------------------------------------------------------------------------------

TEST_F(GraphicsTest, NewSizeIsFilledWithTheBrushAndKeepsTheOldPicture) {
    TBitmap bitmap;
    // The brush is set before the size, since new area is filled with the colour the brush has at
    // that moment. Width and height are then set one at a time, so the bitmap passes through a
    // state with only one side.
    bitmap.Canvas()->Brush()->SetColor(clBlack);
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetWidth(5);
    bitmap.SetHeight(3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(PixelAt(bitmap, x, y), 0u) << "every pixel starts as the key pixel";

    // The value has a full alpha byte, which a GDI fill would not leave, so the check after
    // resizing also shows that alpha was carried over.
    static_cast<std::uint32_t*>(bitmap.ScanLine(0))[0] = 0xFF112233u;
    bitmap.Canvas()->Brush()->SetColor(clLime);
    // Growing from 5 x 3 to 7 x 4 adds columns 5 and 6 and row 3. The pixel (4, 2) is the last old
    // one, while (6, 0) and (0, 3) lie in the new area and take the lime brush.
    bitmap.SetSize(7, 4);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF112233u) << "the old pixels stay at the top left";
    EXPECT_EQ(PixelAt(bitmap, 4, 2), 0u);
    EXPECT_EQ(PixelAt(bitmap, 6, 0), 0x0000FF00u);
    EXPECT_EQ(PixelAt(bitmap, 0, 3), 0x0000FF00u);

    TBitmap fresh;
    fresh.SetSize(2, 2);
    EXPECT_EQ(PixelAt(fresh, 1, 1), 0x00FFFFFFu) << "the default brush is white";
}

TEST_F(GraphicsTest, ScanLineCountsFromTheTopInBothOrientations) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(4, 3);
    EXPECT_FALSE(bitmap.TopDown());
    auto* top = static_cast<std::uint8_t*>(bitmap.ScanLine(0));
    auto* next = static_cast<std::uint8_t*>(bitmap.ScanLine(1));
    // A row is 4 pixels of 4 bytes, so neighbouring rows lie 16 bytes apart. Here row 0 has the
    // higher address, so code that steps through rows by pointer must not assume a positive step.
    EXPECT_EQ(top - next, 16) << "bottom-up: the top row is last in memory";
    bitmap.Canvas()->SetPixels(1, 0, clRed);
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(top)[1] & 0xFFFFFF, 0xFF0000u);

    TBitmap topDown;
    topDown.SetPixelFormat(pf32bit);
    topDown.SetWidth(4);
    // A negative height asks for top-down rows. Only the orientation keeps the sign; Height()
    // gives 3, and row 2 then lies 2 * 16 = 32 bytes after row 0.
    topDown.SetHeight(-3);
    EXPECT_EQ(topDown.Height(), 3);
    EXPECT_TRUE(topDown.TopDown());
    top = static_cast<std::uint8_t*>(topDown.ScanLine(0));
    EXPECT_EQ(static_cast<std::uint8_t*>(topDown.ScanLine(2)) - top, 32);
    topDown.Canvas()->SetPixels(2, 0, clBlue);
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(top)[2] & 0xFFFFFF, 0x0000FFu);

    // Valid rows run from 0 to Height() - 1, and an empty bitmap has none, so even row 0 raises
    // there.
    EXPECT_THROW(topDown.ScanLine(3), EInvalidGraphic);
    EXPECT_THROW(topDown.ScanLine(-1), EInvalidGraphic);
    EXPECT_THROW(TBitmap().ScanLine(0), EInvalidGraphic);
}

// Each depth: the row layout, how a colour drawn by the canvas lands in it, what ScanLine
// writes reach the DIB, and a BMP round trip that keeps format and pixels.
TEST_F(GraphicsTest, PixelFormatsKeepTheirRowsAndSurviveBmpFiles) {
    struct Case {
        TPixelFormat Format;
        int RowBytesFor5;
        std::uint32_t Drawn; // RGB(0x12, 0x34, 0x56) as the format holds it
    };
    // Rows are padded to a multiple of 4 bytes: five 24-bit pixels take 15 bytes and so 16. The
    // 15-bit format keeps 5 bits a channel and repeats the top bits below them when read: 0x34
    // becomes 6 and reads back as 0x31. With 6 bits for green, the 16-bit format gets 0x34 back
    // exactly. The indexed formats give a palette colour instead.
    const Case cases[] = {
        {pf1bit, 4, 0x000000},   {pf4bit, 4, 0x000080},   {pf8bit, 8, 0x003366},
        {pf15bit, 12, 0x103152}, {pf16bit, 12, 0x103452}, {pf24bit, 16, 0x123456},
        {pf32bit, 20, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.Format));
        TBitmap bitmap;
        bitmap.SetPixelFormat(c.Format);
        bitmap.SetSize(5, 3);
        EXPECT_EQ(bitmap.RowBytes(), c.RowBytesFor5);
        // A TColor has blue in the high byte, so 0x563412 is red 0x12, green 0x34 and blue 0x56,
        // the same colour a DIB pixel writes as 0x123456.
        bitmap.Canvas()->Brush()->SetColor(TColor(0x563412));
        bitmap.Canvas()->FillRect(Rect(0, 0, 5, 3));
        EXPECT_EQ(PixelAt(bitmap, 2, 1) & 0xFFFFFF, c.Drawn);

        if (c.Format == pf24bit) {
            // Pixel 4 starts at byte 4 * 3 = 12, and the bytes run blue, green, red, which is why
            // 0x56 comes first.
            auto* row = static_cast<std::uint8_t*>(bitmap.ScanLine(2));
            EXPECT_EQ(row[12], 0x56) << "canvas drawing reaches the rows";
            row[12] = 1; // pixel 4: blue 1, green 0, red 0
            row[13] = 0;
            row[14] = 0;
            EXPECT_EQ(PixelAt(bitmap, 4, 2), 0x00000001u) << "row writes reach the DIB";
        }

        TMemoryStream stream;
        bitmap.SaveToStream(stream);
        // Saving leaves the position at the end, and loading starts from the current position, so
        // the stream must be rewound.
        stream.SetPosition(0);
        TBitmap loaded;
        loaded.LoadFromStream(stream);
        EXPECT_EQ(loaded.PixelFormat(), c.Format);
        EXPECT_EQ(loaded.Width(), 5);
        EXPECT_EQ(loaded.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelAt(loaded, x, y), PixelAt(bitmap, x, y)) << x << "," << y;
    }
}

TEST_F(GraphicsTest, BrokenBmpRaisesAndLeavesTheBitmap) {
    TBitmap good;
    good.SetPixelFormat(pf24bit);
    good.SetSize(3, 2);
    TMemoryStream saved;
    good.SaveToStream(saved);
    // The edits below rely on the BMP layout: a 14-byte file header with the pixel offset at byte
    // 10, then the info header with the width at 18, the bits per pixel at 28 and the compression
    // at 30.
    const std::vector<std::uint8_t> file = saved.Data();

    // Each case starts from a fresh copy of the good file and so has just one fault. A cut to 30
    // bytes, for example, ends inside the info header.
    auto broken = [&](auto AEdit) {
        std::vector<std::uint8_t> bytes = file;
        AEdit(bytes);
        return bytes;
    };
    const std::vector<std::vector<std::uint8_t>> cases = {
        broken([](auto& b) { b[0] = 'X'; }),
        broken([](auto& b) { b.resize(b.size() - 1); }),
        broken([](auto& b) { b.resize(30); }),
        broken([](auto& b) { b[28] = 7; }), // 7 bits a pixel
        broken([](auto& b) { b[30] = 1; }), // run-length compressed
        broken([](auto& b) {
            // Clearing the low two bytes is enough, because the width is 3 and the upper two are
            // already zero.
            b[18] = 0;
            b[19] = 0;
        }), // no width
        broken([](auto& b) {
            b[10] = 0xFF;
            b[11] = 0xFF;
        }), // pixels past the end
    };
    // The target differs from the file in both size and format, so a load that changed it before
    // failing would be noticed. The same bitmap serves every case, which also shows that one
    // failure does not spoil the next.
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(2, 2);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TMemoryStream stream(cases[i]);
        EXPECT_THROW(target.LoadFromStream(stream), EInvalidGraphic) << "case " << i;
        EXPECT_EQ(target.Width(), 2);
        EXPECT_EQ(target.PixelFormat(), pf32bit);
    }
}

// A 1-bit file decodes to 32 times its size, so the side is capped from the header.
TEST_F(GraphicsTest, BmpSidesUpToTheResourceLimitLoadAndLargerAreRefused) {
    struct Case {
        int Width, Height;
        const char* Error; // nullptr: loads
    };
    // The limit is inclusive and holds for each side separately, so a file of only 4097 x 2 pixels
    // is refused although it is small.
    const Case cases[] = {
        {4096, 2, nullptr},
        {2, 4096, nullptr},
        {4097, 2, "Bitmap image is too large: 4097 x 2 pixels, at most 4096 x 4096"},
        {2, 4097, "Bitmap image is too large: 2 x 4097 pixels, at most 4096 x 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        TBitmap source;
        source.SetPixelFormat(pf1bit);
        // The cap belongs to loading. SetSize accepts 4097, which is how the oversized files are
        // made here.
        source.SetSize(c.Width, c.Height);
        TMemoryStream saved;
        source.SaveToStream(saved);
        TMemoryStream stream(saved.Data());
        TBitmap target;
        try {
            target.LoadFromStream(stream);
            EXPECT_EQ(c.Error, nullptr);
            EXPECT_EQ(target.Width(), c.Width);
            EXPECT_EQ(target.Height(), c.Height);
        } catch (const EInvalidGraphic& e) {
            ASSERT_NE(c.Error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.Error);
            EXPECT_TRUE(target.Empty());
        }
    }
    // A top-down header claiming 30000 x 30000 with no pixels after it: too large, not truncated.
    TBitmap tiny;
    tiny.SetPixelFormat(pf1bit);
    tiny.SetSize(1, 1);
    TMemoryStream saved;
    tiny.SaveToStream(saved);
    std::vector<std::uint8_t> header = saved.Data();
    const std::int32_t sides[2] = {30000, -30000};
    // Width and height are adjacent 32-bit fields at bytes 18 and 22, so one copy sets both. The
    // message has to show the height without its sign.
    std::memcpy(header.data() + 18, sides, 8);
    // Keeps the two headers and the two palette entries of 4 bytes each, then stops where the
    // pixels would begin. Getting the size message shows that the sides are checked before the
    // data is measured.
    header.resize(14 + 40 + 8);
    TMemoryStream stream(header);
    TBitmap target;
    try {
        target.LoadFromStream(stream);
        ADD_FAILURE() << "a 30000 x 30000 header loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(),
                     "Bitmap image is too large: 30000 x 30000 pixels, at most 4096 x 4096");
    }
}

TEST_F(GraphicsTest, DrawHonoursAlphaFormat) {
    struct Case {
        TAlphaFormat Format;
        std::uint32_t Source;
        std::uint32_t Expected; // over an opaque white destination pixel with alpha 0
    };
    // In the second case red is premultiplied to 0x80, and white shows through at 255 - 128 = 127.
    // Red becomes 128 + 127 = 255, while green and blue become 127, or 0x7F. The third case starts
    // from the premultiplied value and must end the same.
    const Case cases[] = {
        {afIgnored, 0x80FF0000u, 0x80FF0000u},       // copied as is, alpha included
        {afDefined, 0x80FF0000u, 0x80FF7F7Fu},       // premultiplied copy, then blended
        {afPremultiplied, 0x80800000u, 0x80FF7F7Fu}, // blended as it is
    };
    for (const Case& c : cases) {
        TBitmap source;
        FillPixels(source, 2, 2, c.Source);
        source.SetAlphaFormat(c.Format);
        TBitmap target;
        target.SetPixelFormat(pf32bit);
        target.SetSize(4, 4);
        target.Canvas()->Draw(1, 1, &source);
        const std::uint32_t got = PixelAt(target, 1, 1);
        // Channels are compared one at a time with a tolerance of 1, because blending may round
        // either way.
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.Expected >> shift) & 0xFF), 1)
                << "alpha format " << c.Format << " channel " << shift;
        EXPECT_EQ(PixelAt(target, 0, 0), 0x00FFFFFFu);
        EXPECT_EQ(PixelAt(target, 3, 3), 0x00FFFFFFu);
    }
}

TEST_F(GraphicsTest, SettingAlphaFormatPremultipliesInPlace) {
    TBitmap bitmap;
    FillPixels(bitmap, 1, 1, 0x80FF4020u);
    bitmap.SetAlphaFormat(afDefined);
    // Each colour is multiplied by 0x80 / 0xFF: 0x40 becomes 32.1, stored as 0x20. Going back
    // gives 63.75, which must be rounded to 0x40 and not cut to 0x3F.
    bitmap.SetAlphaFormat(afPremultiplied);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x80802010u);
    bitmap.SetAlphaFormat(afDefined);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0x80FF4020u);
}

TEST_F(GraphicsTest, TransparentBitmapLeavesItsTransparentColourOut) {
    TBitmap sprite;
    sprite.SetPixelFormat(pf24bit);
    // Fuchsia fills the whole sprite when it is sized, and black then covers only the inner 2 x 2
    // pixels. The corners, including the bottom-left one, stay fuchsia.
    sprite.Canvas()->Brush()->SetColor(clFuchsia);
    sprite.SetSize(4, 4);
    sprite.Canvas()->Brush()->SetColor(clBlack);
    sprite.Canvas()->FillRect(Rect(1, 1, 3, 3));
    sprite.SetTransparent(true);
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia) << "automatic: the bottom-left pixel";

    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.Canvas()->Brush()->SetColor(clBlue);
    target.SetSize(6, 6);
    // Drawn at (1, 1), so target pixel (2, 2) is sprite pixel (1, 1), which is black, and (4, 4)
    // is the sprite's last corner, which is left out and keeps the blue.
    target.Canvas()->Draw(1, 1, &sprite);
    EXPECT_EQ(PixelAt(target, 1, 1), 0x000000FFu);
    EXPECT_EQ(PixelAt(target, 2, 2), 0x00000000u) << "black drawn as GDI does: alpha 0";
    EXPECT_EQ(PixelAt(target, 3, 3), 0x00000000u);
    EXPECT_EQ(PixelAt(target, 4, 4), 0x000000FFu);

    // Naming a colour ends the automatic choice. The roles now swap: fuchsia is drawn and black is
    // left out.
    sprite.SetTransparentColor(clBlack);
    EXPECT_EQ(sprite.TransparentMode(), tmFixed);
    target.Canvas()->Draw(1, 1, &sprite);
    EXPECT_EQ(PixelAt(target, 1, 1), 0x00FF00FFu);
    EXPECT_EQ(PixelAt(target, 2, 2), 0x00000000u) << "the black stayed from before";

    // The destination's own clip still holds.
    TBitmap clipped;
    clipped.SetPixelFormat(pf32bit);
    clipped.Canvas()->Brush()->SetColor(clBlue);
    clipped.SetSize(6, 6);
    // Only columns 0 and 1 may be painted. Sprite pixel (3, 0) is fuchsia and would be drawn
    // without this clip, so leaving out a colour must not replace the clip already set on the DC.
    IntersectClipRect(clipped.Canvas()->Handle(), 0, 0, 2, 6);
    clipped.Canvas()->Draw(0, 0, &sprite);
    EXPECT_EQ(PixelAt(clipped, 0, 0), 0x00FF00FFu);
    EXPECT_EQ(PixelAt(clipped, 3, 0), 0x000000FFu);
}

TEST_F(GraphicsTest, StretchDrawScales) {
    TBitmap source;
    FillPixels(source, 2, 1, 0);
    static_cast<std::uint32_t*>(source.ScanLine(0))[1] = 0x00FF0000u;
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(4, 2);
    // Each source pixel becomes a 2 x 2 block with no mixing at the border: columns 0 and 1 are
    // black, 2 and 3 red.
    target.Canvas()->StretchDraw(Rect(0, 0, 4, 2), &source);
    EXPECT_EQ(PixelAt(target, 0, 1), 0u);
    EXPECT_EQ(PixelAt(target, 1, 0), 0u);
    EXPECT_EQ(PixelAt(target, 2, 0), 0x00FF0000u);
    EXPECT_EQ(PixelAt(target, 3, 1), 0x00FF0000u);
}

TEST_F(GraphicsTest, AssignCopiesAllOfABitmap) {
    TBitmap source;
    source.SetPixelFormat(pf8bit);
    source.SetWidth(3);
    source.SetHeight(-2);
    source.Canvas()->SetPixels(2, 1, clRed);
    source.SetTransparent(true);
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.PixelFormat(), pf8bit);
    EXPECT_TRUE(copy.TopDown());
    EXPECT_TRUE(copy.Transparent());
    EXPECT_EQ(PixelAt(copy, 2, 1) & 0xFFFFFF, 0xFF0000u);
    // Changing the copy must leave the source alone, so any sharing of pixels has to end before
    // the first write.
    copy.Canvas()->SetPixels(2, 1, clBlue);
    EXPECT_EQ(PixelAt(source, 2, 1) & 0xFFFFFF, 0xFF0000u) << "a copy, not a share";
}

// ---- Freeing on every path -------------------------------------------------------------------

TEST_F(GraphicsTest, NothingLeaksWhenAHandlerRaises) {
    // The fixture checks the count after each step has unwound.
    EXPECT_THROW(
        {
            TBitmap bitmap;
            bitmap.SetSize(8, 8);
            bitmap.Canvas()->TextOut(0, 0, u"a");
            bitmap.Canvas()->SetOnChange(
                TNotifyEvent::FromLambda([](TObject*) { throw std::runtime_error("handler"); }));
            bitmap.Canvas()->FillRect(Rect(0, 0, 2, 2));
        },
        std::runtime_error);
    // The handle exists before the handler raises from inside SetHeight, so the unwinding font
    // must not leave it behind.
    EXPECT_THROW(
        {
            TFont font;
            font.Handle();
            font.SetOnChange(
                TNotifyEvent::FromLambda([](TObject*) { throw std::runtime_error("handler"); }));
            font.SetHeight(-30);
        },
        std::runtime_error);
    // The first TextOut selects the canvas's font and brush, and the second raises from the
    // changing event. Locals unwind in reverse order, so the DC is deleted before the canvas is
    // destroyed, and the canvas must still free its own objects.
    EXPECT_THROW(
        {
            TCanvas canvas;
            HDC dc = CreateCompatibleDC(nullptr);
            struct DcOwner {
                HDC DC;
                ~DcOwner() { DeleteDC(DC); }
            } owner{dc};
            canvas.SetHandle(dc);
            canvas.Brush()->SetColor(clRed);
            canvas.TextOut(0, 0, u"b");
            canvas.SetOnChanging(
                TNotifyEvent::FromLambda([](TObject*) { throw std::runtime_error("handler"); }));
            canvas.TextOut(0, 0, u"c");
        },
        std::runtime_error);
}

// ---- TPicture --------------------------------------------------------------------------------

struct PictureEvents {
    int Count = 0;
    TObject* Sender = nullptr;
    // The handler keeps a pointer to this object, so the object must not be moved or destroyed
    // while the event can still fire.
    TNotifyEvent Handler() {
        return TNotifyEvent::FromLambda([this](TObject* ASender) {
            ++Count;
            Sender = ASender;
        });
    }
};

TEST_F(GraphicsTest, PictureReportsEveryChangeOfItselfAndItsGraphic) {
    TPicture picture;
    PictureEvents events;
    picture.SetOnChange(events.Handler());

    TBitmap bitmap;
    bitmap.SetSize(3, 3);
    picture.SetGraphic(&bitmap);
    EXPECT_EQ(events.Count, 1);
    // The sender is the picture even when the change came from the graphic inside it, so a
    // listener needs to know only the picture.
    EXPECT_EQ(events.Sender, &picture);
    ASSERT_NE(picture.Graphic(), &bitmap) << "the picture holds a copy";
    EXPECT_EQ(picture.Width(), 3);

    struct Step {
        const char* What;
        std::function<void()> Do;
    };
    // The steps run in order on the same picture and build on each other: the cast in "png pixels"
    // is valid only because the step before it stored a PNG.
    const Step steps[] = {
        {"resize", [&] { picture.Bitmap()->SetWidth(5); }},
        {"draw", [&] { picture.Bitmap()->Canvas()->FillRect(Rect(0, 0, 1, 1)); }},
        {"pixel format", [&] { picture.Bitmap()->SetPixelFormat(pf24bit); }},
        {"transparent", [&] { picture.Graphic()->SetTransparent(true); }},
        {"data", [&] { picture.SetData(picture.Data()); }},
        {"assign picture",
         [&] {
             TPicture other;
             other.Bitmap()->SetSize(1, 1);
             picture.Assign(&other);
         }},
        {"another class",
         [&] {
             TPngImage png;
             png.SetSize(2, 2);
             picture.SetGraphic(&png);
         }},
        {"png pixels",
         [&] {
             static_cast<TPngImage*>(picture.Graphic())->SetPixels(1, 1, {1, 2, 3, 4});
         }},
        {"clear", [&] { picture.SetGraphic(nullptr); }},
    };
    for (const Step& step : steps) {
        const int before = events.Count;
        step.Do();
        // A step may raise more than one event, so only a minimum is required.
        EXPECT_GE(events.Count, before + 1) << step.What;
        EXPECT_EQ(events.Sender, &picture) << step.What;
    }
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);

    // A bitmap taken out of the picture is the picture's no longer.
    picture.Bitmap()->SetSize(2, 2);
    const int before = events.Count;
    bitmap.SetSize(9, 9);
    EXPECT_EQ(events.Count, before);
}

TEST_F(GraphicsTest, PictureDataNamesTheClassThenCarriesTheImage) {
    TPicture picture;
    picture.Bitmap()->SetPixelFormat(pf24bit);
    picture.Bitmap()->SetSize(2, 2);
    picture.Bitmap()->Canvas()->SetPixels(1, 0, clRed);
    const std::vector<std::uint8_t> data = picture.Data();
    ASSERT_GT(data.size(), 12u);
    EXPECT_EQ(data[0], 7);
    EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 8), "TBitmap");
    // The layout is a length byte, 7 letters and a 4-byte size with the lowest byte first, which
    // puts the BMP file at byte 1 + 7 + 4 = 12.
    const std::uint32_t size = data[8] | (data[9] << 8) | (data[10] << 16) | (data[11] << 24);
    EXPECT_EQ(size, data.size() - 12) << "a bitmap's data is its size, then the BMP file";
    EXPECT_EQ(data[12], 'B');

    TPicture read;
    read.SetData(data);
    ASSERT_NE(dynamic_cast<TBitmap*>(read.Graphic()), nullptr);
    EXPECT_EQ(PixelAt(*read.Bitmap(), 1, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(read.Bitmap()->PixelFormat(), pf24bit);

    // The registry carries it, as "Picture.Data" in a form resource.
    const TPropInfo* prop = FindPropInfo(&read, "Data");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->Kind, TPropKind::Binary);
    EXPECT_EQ(prop->GetBytes(&read), data);
    // A picture without a graphic gives no bytes at all, not even a class name.
    EXPECT_TRUE(TPicture().Data().empty());
}

TEST_F(GraphicsTest, BadPictureDataRaisesAndChangesNothing) {
    TPicture picture;
    picture.Bitmap()->SetSize(4, 4);
    PictureEvents events;
    picture.SetOnChange(events.Handler());
    // The class name as a length-prefixed string, then the image data. Sized once: growing a
    // one-byte vector by inserts trips GCC's -Warray-bounds in optimised builds.
    auto named = [](const std::string& AName, const std::vector<std::uint8_t>& ARest) {
        std::vector<std::uint8_t> data(1 + AName.size() + ARest.size());
        data[0] = static_cast<std::uint8_t>(AName.size());
        const auto rest = std::copy(AName.begin(), AName.end(), data.begin() + 1);
        std::copy(ARest.begin(), ARest.end(), rest);
        return data;
    };
    // In turn: an unknown class, a PNG cut off inside its signature, a bitmap claiming 200 bytes
    // with only 2 present, a name length running past the end, and an empty name.
    const std::vector<std::vector<std::uint8_t>> cases = {
        named("TMetafile", {1, 2, 3}),
        named("TPngImage", {0x89, 'P', 'N', 'G'}),
        named("TBitmap", {200, 0, 0, 0, 'B', 'M'}),
        {20, 'T', 'B'},
        {0},
    };
    for (const auto& data : cases) {
        EXPECT_THROW(picture.SetData(data), EInvalidGraphic);
        EXPECT_EQ(picture.Width(), 4);
    }
    // No event may fire for a failed load, so SetData has to read the new graphic completely
    // before it replaces the old one.
    EXPECT_EQ(events.Count, 0);
}

TEST_F(GraphicsTest, FontAndBrushArePublishedForFormResources) {
    TFont font;
    std::vector<std::string> names;
    for (const TPropInfo* prop : GetPropList(&font))
        names.push_back(prop->Name);
    // The comparison includes the order, which is alphabetical here, so a newly published property
    // must be added at its sorted place.
    EXPECT_EQ(names, (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Pitch",
                                               "Size", "Style"}));
    // Size and Height describe the same value, so storing both would be redundant.
    EXPECT_FALSE(FindPropInfo(&font, "Size")->IsStored(&font)) << "Height carries the size";
    EXPECT_TRUE(FindPropInfo(&font, "Height")->IsStored(&font));
    // A set property travels through the registry as a bit mask, hence Bits().
    FindPropInfo(&font, "Style")->SetOrd(&font, TFontStyles{fsUnderline}.Bits());
    EXPECT_TRUE(font.Style().Contains(fsUnderline));
    TBrush brush;
    // The colour a new brush starts with is not stored; only a changed one is.
    EXPECT_FALSE(FindPropInfo(&brush, "Color")->IsStored(&brush));
    brush.SetColor(clRed);
    EXPECT_TRUE(FindPropInfo(&brush, "Color")->IsStored(&brush));
}

} // namespace
