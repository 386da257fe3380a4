#pragma once
// PNG images on libpng. Every colour type, bit depth and interlacing is read into 8-bit
// RGBA (not premultiplied); images are written as 8-bit RGBA. A broken or truncated stream
// raises EInvalidGraphic and leaves the image as it was.

#include "vcl/Graphics.h"

#include <cstdint>
#include <vector>

class TPngImage : public TGraphic {
public:
    TPngImage() = default;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    // A new size starts fully transparent.
    void SetWidth(int AValue) override { SetSize(AValue, FHeight); }
    void SetHeight(int AValue) override { SetSize(FWidth, AValue); }
    void SetSize(int AWidth, int AHeight);

    // Rows top-down, 4 bytes a pixel: red, green, blue, alpha.
    const std::vector<std::uint8_t>& Pixels() const { return FPixels; }
    void SetPixels(int AWidth, int AHeight, std::vector<std::uint8_t> ARgba);
    std::uint32_t PixelRgba(int AX, int AY) const; // 0xRRGGBBAA

    void LoadFromStream(TStream& AStream) override;
    // The stream it was loaded from while unchanged, else a new 8-bit RGBA encoding.
    void SaveToStream(TStream& AStream) override;

    // From a TBitmap (pf32bit with afDefined or afPremultiplied keeps its alpha; other
    // bitmaps are opaque) or another PNG image.
    void Assign(TPersistent* ASource) override;

protected:
    // Premultiplied into a 32-bit top-down DIB, then AlphaBlend with per-pixel alpha.
    void Draw(TCanvas* ACanvas, const TRect& ARect) override;
    // To a TBitmap: pf32bit, afDefined, the same pixels.
    void AssignTo(TPersistent* ADest) override;
    void Changed() override;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint8_t> FPixels;
    std::vector<std::uint8_t> FSource; // the stream as loaded; dropped on any change
};

// Decodes a PNG stream into 8-bit RGBA rows; EInvalidGraphic when it is not a whole PNG.
void DecodePng(const std::uint8_t* AData, std::size_t ASize, int& AWidth, int& AHeight,
               std::vector<std::uint8_t>& ARgba);
// Encodes 8-bit RGBA rows as a PNG stream.
std::vector<std::uint8_t> EncodePng(int AWidth, int AHeight, const std::uint8_t* ARgba);
// 8-bit RGBA rows (straight alpha) resampled to ANewWidth × ANewHeight, colour weighted by
// alpha: shrinking, each new pixel is the average of the area of old ones it covers, so thin
// lines stay and nothing aliases; growing, it is interpolated. The platform's own resampler
// (pixman's separable convolution here, the imaging component's Fant scaler on Windows).
// Sides from 1 to MaxResourceImageSide; EInvalidGraphic otherwise.
std::vector<std::uint8_t> ResampleRgba(const std::vector<std::uint8_t>& ARgba, int AWidth,
                                       int AHeight, int ANewWidth, int ANewHeight);
