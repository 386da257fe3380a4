// Image lists and change links.
#include "vcl/ImgList.h"

#include "vcl/PngImage.h"

#include "graphics/DrawingSupport.h"
#include "graphics/PixelFormats.h"

#include <algorithm>

using namespace vcl::detail;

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

void TCustomImageList::SetWidth(int AValue) {
    AValue = std::max(AValue, 1);
    if (AValue == FWidth)
        return;
    FWidth = AValue;
    FImages.clear();
    Change();
}

void TCustomImageList::SetHeight(int AValue) {
    AValue = std::max(AValue, 1);
    if (AValue == FHeight)
        return;
    FHeight = AValue;
    FImages.clear();
    Change();
}

void TCustomImageList::SetColorDepth(TColorDepth AValue) {
    if (AValue == FColorDepth)
        return;
    FColorDepth = AValue;
    FImages.clear();
    Change();
}

void TCustomImageList::SetBkColor(TColor AValue) {
    if (AValue == FBkColor)
        return;
    FBkColor = AValue;
    Change();
}

// A lower depth keeps colour in that depth and an opaque-or-transparent mask.
TCustomImageList::Image TCustomImageList::Quantize(Image AImage) const {
    if (FColorDepth == cd32Bit)
        return AImage;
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
        static_cast<std::size_t>(RowBytesOf(FWidth, BitsPerPixel(format))));
    for (int y = 0; y < FHeight; ++y) {
        std::uint32_t* pixels = AImage.Bgra.data() + static_cast<std::size_t>(y) * FWidth;
        std::vector<std::uint32_t> alpha(pixels, pixels + FWidth);
        EncodeRow(format, pixels, FWidth, palette, row.data());
        DecodeRow(format, row.data(), FWidth, palette, pixels);
        for (int x = 0; x < FWidth; ++x)
            pixels[x] |= (alpha[static_cast<std::size_t>(x)] >> 24) >= 128 ? 0xFF000000u : 0u;
    }
    return AImage;
}

namespace {
// A bitmap's pixels as 32-bit values, top-down, whatever its depth.
std::vector<std::uint32_t> PixelsOf(TBitmap* ABitmap) {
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
} // namespace

int TCustomImageList::Add(TBitmap* AImage, TBitmap* AMask) {
    if (AImage == nullptr || AImage->Empty())
        return -1;
    const int width = AImage->Width(), height = AImage->Height();
    const std::vector<std::uint32_t> image = PixelsOf(AImage);
    std::vector<std::uint32_t> mask;
    if (AMask != nullptr && !AMask->Empty()) {
        if (AMask->Width() < width || AMask->Height() < height)
            throw EInvalidGraphic("Image and mask sizes differ");
        mask = PixelsOf(AMask);
    }
    const int maskWidth = AMask != nullptr && !mask.empty() ? AMask->Width() : 0;
    const bool imageAlpha =
        AImage->PixelFormat() == pf32bit && FColorDepth == cd32Bit &&
        std::any_of(image.begin(), image.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
    const bool premultiplied = AImage->AlphaFormat() == afPremultiplied;
    const int count = std::max(width / FWidth, 1);
    const int first = Count();
    for (int i = 0; i < count; ++i) {
        Image cell;
        cell.Bgra.assign(static_cast<std::size_t>(FWidth) * FHeight, 0);
        for (int y = 0; y < std::min(FHeight, height); ++y)
            for (int x = 0; x < FWidth && i * FWidth + x < width; ++x) {
                const int sx = i * FWidth + x;
                std::uint32_t p = image[static_cast<std::size_t>(y) * width + sx];
                if (imageAlpha)
                    p = premultiplied ? Unpremultiply(p) : p;
                else
                    p |= 0xFF000000u;
                if (!mask.empty() &&
                    (mask[static_cast<std::size_t>(y) * maskWidth + sx] & 0x00FFFFFF) == 0x00FFFFFF)
                    p &= 0x00FFFFFF; // white in the mask: transparent
                cell.Bgra[static_cast<std::size_t>(y) * FWidth + x] = p;
            }
        FImages.push_back(Quantize(std::move(cell)));
    }
    Change();
    return first;
}

int TCustomImageList::AddMasked(TBitmap* AImage, TColor AMaskColor) {
    if (AImage == nullptr || AImage->Empty())
        return -1;
    const COLORREF key = ColorToRGB(
        AMaskColor == clDefault ? AImage->Canvas()->Pixels(0, AImage->Height() - 1) : AMaskColor);
    TBitmap mask;
    mask.SetPixelFormat(pf32bit);
    mask.SetSize(AImage->Width(), AImage->Height());
    const std::vector<std::uint32_t> image = PixelsOf(AImage);
    for (int y = 0; y < AImage->Height(); ++y) {
        auto* row = static_cast<std::uint32_t*>(mask.ScanLine(y));
        for (int x = 0; x < AImage->Width(); ++x)
            row[x] = (image[static_cast<std::size_t>(y) * AImage->Width() + x] & 0x00FFFFFF) ==
                             PixelOf(key)
                         ? 0x00FFFFFFu
                         : 0u;
    }
    return Add(AImage, &mask);
}

int TCustomImageList::AddRgba(int AWidth, int AHeight, const std::vector<std::uint8_t>& ARgba) {
    if (AWidth <= 0 || AHeight <= 0 ||
        ARgba.size() != static_cast<std::size_t>(AWidth) * AHeight * 4)
        throw EInvalidGraphic("Image pixels do not match the size");
    Image cell;
    cell.Bgra.assign(static_cast<std::size_t>(FWidth) * FHeight, 0);
    for (int y = 0; y < std::min(FHeight, AHeight); ++y)
        for (int x = 0; x < std::min(FWidth, AWidth); ++x) {
            const std::uint8_t* p = ARgba.data() + (static_cast<std::size_t>(y) * AWidth + x) * 4;
            cell.Bgra[static_cast<std::size_t>(y) * FWidth + x] =
                (std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
        }
    FImages.push_back(Quantize(std::move(cell)));
    Change();
    return Count() - 1;
}

void TCustomImageList::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    FImages.erase(FImages.begin() + AIndex);
    Change();
}

void TCustomImageList::Clear() {
    if (FImages.empty())
        return;
    FImages.clear();
    Change();
}

std::vector<std::uint8_t> TCustomImageList::ImageRgba(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count())
        RaiseListIndexError(AIndex);
    const Image& image = FImages[static_cast<std::size_t>(AIndex)];
    std::vector<std::uint8_t> rgba(image.Bgra.size() * 4);
    for (std::size_t i = 0; i < image.Bgra.size(); ++i) {
        const std::uint32_t p = image.Bgra[i];
        rgba[4 * i] = static_cast<std::uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    return rgba;
}

void TCustomImageList::Draw(TCanvas* ACanvas, int AX, int AY, int AIndex,
                            TDrawingStyle ADrawingStyle, TImageType AImageType, bool AEnabled) {
    if (ACanvas == nullptr || AIndex < 0 || AIndex >= Count())
        return;
    Drawn(ACanvas->Handle(), AX, AY, FImages[static_cast<std::size_t>(AIndex)], ADrawingStyle,
          AImageType, AEnabled);
}

namespace {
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
    const std::uint32_t y = (r * 77 + g * 150 + b * 29) >> 8;
    return (APixel & 0xFF000000u) | (y << 16) | (y << 8) | y;
}

void FillThrough(HDC ADC, HRGN ARegion, const RECT& ACell, COLORREF AColor) {
    ClipGuard clip(ADC, ARegion);
    GdiObjectGuard brush(CreateSolidBrush(AColor));
    FillRect(ADC, &ACell, static_cast<HBRUSH>(brush.Get()));
}
} // namespace

// Lower depths are drawn as GDI draws them: colour copied through the mask with the alpha
// byte 0. A cd32Bit image is blended with its own alpha.
void TCustomImageList::Drawn(HDC ADC, int AX, int AY, const Image& AImage, TDrawingStyle AStyle,
                             TImageType AType, bool AEnabled) const {
    const int w = FWidth, h = FHeight;
    auto opaque = [&](int AXi, int AYi) {
        return (AImage.Bgra[static_cast<std::size_t>(AYi) * w + AXi] >> 24) != 0;
    };
    WorkBitmap work(w, h);

    if (AType == itMask) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                work.Row(y)[x] = opaque(x, y) ? 0u : 0x00FFFFFFu;
        BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
        return;
    }

    if (!AEnabled && FColorDepth != cd32Bit) {
        // The shape of the image (its opaque pixels that are not white) embossed: once in the
        // highlight colour one pixel down and right, then in the shadow colour.
        auto shape = [&](int AXi, int AYi) {
            return opaque(AXi, AYi) && (AImage.Bgra[static_cast<std::size_t>(AYi) * w + AXi] &
                                        0x00FFFFFF) != 0x00FFFFFF;
        };
        const RECT cell{AX, AY, AX + w + 1, AY + h + 1};
        FillThrough(ADC, RegionOfPixels(AX + 1, AY + 1, w, h, shape), cell,
                    GetSysColor(COLOR_BTNHIGHLIGHT));
        FillThrough(ADC, RegionOfPixels(AX, AY, w, h, shape), cell, GetSysColor(COLOR_BTNSHADOW));
        return;
    }

    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const unsigned blend = AStyle == dsSelected ? 128 : AStyle == dsFocus ? 64 : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = AImage.Bgra[static_cast<std::size_t>(y) * w + x];
            if (blend)
                p = Blend(p, highlight, blend);
            if (!AEnabled)
                p = Grey(p);
            work.Row(y)[x] = p;
        }

    const bool background = AStyle == dsNormal && FBkColor != clNone;
    if (FColorDepth == cd32Bit) {
        if (background) {
            // Laid over the background colour into one opaque cell.
            const std::uint32_t bk = PixelOf(ColorToRGB(FBkColor));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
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
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                work.Row(y)[x] = Premultiply(work.Row(y)[x]);
        AlphaBlend(ADC, AX, AY, w, h, work.DC(), 0, 0, w, h, PerPixelAlpha);
        return;
    }

    if (background) {
        const std::uint32_t bk = PixelOf(ColorToRGB(FBkColor));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                work.Row(y)[x] = opaque(x, y) ? work.Row(y)[x] & 0x00FFFFFF : bk;
        BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            work.Row(y)[x] &= 0x00FFFFFF;
    ClipGuard clip(ADC, RegionOfPixels(AX, AY, w, h, opaque));
    BitBlt(ADC, AX, AY, w, h, work.DC(), 0, 0, SRCCOPY);
}

void TCustomImageList::RegisterChanges(TChangeLink* AValue) {
    if (AValue == nullptr)
        return;
    if (std::find(FLinks.begin(), FLinks.end(), AValue) == FLinks.end())
        FLinks.push_back(AValue);
    AValue->SetSender(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* AValue) {
    auto it = std::find(FLinks.begin(), FLinks.end(), AValue);
    if (it == FLinks.end())
        return;
    FLinks.erase(it);
    AValue->SetSender(nullptr);
}

void TCustomImageList::Change() {
    if (FUpdateCount > 0) {
        FChanged = true;
        return;
    }
    FChanged = false;
    // A link may unregister itself (or another) from its handler: walk a copy, and skip
    // links that have left meanwhile.
    const std::vector<TChangeLink*> links = FLinks;
    for (TChangeLink* link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->Change();
    if (FOnChange)
        FOnChange(this);
}

void TCustomImageList::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged)
        Change();
}

namespace {
void Put32(std::vector<std::uint8_t>& AData, std::uint32_t AValue) {
    for (int i = 0; i < 4; ++i)
        AData.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
}
std::uint32_t Get32(const std::vector<std::uint8_t>& AData, std::size_t AAt) {
    return AData[AAt] | (AData[AAt + 1] << 8) | (AData[AAt + 2] << 16) |
           (std::uint32_t(AData[AAt + 3]) << 24);
}
} // namespace

std::vector<std::uint8_t> TCustomImageList::Bitmap() const {
    std::vector<std::uint8_t> data;
    if (FImages.empty())
        return data;
    Put32(data, static_cast<std::uint32_t>(FImages.size()));
    for (int i = 0; i < Count(); ++i) {
        const std::vector<std::uint8_t> png = EncodePng(FWidth, FHeight, ImageRgba(i).data());
        Put32(data, static_cast<std::uint32_t>(png.size()));
        data.insert(data.end(), png.begin(), png.end());
    }
    return data;
}

void TCustomImageList::SetBitmap(const std::vector<std::uint8_t>& AValue) {
    // Decoded in full before the list changes, so broken data leaves it as it was.
    std::vector<Image> images;
    if (!AValue.empty()) {
        if (AValue.size() < 4)
            throw EInvalidGraphic("Image list data is not valid");
        const std::uint32_t count = Get32(AValue, 0);
        std::size_t at = 4;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (AValue.size() - at < 4)
                throw EInvalidGraphic("Image list data is not valid: truncated");
            const std::uint32_t length = Get32(AValue, at);
            at += 4;
            if (length > AValue.size() - at)
                throw EInvalidGraphic("Image list data is not valid: truncated");
            int width = 0, height = 0;
            std::vector<std::uint8_t> rgba;
            DecodePng(AValue.data() + at, length, width, height, rgba);
            at += length;
            if (width != FWidth || height != FHeight)
                throw EInvalidGraphic("Image list data is not valid: image size differs");
            Image image;
            image.Bgra.resize(static_cast<std::size_t>(width) * height);
            for (std::size_t p = 0; p < image.Bgra.size(); ++p)
                image.Bgra[p] = (std::uint32_t(rgba[4 * p + 3]) << 24) | (rgba[4 * p] << 16) |
                                (rgba[4 * p + 1] << 8) | rgba[4 * p + 2];
            images.push_back(Quantize(std::move(image)));
        }
        if (at != AValue.size())
            throw EInvalidGraphic("Image list data is not valid: trailing bytes");
    }
    FImages = std::move(images);
    Change();
}

void TCustomImageList::Assign(TPersistent* ASource) {
    if (auto* source = dynamic_cast<TCustomImageList*>(ASource)) {
        if (source == this)
            return;
        FWidth = source->FWidth;
        FHeight = source->FHeight;
        FColorDepth = source->FColorDepth;
        FBkColor = source->FBkColor;
        FImages = source->FImages;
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
    // The images last: setting the size or depth clears the list.
    RegisterProperties<TCustomImageList, TComponent>()
        .Color("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, clNone)
        .Enum("ColorDepth", &TCustomImageList::ColorDepth, &TCustomImageList::SetColorDepth,
              cdDeviceDependent)
        .Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16)
        .Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16)
        .Binary("Bitmap", &TCustomImageList::Bitmap, &TCustomImageList::SetBitmap);
    RegisterProperties<TImageList, TCustomImageList>();
    return true;
}();
} // namespace
