// TPngImage: 8-bit RGBA pixels; the codec (DecodePng, EncodePng) is the platform's.
#include "vcl/PngImage.h"

#include "graphics/DrawingSupport.h"

#include <algorithm>

using namespace vcl::detail;

// ---- TPngImage -------------------------------------------------------------------------------

void TPngImage::Changed() {
    // FSource holds the encoded form of the current pixels. Any change makes it outdated, so it
    // goes, and SaveToStream encodes again.
    FSource.clear();
    TGraphic::Changed();
}

void TPngImage::SetSize(int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    // The same size returns early and leaves the pixels as they are. Any other size starts from
    // zeroed pixels, transparent black; the old picture is not carried over.
    if (AWidth == FWidth && AHeight == FHeight)
        return;
    FPixels.assign(static_cast<std::size_t>(AWidth) * AHeight * 4, 0);
    FWidth = AWidth;
    FHeight = AHeight;
    Changed();
}

void TPngImage::SetPixels(int AWidth, int AHeight, std::vector<std::uint8_t> ARgba) {
    // Four bytes per pixel and no row padding: 2 × 3 pixels need exactly 24 bytes. The check comes
    // before any field is touched, so a refused call leaves the image as it was.
    if (AWidth < 0 || AHeight < 0 || ARgba.size() != static_cast<std::size_t>(AWidth) * AHeight * 4)
        throw EInvalidGraphic("PNG pixels do not match the size");
    FWidth = AWidth;
    FHeight = AHeight;
    FPixels = std::move(ARgba);
    Changed();
}

std::uint32_t TPngImage::PixelRgba(int AX, int AY) const {
    if (AX < 0 || AY < 0 || AX >= FWidth || AY >= FHeight)
        throw EInvalidGraphic("Pixel outside the PNG image");
    const std::uint8_t* p = FPixels.data() + (static_cast<std::size_t>(AY) * FWidth + AX) * 4;
    // Red ends up in the top byte and alpha in the lowest, unlike the bitmap rows further down,
    // which have alpha on top.
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

void TPngImage::LoadFromStream(TStream& AStream) {
    std::vector<std::uint8_t> source = AStream.ReadRest();
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // Decodes into locals, so an exception from the codec leaves the current image whole.
    DecodePng(source.data(), source.size(), width, height, pixels);
    FWidth = width;
    FHeight = height;
    FPixels = std::move(pixels);
    Changed();
    // Must come after Changed, which clears FSource. Keeping the bytes lets an unmodified image be
    // saved exactly as it was loaded, without encoding it again.
    FSource = std::move(source);
}

void TPngImage::SaveToStream(TStream& AStream) {
    if (Empty())
        return;
    // Encodes only when no encoded form is at hand, and keeps the result for later saves until the
    // next change.
    if (FSource.empty())
        FSource = EncodePng(FWidth, FHeight, FPixels.data());
    AStream.WriteBuffer(FSource.data(), FSource.size());
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& ARect) {
    const int w = ARect.Width(), h = ARect.Height();
    if (Empty() || w <= 0 || h <= 0)
        return;
    WorkBitmap work(FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) {
        const std::uint8_t* p = FPixels.data() + static_cast<std::size_t>(y) * FWidth * 4;
        std::uint32_t* row = work.Row(y);
        // AlphaBlend with per-pixel alpha expects colours already multiplied by their alpha,
        // whereas FPixels holds them unmultiplied. The bytes are also reordered from R, G, B, A to
        // a 0xAARRGGBB value.
        for (int x = 0; x < FWidth; ++x, p += 4)
            row[x] = Premultiply((std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
    }
    // Blends the whole image into the rectangle, stretching it when the sizes differ.
    AlphaBlend(ACanvas->Handle(), ARect.Left, ARect.Top, w, h, work.DC(), 0, 0, FWidth, FHeight,
               PerPixelAlpha);
}

void TPngImage::Assign(TPersistent* ASource) {
    if (auto* png = dynamic_cast<TPngImage*>(ASource)) {
        if (png == this)
            return;
        FWidth = png->FWidth;
        FHeight = png->FHeight;
        FPixels = png->FPixels;
        SetTransparent(png->Transparent());
        Changed();
        // Copied after Changed for the same reason as in LoadFromStream; the pixels are equal, so
        // the encoded bytes fit this image too.
        FSource = png->FSource;
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(ASource)) {
        // Read through a 32-bit copy, whatever the bitmap's depth.
        TBitmap copy;
        copy.Assign(bitmap);
        copy.SetPixelFormat(pf32bit);
        // Asked of the original bitmap, because the copy is 32-bit by now and no longer shows
        // whether there was an alpha channel. Lower depths count as having none.
        const TAlphaFormat alpha =
            bitmap->PixelFormat() == pf32bit ? bitmap->AlphaFormat() : afIgnored;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(copy.Width()) * copy.Height() *
                                         4);
        for (int y = 0; y < copy.Height(); ++y) {
            const auto* row = static_cast<const std::uint32_t*>(copy.ScanLine(y));
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * copy.Width() * 4;
            for (int x = 0; x < copy.Width(); ++x, out += 4) {
                std::uint32_t p = row[x];
                // Brings all cases to unmultiplied colour with real alpha. Ignored alpha becomes
                // opaque, so 0x00102030 is stored as the bytes 10 20 30 FF; without this such
                // bitmaps could turn out fully transparent. With afDefined the pixel is already in
                // the right form.
                if (alpha == afPremultiplied)
                    p = Unpremultiply(p);
                else if (alpha == afIgnored)
                    p |= 0xFF000000u;
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
                out[3] = static_cast<std::uint8_t>(p >> 24);
            }
        }
        FWidth = copy.Width();
        FHeight = copy.Height();
        FPixels = std::move(pixels);
        Changed();
        return;
    }
    TGraphic::Assign(ASource);
}

void TPngImage::AssignTo(TPersistent* ADest) {
    auto* bitmap = dynamic_cast<TBitmap*>(ADest);
    if (bitmap == nullptr) {
        TGraphic::AssignTo(ADest);
        return;
    }
    // The pixels go into a separate bitmap first, and the destination receives the finished result
    // in one Assign.
    TBitmap result;
    result.SetPixelFormat(pf32bit);
    result.Canvas()->Brush()->SetStyle(bsClear);
    result.SetSize(FWidth, FHeight);
    for (int y = 0; y < FHeight; ++y) {
        // Each row is fetched through ScanLine, so nothing here depends on the order in which the
        // bitmap stores its rows.
        auto* row = static_cast<std::uint32_t*>(result.ScanLine(y));
        const std::uint8_t* p = FPixels.data() + static_cast<std::size_t>(y) * FWidth * 4;
        for (int x = 0; x < FWidth; ++x, p += 4)
            row[x] = (std::uint32_t(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    }
    // The colours were written unmultiplied, and afDefined marks them so. Assign takes such pixels
    // over unchanged, which keeps colour and alpha intact on the way back.
    result.SetAlphaFormat(afDefined);
    bitmap->Assign(&result);
}
