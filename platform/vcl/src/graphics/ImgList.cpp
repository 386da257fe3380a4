// Image lists and change links.
#include "vcl/ImgList.h"

#include "vcl/PngImage.h"

#include "graphics/DrawingSupport.h"
#include "graphics/PixelFormats.h"
#include "graphics/ScaleChoice.h"

#include <algorithm>

using namespace vcl::detail;

// Holds same-sized images as 32-bit pixels with straight alpha, reduced to the list's colour depth
// as they enter, and draws them on a canvas. Images come as bitmap strips, RGBA bytes or a block
// of PNGs; further sets, keyed by percentage, hold the same images at larger scales under the same
// index. For a given DPI the list picks one of these versions or resamples it and caches the
// result. Edits end in Change, which drops that cache and tells the registered links, unless an
// update is open. Links and list point at each other, so each side detaches itself when destroyed.
TChangeLink::~TChangeLink() {
    if (FSender)
        FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (FOnChange)
        FOnChange(FSender);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() {
    // The links outlive the list in their controls; they must not point at it any more.
    for (TChangeLink* link : FLinks)
        link->SetSender(nullptr);
}

// Stored cells have the old width, so the images of all scales are dropped. The value is raised to
// 1 before the comparison: a width of 0 would make Add divide by zero, and setting 0 on a list of
// width 1 changes nothing.
void TCustomImageList::SetWidth(int AValue) {
    AValue = std::max(AValue, 1);
    if (AValue == FWidth)
        return;
    FWidth = AValue;
    FImages.clear();
    FScaled.clear();
    Change();
}

void TCustomImageList::SetHeight(int AValue) {
    AValue = std::max(AValue, 1);
    if (AValue == FHeight)
        return;
    FHeight = AValue;
    FImages.clear();
    FScaled.clear();
    Change();
}

// The stored pixels have already been reduced to the old depth, so the images go and must be added
// again.
void TCustomImageList::SetColorDepth(TColorDepth AValue) {
    if (AValue == FColorDepth)
        return;
    FColorDepth = AValue;
    FImages.clear();
    FScaled.clear();
    Change();
}

// The background matters only while drawing, so the images stay.
void TCustomImageList::SetBkColor(TColor AValue) {
    if (AValue == FBkColor)
        return;
    FBkColor = AValue;
    Change();
}

// A lower depth keeps colour in that depth and an opaque-or-transparent mask.
TCustomImageList::Image TCustomImageList::Quantize(Image AImage, int AWidth) const {
    // The one depth that keeps partial transparency; the pixels pass through unchanged.
    if (FColorDepth == cd32Bit)
        return AImage;
    // Stands for cd24Bit and cdDeviceDependent, which have no case of their own below.
    TPixelFormat format = pf24bit;
    switch (FColorDepth) {
    case cd4Bit:
        format = pf4bit;
        break;
    case cd8Bit:
        format = pf8bit;
        break;
    case cd16Bit:
        format = pf15bit;
        break;
    default:
        break;
    }
    const std::vector<RGBQUAD> palette = DefaultPalette(format);
    std::vector<std::uint8_t> row(
        static_cast<std::size_t>(RowBytesOf(AWidth, BitsPerPixel(format))));
    // The height follows from the pixel count, so AWidth must be the non-zero width the cell was
    // built with.
    const int height = static_cast<int>(AImage.Bgra.size()) / AWidth;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* pixels = AImage.Bgra.data() + static_cast<std::size_t>(y) * AWidth;
        // Encoding and decoding overwrite the row in place, so its alpha is set aside first. It
        // comes back as all or nothing: 127 becomes 0 and 128 becomes 255. For a transparent pixel
        // to end with alpha 0, DecodeRow must leave that byte 0.
        std::vector<std::uint32_t> alpha(pixels, pixels + AWidth);
        EncodeRow(format, pixels, AWidth, palette, row.data());
        DecodeRow(format, row.data(), AWidth, palette, pixels);
        for (int x = 0; x < AWidth; ++x)
            pixels[x] |= (alpha[static_cast<std::size_t>(x)] >> 24) >= 128 ? 0xFF000000u : 0u;
    }
    return AImage;
}

namespace {
// A bitmap's pixels as 32-bit values, top-down, whatever its depth.
std::vector<std::uint32_t> PixelsOf(TBitmap* ABitmap) {
    // The format is changed on a copy, so the caller's bitmap keeps its own.
    TBitmap copy;
    copy.Assign(ABitmap);
    copy.SetPixelFormat(pf32bit);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(copy.Width()) * copy.Height());
    for (int y = 0; y < copy.Height(); ++y) {
        const auto* row = static_cast<const std::uint32_t*>(copy.ScanLine(y));
        std::copy(row, row + copy.Width(),
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * copy.Width());
    }
    return pixels;
}

// 8-bit RGBA rows and the list's 32-bit pixels (alpha straight), both ways.
std::vector<std::uint32_t> BgraOf(const std::vector<std::uint8_t>& ARgba) {
    // Unlike PremultipliedPixels, the colour isn't multiplied by alpha: the bytes 10 20 30 FF in
    // hex become $FF102030. Alpha is widened before the shift, because bit 31 would not fit a
    // signed int.
    std::vector<std::uint32_t> bgra(ARgba.size() / 4);
    for (std::size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = (std::uint32_t(ARgba[4 * i + 3]) << 24) | (ARgba[4 * i] << 16) |
                  (ARgba[4 * i + 1] << 8) | ARgba[4 * i + 2];
    return bgra;
}

std::vector<std::uint8_t> RgbaOf(const std::vector<std::uint32_t>& ABgra) {
    std::vector<std::uint8_t> rgba(ABgra.size() * 4);
    for (std::size_t i = 0; i < ABgra.size(); ++i) {
        const std::uint32_t p = ABgra[i];
        rgba[4 * i] = static_cast<std::uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    return rgba;
}
} // namespace

// Cuts a bitmap into cells from left to right and returns the index of the first one added, or -1
// for a null or empty image.
int TCustomImageList::Add(TBitmap* AImage, TBitmap* AMask) {
    if (AImage == nullptr || AImage->Empty())
        return -1;
    const int width = AImage->Width(), height = AImage->Height();
    const std::vector<std::uint32_t> image = PixelsOf(AImage);
    std::vector<std::uint32_t> mask;
    if (AMask != nullptr && !AMask->Empty()) {
        // The mask is read at the image's own coordinates, so it may be larger but not smaller.
        // Its rows are stepped by its own width, kept in maskWidth.
        if (AMask->Width() < width || AMask->Height() < height)
            throw EInvalidGraphic("Image and mask sizes differ");
        mask = PixelsOf(AMask);
    }
    const int maskWidth = AMask != nullptr && !mask.empty() ? AMask->Width() : 0;
    // Alpha counts only if some pixel has any. A 32-bit bitmap whose alpha bytes are all 0 would
    // otherwise vanish, so it is taken as opaque.
    const bool imageAlpha =
        AImage->PixelFormat() == pf32bit && FColorDepth == cd32Bit &&
        std::any_of(image.begin(), image.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    const bool premultiplied = AImage->AlphaFormat() == afPremultiplied;
    // With cells 16 wide, a strip of 50 gives three and its last 2 columns are dropped. A bitmap
    // of 10 still gives one cell, transparent from column 10 on.
    const int count = std::max(width / FWidth, 1);
    const int first = Count();
    for (int i = 0; i < count; ++i) {
        Image cell;
        cell.Bgra.assign(static_cast<std::size_t>(FWidth) * FHeight, 0);
        for (int y = 0; y < std::min(FHeight, height); ++y)
            for (int x = 0; x < FWidth && i * FWidth + x < width; ++x) {
                const int sx = i * FWidth + x;
                std::uint32_t p = image[static_cast<std::size_t>(y) * width + sx];
                // The list holds straight alpha, so premultiplied colours are divided back here;
                // pixels without usable alpha become fully opaque.
                if (imageAlpha)
                    p = premultiplied ? Unpremultiply(p) : p;
                else
                    p |= 0xFF000000u;
                if (!mask.empty() &&
                    (mask[static_cast<std::size_t>(y) * maskWidth + sx] & 0x00FFFFFF) == 0x00FFFFFF)
                    p &= 0x00FFFFFF; // white in the mask: transparent
                cell.Bgra[static_cast<std::size_t>(y) * FWidth + x] = p;
            }
        FImages.push_back(Quantize(std::move(cell), FWidth));
    }
    // Called once after the last cell, so listeners see the whole strip.
    Change();
    return first;
}

int TCustomImageList::AddMasked(TBitmap* AImage, TColor AMaskColor) {
    if (AImage == nullptr || AImage->Empty())
        return -1;
    // clDefault takes the colour of the bottom-left pixel as the transparent one. A system colour
    // is resolved here, so it can be compared with real pixels.
    const COLORREF key = ColorToRGB(
        AMaskColor == clDefault ? AImage->Canvas()->Pixels(0, AImage->Height() - 1) : AMaskColor);
    TBitmap mask;
    mask.SetPixelFormat(pf32bit);
    mask.SetSize(AImage->Width(), AImage->Height());
    const std::vector<std::uint32_t> image = PixelsOf(AImage);
    for (int y = 0; y < AImage->Height(); ++y) {
        auto* row = static_cast<std::uint32_t*>(mask.ScanLine(y));
        // Alpha is masked off before the comparison because PixelOf gives the key an alpha of 0.
        // Matching pixels turn white, which Add reads as transparent.
        for (int x = 0; x < AImage->Width(); ++x)
            row[x] = (image[static_cast<std::size_t>(y) * AImage->Width() + x] & 0x00FFFFFF) ==
                             PixelOf(key)
                         ? 0x00FFFFFFu
                         : 0u;
    }
    return Add(AImage, &mask);
}

// The pixels cut or padded (transparent) to ACellWidth × ACellHeight, in the list's depth.
TCustomImageList::Image TCustomImageList::CellFromRgba(int AWidth, int AHeight,
                                                       const std::vector<std::uint8_t>& ARgba,
                                                       int ACellWidth, int ACellHeight) const {
    // The byte count has to match exactly, since the loop below indexes the data by the given
    // width. Raising here leaves the list untouched.
    if (AWidth <= 0 || AHeight <= 0 ||
        ARgba.size() != static_cast<std::size_t>(AWidth) * AHeight * 4)
        throw EInvalidGraphic("Image pixels do not match the size");
    Image cell;
    cell.Bgra.assign(static_cast<std::size_t>(ACellWidth) * ACellHeight, 0);
    // The top-left corners are aligned and nothing is scaled: a larger image loses its right and
    // bottom parts, a smaller one is padded there.
    for (int y = 0; y < std::min(ACellHeight, AHeight); ++y)
        for (int x = 0; x < std::min(ACellWidth, AWidth); ++x) {
            const std::uint8_t* p = ARgba.data() + (static_cast<std::size_t>(y) * AWidth + x) * 4;
            cell.Bgra[static_cast<std::size_t>(y) * ACellWidth + x] =
                (std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
        }
    return Quantize(std::move(cell), ACellWidth);
}

// Adds to the list's own size only; the same image at another scale goes in through AddScaledRgba.
int TCustomImageList::AddRgba(int AWidth, int AHeight, const std::vector<std::uint8_t>& ARgba) {
    FImages.push_back(CellFromRgba(AWidth, AHeight, ARgba, FWidth, FHeight));
    Change();
    return Count() - 1;
}

void TCustomImageList::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    FImages.erase(FImages.begin() + AIndex);
    // The same index leaves each scale that holds it, so the sets stay lined up. With three images
    // and a 150 % set of one, deleting image 0 empties that set and removes it, while deleting
    // image 2 leaves it alone. Erasing yields the next iterator, so the loop has no step of its
    // own.
    for (auto it = FScaled.begin(); it != FScaled.end();) {
        ImageSet& set = it->second;
        if (AIndex < static_cast<int>(set.size()))
            set.erase(set.begin() + AIndex);
        it = set.empty() ? FScaled.erase(it) : std::next(it);
    }
    Change();
}

void TCustomImageList::Clear() {
    // Both are tested because a scale may hold images while the list's own set is empty. With
    // nothing to clear, no change is announced.
    if (FImages.empty() && FScaled.empty())
        return;
    FImages.clear();
    FScaled.clear();
    Change();
}

std::vector<std::uint8_t> TCustomImageList::ImageRgba(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    return RgbaOf(FImages[static_cast<std::size_t>(AIndex)].Bgra);
}

void TCustomImageList::Draw(TCanvas* ACanvas, int AX, int AY, int AIndex,
                            TDrawingStyle ADrawingStyle, TImageType AImageType, bool AEnabled) {
    // A bad index draws nothing, whereas ImageRgba and Delete raise for it.
    if (ACanvas == nullptr || AIndex < 0 || AIndex >= Count())
        return;
    Drawn(ACanvas->Handle(), AX, AY, FImages[static_cast<std::size_t>(AIndex)], FWidth, FHeight,
          ADrawingStyle, AImageType, AEnabled);
}

namespace {
// AWeight is the colour's share in 256ths and must not exceed 256, or the subtraction wraps. A
// channel of 200 mixed with 100 gives 150 at weight 128 and 175 at 64. Alpha is kept.
std::uint32_t Blend(std::uint32_t APixel, COLORREF AColor, unsigned AWeight) {
    const std::uint32_t c = PixelOf(AColor);
    auto mix = [&](int AShift) {
        const std::uint32_t a = (APixel >> AShift) & 0xFF, b = (c >> AShift) & 0xFF;
        return ((a * (256 - AWeight) + b * AWeight) >> 8) << AShift;
    };
    return (APixel & 0xFF000000u) | mix(16) | mix(8) | mix(0);
}

std::uint32_t Grey(std::uint32_t APixel) {
    const std::uint32_t r = (APixel >> 16) & 0xFF, g = (APixel >> 8) & 0xFF, b = APixel & 0xFF;
    // The weights add up to 256, so white stays 255; pure red gives 255 * 77 / 256, which is 76.
    const std::uint32_t y = (r * 77 + g * 150 + b * 29) >> 8;
    return (APixel & 0xFF000000u) | (y << 16) | (y << 8) | y;
}

// The clip does the shaping: the fill covers the whole cell, but only pixels inside ARegion
// change.
void FillThrough(HDC ADC, HRGN ARegion, const RECT& ACell, COLORREF AColor) {
    ClipGuard clip(ADC, ARegion);
    GdiObjectGuard brush(CreateSolidBrush(AColor));
    FillRect(ADC, &ACell, static_cast<HBRUSH>(brush.Get()));
}
} // namespace

// Lower depths are drawn as GDI draws them: colour copied through the mask with the alpha
// byte 0. A cd32Bit image is blended with its own alpha.
void TCustomImageList::Drawn(HDC ADC, int AX, int AY, const Image& AImage, int AWidth, int AHeight,
                             TDrawingStyle AStyle, TImageType AType, bool AEnabled) const {
    const int w = AWidth, h = AHeight;
    // Any alpha above 0 counts. At lower depths Quantize has left only 0 and 255, so there the
    // test is exact.
    auto opaque = [&](int AXi, int AYi) {
        return (AImage.Bgra[static_cast<std::size_t>(AYi) * w + AXi] >> 24) != 0;
    };
    WorkBitmap work(w, h);

    // Black stands for opaque and white for transparent, as Add reads a mask. This comes before
    // style and state, so neither alters the mask.
    if (AType == itMask) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                work.Row(y)[x] = opaque(x, y) ? 0u : 0x00FFFFFFu;
        BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
        return;
    }

    // Only lower depths are embossed; a disabled cd32Bit image goes on to the loop below and is
    // drawn in grey.
    if (!AEnabled && FColorDepth != cd32Bit) {
        // The shape of the image (its opaque pixels that are not white) embossed: once in the
        // highlight colour one pixel down and right, then in the shadow colour.
        auto shape = [&](int AXi, int AYi) {
            return opaque(AXi, AYi) && (AImage.Bgra[static_cast<std::size_t>(AYi) * w + AXi] &
                                        0x00FFFFFF) != 0x00FFFFFF;
        };
        // One pixel larger to the right and below, to hold the shifted highlight. The shadow is
        // filled second and covers the highlight where the two shapes overlap.
        const RECT cell{AX, AY, AX + w + 1, AY + h + 1};
        FillThrough(ADC, RegionOfPixels(AX + 1, AY + 1, w, h, shape), cell,
                    GetSysColor(COLOR_BTNHIGHLIGHT));
        FillThrough(ADC, RegionOfPixels(AX, AY, w, h, shape), cell, GetSysColor(COLOR_BTNSHADOW));
        return;
    }

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // In 256ths: a selected image is half highlight colour, a focused one a quarter, the other
    // styles none.
    const unsigned blend = AStyle == dsSelected ? 128 : AStyle == dsFocus ? 64 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = AImage.Bgra[static_cast<std::size_t>(y) * w + x];
            if (blend)
                p = Blend(p, highlight, blend);
            // Greyed after the blend, so a disabled selected image loses the hue of the highlight
            // as well. Both steps keep alpha, which the premultiplying further down still needs.
            if (!AEnabled)
                p = Grey(p);
            work.Row(y)[x] = p;
        }

    // Styles other than dsNormal leave the background out, so the canvas shows through the
    // transparent pixels.
    const bool background = AStyle == dsNormal && FBkColor != clNone;
    if (FColorDepth == cd32Bit) {
        if (background) {
            // Laid over the background colour into one opaque cell.
            const std::uint32_t bk = PixelOf(ColorToRGB(FBkColor));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The source is already multiplied by alpha, so only the background is
                    // weighted, by 255 - a. White with alpha 128 on a white background gives 128 +
                    // 127, which is 255 again.
                    const std::uint32_t p = Premultiply(work.Row(y)[x]);
                    const std::uint32_t a = p >> 24;
                    auto over = [&](int AShift) {
                        return ((((p >> AShift) & 0xFF) +
                                 (((bk >> AShift) & 0xFF) * (255 - a) + 127) / 255) &
                                0xFF)
                               << AShift;
                    };
                    work.Row(y)[x] = over(16) | over(8) | over(0);
                }
            BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
            return;
        }
        // AlphaBlend expects premultiplied colours, while Blend and Grey work on straight ones, so
        // this is the last step before the call.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                work.Row(y)[x] = Premultiply(work.Row(y)[x]);
        AlphaBlend(ADC, AX, AY, w, h, work.DC(), 0, 0, w, h, PerPixelAlpha);
        return;
    }

    if (background) {
        const std::uint32_t bk = PixelOf(ColorToRGB(FBkColor));
        // Transparency is read from the stored image, as the work bitmap is overwritten pixel by
        // pixel. The alpha byte ends up 0 in both branches.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                work.Row(y)[x] = opaque(x, y) ? work.Row(y)[x] & 0x00FFFFFF : bk;
        BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            work.Row(y)[x] &= 0x00FFFFFF;
    // GDI has no alpha to go by here, so the region of opaque pixels decides what the copy may
    // touch. It is built at the target position and stays in force until the method ends.
    ClipGuard clip(ADC, RegionOfPixels(AX, AY, w, h, opaque));
    BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
}

void TCustomImageList::RegisterChanges(TChangeLink* AValue) {
    if (AValue == nullptr)
        return;
    // Registering twice keeps one entry, so a link is told once per change. The list doesn't own
    // the link, which uses its sender to take itself out when destroyed.
    if (std::find(FLinks.begin(), FLinks.end(), AValue) == FLinks.end())
        FLinks.push_back(AValue);
    AValue->SetSender(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* AValue) {
    auto it = std::find(FLinks.begin(), FLinks.end(), AValue);
    // A link that isn't in this list keeps its sender.
    if (it == FLinks.end())
        return;
    FLinks.erase(it);
    AValue->SetSender(nullptr);
}

void TCustomImageList::Change() {
    // Cleared even while an update is open, because drawing in the middle of it must not use
    // images resampled from old pixels.
    FResampled.clear();
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    FChanged = false;
    // A link may unregister itself (or another) from its handler: walk a copy, and skip
    // links that have left meanwhile.
    const std::vector<TChangeLink*> links = FLinks;
    // The pointer is looked up before it is used, so a link destroyed by an earlier handler is
    // only compared. The list's own event comes after the links.
    for (TChangeLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->Change();
    if (FOnChange)
        FOnChange(this);
}

// Updates nest: only the closing of the outermost one reports, and only if something changed
// meanwhile. A call without an open update does nothing.
void TCustomImageList::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged)
        Change();
}

namespace {
// Low byte first, so 300 is stored as 2C 01 00 00.
void Put32(std::vector<std::uint8_t>& AData, std::uint32_t AValue) {
    for (int i = 0; i < 4; ++i)
        AData.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
}
// Reads what Put32 wrote. The caller must have checked that four bytes are there.
std::uint32_t Get32(const std::vector<std::uint8_t>& AData, std::size_t AAt) {
    return AData[AAt] | (AData[AAt + 1] << 8) | (AData[AAt + 2] << 16) |
           (std::uint32_t(AData[AAt + 3]) << 24);
}
} // namespace

// The layout is a count, then for each image its byte length and a PNG. An empty set gives no
// bytes at all, not a count of 0, and ImagesFromData reads that back as empty.
std::vector<std::uint8_t> TCustomImageList::DataOf(const ImageSet& ASet, int AWidth,
                                                   int AHeight) const {
    std::vector<std::uint8_t> data;
    if (ASet.empty())
        return data;
    Put32(data, static_cast<std::uint32_t>(ASet.size()));
    for (const Image& image : ASet) {
        const std::vector<std::uint8_t> png = EncodePng(AWidth, AHeight, RgbaOf(image.Bgra).data());
        Put32(data, static_cast<std::uint32_t>(png.size()));
        data.insert(data.end(), png.begin(), png.end());
    }
    return data;
}

// Decoded in full before the list changes, so broken data leaves it as it was.
TCustomImageList::ImageSet TCustomImageList::ImagesFromData(const std::vector<std::uint8_t>& AValue,
                                                            int AWidth, int AHeight) const {
    ImageSet images;
    if (AValue.empty())
        return images;
    if (AValue.size() < 4)
        throw EInvalidGraphic("Image list data is not valid");
    const std::uint32_t count = Get32(AValue, 0);
    std::size_t at = 4;
    // The count is not used to reserve memory: one that is too large runs into the truncation
    // error once the data ends.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (AValue.size() - at < 4)
            throw EInvalidGraphic("Image list data is not valid: truncated");
        const std::uint32_t length = Get32(AValue, at);
        at += 4;
        // Compared with what is left, not added to the position, so a huge length can't overflow.
        // The position stays within the data, which keeps the subtraction from wrapping.
        if (length > AValue.size() - at)
            throw EInvalidGraphic("Image list data is not valid: truncated");
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        DecodePng(AValue.data() + at, length, width, height, rgba);
        at += length;
        // An image of another size is refused, neither cut nor padded, so the list's size has to
        // be set before its data is read.
        if (width != AWidth || height != AHeight)
            throw EInvalidGraphic("Image list data is not valid: image size differs");
        images.push_back(Quantize(Image{BgraOf(rgba)}, width));
    }
    if (at != AValue.size())
        throw EInvalidGraphic("Image list data is not valid: trailing bytes");
    return images;
}

std::vector<std::uint8_t> TCustomImageList::Bitmap() const {
    return DataOf(FImages, FWidth, FHeight);
}

// Replaces the list's own images and leaves the other scales as they are. Empty data empties the
// set.
void TCustomImageList::SetBitmap(const std::vector<std::uint8_t>& AValue) {
    FImages = ImagesFromData(AValue, FWidth, FHeight);
    Change();
}

// ---- Other scales ------------------------------------------------------------------------------

int TCustomImageList::ScaledSide(int ASide, int APercent) {
    // The value 100 is reserved for the list's own images, as ImageForDpi relies on. MulDiv rounds
    // to the nearest: 16 at 150 % gives 24, and 15 gives 23.
    if (APercent <= 100)
        throw EInvalidGraphic("An image list's other scales are above 100 %");
    return MulDiv(ASide, APercent, 100);
}

int TCustomImageList::AddScaledRgba(int APercent, int AWidth, int AHeight,
                                    const std::vector<std::uint8_t>& ARgba) {
    // The size and the pixels are checked before the map is touched, so a failure doesn't leave an
    // empty set behind. The image is appended, so a scale has to be filled in the order of the
    // list's own images.
    const int width = ScaledSide(FWidth, APercent), height = ScaledSide(FHeight, APercent);
    Image cell = CellFromRgba(AWidth, AHeight, ARgba, width, height);
    ImageSet& set = FScaled[APercent];
    set.push_back(std::move(cell));
    Change();
    return static_cast<int>(set.size()) - 1;
}

int TCustomImageList::ScaledCount(int APercent) const {
    auto it = FScaled.find(APercent);
    return it != FScaled.end() ? static_cast<int>(it->second.size()) : 0;
}

// A percentage without images gives empty data, even one that ScaledSide would refuse, because the
// search comes first.
std::vector<std::uint8_t> TCustomImageList::ScaledBitmap(int APercent) const {
    auto it = FScaled.find(APercent);
    if (it == FScaled.end())
        return {};
    return DataOf(it->second, ScaledSide(FWidth, APercent), ScaledSide(FHeight, APercent));
}

void TCustomImageList::SetScaledBitmap(int APercent, const std::vector<std::uint8_t>& AValue) {
    ImageSet images =
        ImagesFromData(AValue, ScaledSide(FWidth, APercent), ScaledSide(FHeight, APercent));
    // Empty data removes the scale, so no empty set stays in the map.
    if (images.empty())
        FScaled.erase(APercent);
    else
        FScaled[APercent] = std::move(images);
    Change();
}

// Below 96 DPI the list's own width is used and not a smaller one. A width of 16 becomes 24 at 144
// DPI.
int TCustomImageList::WidthForDpi(UINT ADpi) const {
    return ADpi <= USER_DEFAULT_SCREEN_DPI
               ? FWidth
               : MulDiv(FWidth, static_cast<int>(ADpi), USER_DEFAULT_SCREEN_DPI);
}

int TCustomImageList::HeightForDpi(UINT ADpi) const {
    return ADpi <= USER_DEFAULT_SCREEN_DPI
               ? FHeight
               : MulDiv(FHeight, static_cast<int>(ADpi), USER_DEFAULT_SCREEN_DPI);
}

// AIndex must already be checked against Count. The result refers into the list's own storage, so
// it holds only until the images next change.
const TCustomImageList::Image& TCustomImageList::ImageForDpi(int AIndex, UINT ADpi, int& AWidth,
                                                             int& AHeight) {
    const auto index = static_cast<std::size_t>(AIndex);
    // The sets that hold this image, the list's own first.
    std::vector<ScaledVersion> versions{{100, FWidth, FHeight}};
    // A scale may hold fewer images than the list; leaving out the sets without this index is what
    // makes the lookup by the chosen percentage valid.
    for (const auto& [percent, set] : FScaled)
        if (index < set.size())
            versions.push_back(
                {percent, ScaledSide(FWidth, percent), ScaledSide(FHeight, percent)});
    const ScaleChoice choice = ChooseScaledVersion(versions, ADpi);
    const Image* image =
        choice.Percent == 100 ? &FImages[index] : &FScaled.at(choice.Percent)[index];
    if (choice.Resampled) {
        // The cache is keyed by DPI and index together, so a window on another monitor doesn't
        // displace the first result. Change empties it.
        auto it = FResampled.find({ADpi, AIndex});
        if (it == FResampled.end()) {
            const auto from = std::find_if(versions.begin(), versions.end(), [&](auto& AVersion) {
                return AVersion.Percent == choice.Percent;
            });
            // Resampling starts from the stored pixels of the chosen version. It can bring in
            // partial alpha, so the result goes through Quantize again to meet the rules of a
            // lower depth.
            const std::vector<std::uint8_t> rgba = ResampleRgba(
                RgbaOf(image->Bgra), from->Width, from->Height, choice.Width, choice.Height);
            it = FResampled
                     .emplace(std::pair{ADpi, AIndex}, Quantize(Image{BgraOf(rgba)}, choice.Width))
                     .first;
        }
        image = &it->second;
    }
    AWidth = choice.Width;
    AHeight = choice.Height;
    return *image;
}

void TCustomImageList::DrawForDpi(TCanvas* ACanvas, int AX, int AY, int AIndex, UINT ADpi,
                                  TDrawingStyle ADrawingStyle, TImageType AImageType,
                                  bool AEnabled) {
    if (ACanvas == nullptr || AIndex < 0 || AIndex >= Count())
        return;
    int width = 0, height = 0;
    // Sets width and height to those of the version found, which Drawn needs to step through its
    // rows.
    const Image& image = ImageForDpi(AIndex, ADpi, width, height);
    Drawn(ACanvas->Handle(), AX, AY, image, width, height, ADrawingStyle, AImageType, AEnabled);
}

std::vector<std::uint8_t> TCustomImageList::ImageRgbaForDpi(int AIndex, UINT ADpi) {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    int width = 0, height = 0;
    return RgbaOf(ImageForDpi(AIndex, ADpi, width, height).Bgra);
}

// The fields are copied directly because the size and depth setters would clear the images. Links,
// the change event and cached resamples are not taken from the source; Change drops this list's
// own cache.
void TCustomImageList::Assign(TPersistent* ASource) {
    if (auto* source = dynamic_cast<TCustomImageList*>(ASource)) {
        if (source == this)
            return;
        FWidth = source->FWidth;
        FHeight = source->FHeight;
        FColorDepth = source->FColorDepth;
        FBkColor = source->FBkColor;
        FImages = source->FImages;
        FScaled = source->FScaled;
        Change();
        return;
    }
    TComponent::Assign(ASource);
}

namespace {
const bool kRegistered = [] {
    RegisterEnum<TColorDepth>(
        {"cdDeviceDependent", "cd4Bit", "cd8Bit", "cd16Bit", "cd24Bit", "cd32Bit"});
    RegisterEnum<TDrawingStyle>({"dsFocus", "dsSelected", "dsNormal", "dsTransparent"});
    RegisterEnum<TImageType>({"itImage", "itMask"});
    // The images last, the list's own before those of other scales: setting the size or depth
    // clears the list, and a scale's images are checked against the size.
    RegisterProperties<TCustomImageList, TComponent>()
        .Color("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, clNone)
        .Enum("ColorDepth", &TCustomImageList::ColorDepth, &TCustomImageList::SetColorDepth,
              cdDeviceDependent)
        .Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16)
        .Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16)
        .Binary("Bitmap", &TCustomImageList::Bitmap, &TCustomImageList::SetBitmap)
        .Binary("Bitmap150", &TCustomImageList::Bitmap150, &TCustomImageList::SetBitmap150)
        .Binary("Bitmap200", &TCustomImageList::Bitmap200, &TCustomImageList::SetBitmap200);
    // Adds no properties of its own; they are those of TCustomImageList, where only the 150 and
    // 200 % sets are published beside the list's own images.
    RegisterProperties<TImageList, TCustomImageList>();
    return true;
}();
} // namespace
