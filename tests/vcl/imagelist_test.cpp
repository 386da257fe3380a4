/*
 * Checks TImageList by adding bitmaps with masks, or raw RGBA bytes, drawing them onto small
 * 32-bit targets and comparing single pixels. Two kinds of storage run through the tests: the
 * lower depths keep colour plus a one-bit mask and copy colour with alpha 0, while cd32Bit keeps
 * an alpha value per pixel and blends. The remaining tests cover index limits, change notification
 * through TChangeLink, and the round trip of the images through the published Bitmap property,
 * where the reading list needs its image size before the data.
 */
#include "graphics_fixture.h"

#include "vcl/ImgList.h"
#include "vcl/PngImage.h"

namespace {

using ImageListTest = GdiCountTest;

// These are DIB pixels, 0x00RRGGBB with alpha 0, whereas a TColor holds blue in the high byte:
// TColor(0x010000) reads back as Blue1.
constexpr std::uint32_t Red = 0x00FF0000u, Black = 0u, Blue1 = 0x00000001u;

// 4 × 4: red, with a black pixel at (2, 1) and a blue-1 pixel at (3, 1); the mask makes
// the left column transparent.
void MakeImageAndMask(TBitmap& AImage, TBitmap& AMask) {
    AImage.SetPixelFormat(pf24bit);
    // SetSize fills the new pixels with the canvas brush, so the brush must have its colour first;
    // no separate fill makes the image red.
    AImage.Canvas()->Brush()->SetColor(clRed);
    AImage.SetSize(4, 4);
    AImage.Canvas()->SetPixels(2, 1, clBlack);
    AImage.Canvas()->SetPixels(3, 1, TColor(0x010000));
    AMask.SetPixelFormat(pf1bit);
    AMask.Canvas()->Brush()->SetColor(clBlack);
    AMask.SetSize(4, 4);
    AMask.Canvas()->Brush()->SetColor(clWhite);
    // White in the mask means transparent. The right edge of Rect is exclusive, so this covers
    // column 0 alone.
    AMask.Canvas()->FillRect(Rect(0, 0, 1, 4));
}

// The work bitmap of the key pass: pf32bit, every pixel the key pixel 0.
void MakeKeyBitmap(TBitmap& ABitmap, int AWidth, int AHeight) {
    ABitmap.Canvas()->Brush()->SetColor(clBlack);
    ABitmap.SetPixelFormat(pf32bit);
    ABitmap.SetWidth(AWidth);
    ABitmap.SetHeight(AHeight);
}

TEST_F(ImageListTest, LowerDepthDrawsColourThroughTheMask) {
    for (TColorDepth depth : {cdDeviceDependent, cd24Bit, cd16Bit}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        TImageList list(nullptr);
        list.SetColorDepth(depth);
        list.SetWidth(4);
        list.SetHeight(4);
        TBitmap image, mask;
        MakeImageAndMask(image, mask);
        EXPECT_EQ(list.Add(&image, &mask), 0);
        ASSERT_EQ(list.Count(), 1);

        TBitmap work;
        MakeKeyBitmap(work, 6, 6);
        // Drawn at (1, 1), image pixel (x, y) lands at (x + 1, y + 1): the black one from (2, 1)
        // is found at (3, 2), the blue one from (3, 1) at (4, 2).
        list.Draw(work.Canvas(), 1, 1, 0, dsTransparent, itImage, true);
        EXPECT_EQ(PixelAt(work, 1, 1), 0u) << "masked: the key pixel stays";
        EXPECT_EQ(PixelAt(work, 1, 4), 0u);
        EXPECT_EQ(PixelAt(work, 2, 1), Red) << "colour copied with alpha 0";
        EXPECT_EQ(PixelAt(work, 3, 2), Black) << "a black image pixel becomes the key pixel";
        // A 16-bit pixel has five bits for blue, too few to hold a level of 1 out of 255, so the
        // check is left to the deeper formats.
        if (depth != cd16Bit) {
            EXPECT_EQ(PixelAt(work, 4, 2), Blue1) << "blue 1 is not the key";
        }
        EXPECT_EQ(PixelAt(work, 5, 2), 0u) << "outside the image";
        EXPECT_EQ(PixelAt(work, 4, 5), 0u);
    }
}

TEST_F(ImageListTest, ThirtyTwoBitKeepsPerPixelAlpha) {
    TImageList list(nullptr);
    list.SetColorDepth(cd32Bit);
    list.SetWidth(2);
    list.SetHeight(1);
    TBitmap image;
    FillPixels(image, 2, 1, 0xFFFF0000u);
    static_cast<std::uint32_t*>(image.ScanLine(0))[1] = 0x80FF0000u;
    list.Add(&image, nullptr);

    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(3, 1);
    list.Draw(target.Canvas(), 0, 0, 0);
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFFFF0000u);
    // Alpha 128 over white whose own alpha is 0: blue is 255 × (1 - 128/255) = 127, red stays 255,
    // and the resulting alpha is 128 + 0 = 0x80.
    const std::uint32_t soft = PixelAt(target, 1, 0);
    EXPECT_EQ(soft >> 24, 0x80u);
    EXPECT_EQ((soft >> 16) & 0xFF, 0xFFu);
    EXPECT_NEAR(int(soft & 0xFF), 127, 1) << "blended over white";
    EXPECT_EQ(PixelAt(target, 2, 0), 0x00FFFFFFu);

    // A 32-bit image whose alpha is all 0 (GDI drew it) counts as opaque; its mask still holds.
    TBitmap gdi, mask;
    FillPixels(gdi, 2, 1, 0x000000FFu);
    // A new bitmap is white, which as a mask is transparent. Blackening pixel 0 makes it opaque,
    // hence alpha 255 for the first pixel and 0 for the second.
    mask.SetSize(2, 1);
    mask.Canvas()->SetPixels(0, 0, clBlack);
    list.Add(&gdi, &mask);
    EXPECT_EQ(list.ImageRgba(1), (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 0}));
}

TEST_F(ImageListTest, DisabledIsGreyed) {
    // 32-bit: grey with the image's own alpha.
    TImageList alpha(nullptr);
    alpha.SetColorDepth(cd32Bit);
    alpha.SetWidth(1);
    alpha.SetHeight(1);
    TBitmap red;
    FillPixels(red, 1, 1, 0xFFFF0000u);
    alpha.Add(&red, nullptr);
    TBitmap target;
    MakeKeyBitmap(target, 1, 1);
    alpha.Draw(target.Canvas(), 0, 0, 0, dsTransparent, itImage, false);
    // The luma of pure red is 0.299 × 255 = 76, or 0x4C, in all three channels.
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFF4C4C4Cu);

    // Lower depths: the shape in the shadow colour over its highlight, one pixel down-right.
    TImageList classic(nullptr);
    classic.SetWidth(4);
    classic.SetHeight(4);
    TBitmap image, mask;
    MakeImageAndMask(image, mask);
    classic.Add(&image, &mask);
    TBitmap work;
    MakeKeyBitmap(work, 6, 6);
    classic.Draw(work.Canvas(), 0, 0, 0, dsTransparent, itImage, false);
    const std::uint32_t shadow = GetSysColor(COLOR_BTNSHADOW),
                        light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // GetSysColor returns 0x00BBGGRR; swapping red and blue gives the order PixelAt reads.
    auto rgb = [](COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    // The opaque shape covers columns 1 to 3, its highlight columns 2 to 4 one row lower. Where
    // both fall, as at (3, 3), the shadow wins, and (4, 4) is reached by the highlight alone.
    EXPECT_EQ(PixelAt(work, 1, 0), rgb(shadow));
    EXPECT_EQ(PixelAt(work, 3, 3), rgb(shadow));
    EXPECT_EQ(PixelAt(work, 4, 4), rgb(light)) << "the highlight shows below and right";
    EXPECT_EQ(PixelAt(work, 0, 0), 0u) << "the masked column draws nothing";
    EXPECT_EQ(PixelAt(work, 5, 5), 0u);
    SavePicture(work, "vcl/imagelist_disabled.png");
}

TEST_F(ImageListTest, IndexOutsideTheListDrawsNothing) {
    TImageList list(nullptr);
    TBitmap image;
    image.Canvas()->Brush()->SetColor(clRed);
    image.SetSize(32, 16); // two images side by side
    // The list keeps its default 16 × 16 size, so the 32-pixel strip is cut in two; Add returns
    // the index of the first piece.
    EXPECT_EQ(list.Add(&image, nullptr), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap target;
    MakeKeyBitmap(target, 16, 16);
    for (int index : {-1, 2, 100})
        list.Draw(target.Canvas(), 0, 0, index);
    EXPECT_EQ(PixelAt(target, 8, 8), 0u);
    list.Draw(target.Canvas(), 0, 0, 1);
    EXPECT_EQ(PixelAt(target, 8, 8), Red) << "Count - 1 is the last image";
    // Unlike Draw, which ignores a bad index, Delete throws, and an index equal to Count is
    // already out of range.
    EXPECT_THROW(list.Delete(2), EListError);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ImageListTest, MaskNormalAndMaskedAdd) {
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    TBitmap image;
    image.SetPixelFormat(pf24bit);
    image.Canvas()->Brush()->SetColor(clFuchsia);
    image.SetSize(4, 4);
    image.Canvas()->Brush()->SetColor(clGreen);
    image.Canvas()->FillRect(Rect(1, 1, 3, 3));
    list.AddMasked(&image, clDefault); // the bottom-left pixel: fuchsia
    list.SetBkColor(clYellow);

    TBitmap target;
    MakeKeyBitmap(target, 4, 4);
    list.Draw(target.Canvas(), 0, 0, 0, dsTransparent, itMask);
    EXPECT_EQ(PixelAt(target, 0, 0), 0x00FFFFFFu) << "mask: transparent is white";
    EXPECT_EQ(PixelAt(target, 1, 1), 0u) << "mask: opaque is black";
    // This goes over the mask picture on the same target, so (0, 0) turning from white to yellow
    // shows that dsNormal also writes the transparent pixels.
    list.Draw(target.Canvas(), 0, 0, 0, dsNormal, itImage);
    EXPECT_EQ(PixelAt(target, 0, 0), 0x00FFFF00u) << "normal: the background colour";
    EXPECT_EQ(PixelAt(target, 2, 2), 0x00008000u);
}

TEST_F(ImageListTest, ChangeLinksHearEveryChange) {
    // On the heap so that it can be freed while the link a is still alive, which the last check
    // needs.
    auto* list = new TImageList(nullptr);
    std::vector<std::string> log;
    TChangeLink a, b;
    a.SetOnChange(
        TNotifyEvent::FromLambda([&](TObject* S) { log.push_back(S == list ? "a" : "a?"); }));
    b.SetOnChange(TNotifyEvent::FromLambda([&](TObject*) { log.push_back("b"); }));
    list->RegisterChanges(&a);
    list->RegisterChanges(&b);
    // Registering the same link twice must not make it hear a change twice: the log below holds a
    // single "a" for the Add.
    list->RegisterChanges(&a);
    EXPECT_EQ(a.Sender(), list);

    TBitmap image;
    image.SetSize(16, 16);
    list->Add(&image, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    list->UnRegisterChanges(&b);
    EXPECT_EQ(b.Sender(), nullptr);
    list->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));

    list->BeginUpdate();
    list->Add(&image, nullptr);
    list->Add(&image, nullptr);
    list->SetBkColor(clRed);
    // Two adds and a new background colour stay silent until EndUpdate, then count as one change.
    EXPECT_EQ(log.size(), 3u);
    list->EndUpdate();
    EXPECT_EQ(log.size(), 4u) << "one change at the end of the update";

    {
        TChangeLink shortLived;
        list->RegisterChanges(&shortLived);
    } // unregisters itself
    list->Delete(0);
    EXPECT_EQ(log.size(), 5u);
    delete list;
    EXPECT_EQ(a.Sender(), nullptr) << "a freed list leaves no dangling sender";
}

TEST_F(ImageListTest, ImagesAreStoredAndReadBack) {
    TImageList list(nullptr);
    list.SetColorDepth(cd32Bit);
    list.SetWidth(3);
    list.SetHeight(2);
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    // The largest value is 23 × 11 = 253, so no byte wraps and all 24 differ; a swapped channel or
    // row would show.
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = std::uint8_t(i * 11);
    list.AddRgba(3, 2, rgba);
    list.AddRgba(3, 2, std::vector<std::uint8_t>(24, 200));

    const TPropInfo* prop = FindPropInfo(&list, "Bitmap");
    ASSERT_NE(prop, nullptr);
    const std::vector<std::uint8_t> data = prop->GetBytes(&list);
    TImageList read(nullptr);
    read.SetColorDepth(cd32Bit);
    read.SetWidth(3);
    read.SetHeight(2);
    // Size is set before the bytes: data for another size is refused, and changing the size
    // afterwards would clear the images.
    prop->SetBytes(&read, data);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.ImageRgba(0), rgba);

    std::vector<std::uint8_t> broken = data;
    broken.resize(broken.size() - 5);
    // The data must be checked before the list is touched, since a failed read has to keep the two
    // images already there.
    EXPECT_THROW(read.SetBitmap(broken), EInvalidGraphic);
    EXPECT_EQ(read.Count(), 2) << "broken data leaves the list";
    read.SetWidth(4);
    EXPECT_EQ(read.Count(), 0) << "a new size clears the list";
    EXPECT_THROW(read.SetBitmap(data), EInvalidGraphic) << "images of another size";

    // The published properties come in an order a reader can apply: the images last, those of
    // the other scales after the list's own.
    std::vector<std::string> names;
    for (const TPropInfo* p : GetPropList(&list))
        names.push_back(p->Name);
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"Bitmap", "Bitmap150", "Bitmap200"}));
}

TEST_F(ImageListTest, PictureOfTheStates) {
    // One strip to look at: enabled, disabled and masked drawing for both kinds of list.
    TImageList classic(nullptr), alpha(nullptr);
    alpha.SetColorDepth(cd32Bit);
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = x - 8, dy = y - 8;
            const int d2 = dx * dx + dy * dy;
            std::uint8_t* p = &rgba[(y * 16 + x) * 4];
            p[0] = std::uint8_t(40 + x * 12);
            p[1] = std::uint8_t(90);
            p[2] = std::uint8_t(220 - y * 8);
            // Opaque inside radius 6, then fading to radius 8: d2 = 36 gives 255 and d2 = 63 gives
            // 255 - 27 × 9 = 12, so the byte can't underflow.
            p[3] = d2 < 36 ? 255 : d2 < 64 ? std::uint8_t(255 - (d2 - 36) * 9) : 0;
        }
    classic.AddRgba(16, 16, rgba);
    alpha.AddRgba(16, 16, rgba);
    TBitmap strip;
    strip.SetPixelFormat(pf32bit);
    strip.Canvas()->Brush()->SetColor(clBtnFace);
    strip.SetSize(100, 40);
    classic.Draw(strip.Canvas(), 2, 2, 0, true);
    classic.Draw(strip.Canvas(), 22, 2, 0, false);
    classic.Draw(strip.Canvas(), 42, 2, 0, dsTransparent, itMask);
    alpha.Draw(strip.Canvas(), 2, 22, 0, true);
    alpha.Draw(strip.Canvas(), 22, 22, 0, false);
    // Both points are image pixel (8, 8), the opaque centre. The alpha byte is masked off because
    // the two kinds of list write it differently.
    EXPECT_EQ(PixelAt(strip, 10, 10) & 0xFFFFFF, PixelAt(strip, 10, 30) & 0xFFFFFF)
        << "an opaque pixel is the same in both";
    // Image pixel (0, 0) has d2 = 128 and is clear, while x = 90 lies beyond all the images, so it
    // serves as the plain background.
    EXPECT_EQ(PixelAt(strip, 2, 2), PixelAt(strip, 90, 2)) << "a transparent corner shows the face";
    EXPECT_EQ(PixelAt(strip, 2, 22), PixelAt(strip, 90, 2));
    SavePicture(strip, "vcl/imagelist_states.png");
}

} // namespace
