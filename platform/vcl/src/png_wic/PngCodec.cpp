// The PNG codec on the system's imaging component (WIC).
//
// WIC decodes every colour type, depth and interlacing and converts to 8-bit BGRA; it stops at
// the image data it needs, so the chunk walk below checks first that the stream is whole: every
// chunk inside the data and the image end (IEND) present, as a full decoder would.
//
// A 16-bit image is read at 16 bits a channel and scaled here: WIC's converter to 8 bits
// (Wine's at least) drops the low byte, where libpng's png_set_scale_16 rounds to the nearest
// 8-bit value, and the two platforms must read the same pictures alike.
#include "vcl/PngImage.h"

#include "graphics/DrawingSupport.h"

#include "winutil/Win32.h"

#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr std::uint32_t MaxSide = MaxResourceImageSide;

std::uint32_t BigEndian32(const std::uint8_t* AData) {
    return (std::uint32_t(AData[0]) << 24) | (std::uint32_t(AData[1]) << 16) |
           (std::uint32_t(AData[2]) << 8) | std::uint32_t(AData[3]);
}

[[noreturn]] void Bad(const std::string& AWhat) {
    throw EInvalidGraphic("PNG image is not valid: " + AWhat);
}

// 16 bits to 8, to the nearest value, as libpng's png_set_scale_16 does.
std::uint8_t Scale16(std::uint16_t AValue) {
    return static_cast<std::uint8_t>((AValue * 255u + 32767u) / 65535u);
}

// Signature, IHDR first with a size in range, chunks inside the data, IEND last.
void CheckChunks(const std::uint8_t* AData, std::size_t ASize) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (ASize < 8 || std::memcmp(AData, kSignature, 8) != 0)
        Bad("no PNG signature");
    if (ASize < 33 || std::memcmp(AData + 12, "IHDR", 4) != 0)
        Bad("no image header");
    const std::uint32_t width = BigEndian32(AData + 16), height = BigEndian32(AData + 20);
    if (width > MaxSide || height > MaxSide)
        throw EInvalidGraphic("PNG image is too large: " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels, at most " +
                              std::to_string(MaxSide) + " x " + std::to_string(MaxSide));
    std::size_t at = 8;
    while (true) {
        if (ASize - at < 12)
            Bad("unexpected end of data");
        const std::uint32_t length = BigEndian32(AData + at);
        if (length > ASize - at - 12)
            Bad("unexpected end of data");
        const bool end = std::memcmp(AData + at + 4, "IEND", 4) == 0;
        at += 12 + std::size_t(length);
        if (end)
            return;
    }
}

// COM on this thread for as long as the codec works, unless the caller has it already.
class ComScope {
public:
    ComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(FResult))
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT FResult;
};

template <class T> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (FPtr)
            FPtr->Release();
    }
    ComPtr(ComPtr&& AOther) noexcept : FPtr(std::exchange(AOther.FPtr, nullptr)) {}
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return FPtr; }
    T* Get() const { return FPtr; }
    T** Out() { return &FPtr; }

private:
    T* FPtr = nullptr;
};

void Check(HRESULT AResult, const char* AWhat) {
    if (FAILED(AResult))
        Bad(AWhat);
}

ComPtr<IWICImagingFactory> Factory() {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))))
        throw EInvalidGraphic("PNG images need the system's imaging component, which is missing");
    return factory;
}

} // namespace

void DecodePng(const std::uint8_t* AData, std::size_t ASize, int& AWidth, int& AHeight,
               std::vector<std::uint8_t>& ARgba) {
    CheckChunks(AData, ASize);
    if (ASize > 0xFFFFFFFFu)
        Bad("stream too large");
    ComScope com;
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.Out()), "no stream");
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(AData), static_cast<DWORD>(ASize)),
          "no stream");
    ComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.Out()), "no decoder");
    Check(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), "damaged stream");
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, frame.Out()), "damaged stream");
    UINT width = 0, height = 0;
    Check(frame->GetSize(&width, &height), "damaged stream");
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide)
        Bad("unsupported size");
    const std::size_t samples = std::size_t(width) * height * 4;
    std::vector<std::uint8_t> pixels(samples);
    // The header's bit depth (CheckChunks has seen the IHDR); the three layouts PNG decoders
    // give 16-bit images (tRNS and gray with alpha come as RGBA) are read as they are. Any
    // other goes through the converter.
    WICPixelFormatGUID format{};
    Check(frame->GetPixelFormat(&format), "damaged stream");
    const int wideChannels = AData[24] != 16                          ? 0
                             : format == GUID_WICPixelFormat16bppGray ? 1
                             : format == GUID_WICPixelFormat48bppRGB  ? 3
                             : format == GUID_WICPixelFormat64bppRGBA ? 4
                                                                      : 0;
    if (wideChannels != 0) {
        const std::size_t count = std::size_t(width) * height * wideChannels;
        std::vector<std::uint16_t> wide(count);
        Check(frame->CopyPixels(nullptr, width * 2 * wideChannels, static_cast<UINT>(count * 2),
                                reinterpret_cast<BYTE*>(wide.data())),
              "damaged image data");
        for (std::size_t i = 0, o = 0; i < count; i += wideChannels, o += 4) {
            const std::uint16_t* p = &wide[i];
            pixels[o] = Scale16(p[0]);
            pixels[o + 1] = Scale16(wideChannels >= 3 ? p[1] : p[0]);
            pixels[o + 2] = Scale16(wideChannels >= 3 ? p[2] : p[0]);
            pixels[o + 3] = wideChannels == 4 ? Scale16(p[3]) : 0xFF;
        }
    } else {
        ComPtr<IWICFormatConverter> converter;
        Check(factory->CreateFormatConverter(converter.Out()), "no converter");
        Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                    WICBitmapDitherTypeNone, nullptr, 0.0,
                                    WICBitmapPaletteTypeCustom),
              "unsupported pixel format");
        Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(samples), pixels.data()),
              "damaged image data");
        for (std::size_t i = 0; i < samples; i += 4)
            std::swap(pixels[i], pixels[i + 2]); // BGRA -> RGBA
    }
    AWidth = static_cast<int>(width);
    AHeight = static_cast<int>(height);
    ARgba = std::move(pixels);
}

std::vector<std::uint8_t> EncodePng(int AWidth, int AHeight, const std::uint8_t* ARgba) {
    if (AWidth <= 0 || AHeight <= 0)
        throw EInvalidGraphic("An empty PNG image cannot be saved");
    auto fail = [](const char* AWhat) {
        throw EInvalidGraphic(std::string("PNG image cannot be saved: ") + AWhat);
    };
    ComScope com;
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IStream> memory;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Out())))
        fail("out of memory");
    ComPtr<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)))
        fail("no encoder");
    ComPtr<IWICBitmapFrameEncode> frame;
    if (FAILED(encoder->CreateNewFrame(frame.Out(), nullptr)) || FAILED(frame->Initialize(nullptr)))
        fail("no frame");
    const UINT width = static_cast<UINT>(AWidth), height = static_cast<UINT>(AHeight);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format)) ||
        format != GUID_WICPixelFormat32bppBGRA)
        fail("no 32-bit format");
    std::vector<std::uint8_t> bgra(ARgba, ARgba + std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    if (FAILED(
            frame->WritePixels(height, width * 4, static_cast<UINT>(bgra.size()), bgra.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        fail("cannot write");
    HGLOBAL global = nullptr;
    if (FAILED(GetHGlobalFromStream(memory.Get(), &global)))
        fail("cannot write");
    STATSTG stat{};
    if (FAILED(memory->Stat(&stat, STATFLAG_NONAME)))
        fail("cannot write");
    const auto size = static_cast<std::size_t>(stat.cbSize.QuadPart);
    std::vector<std::uint8_t> out(size);
    if (const void* data = GlobalLock(global)) {
        std::memcpy(out.data(), data, size);
        GlobalUnlock(global);
    } else {
        fail("cannot write");
    }
    return out;
}

// ---- Resampling, with the imaging component ----------------------------------------------------

std::vector<std::uint8_t> ResampleRgba(const std::vector<std::uint8_t>& ARgba, int AWidth,
                                       int AHeight, int ANewWidth, int ANewHeight) {
    const auto valid = [](int ASide) { return ASide >= 1 && ASide <= MaxResourceImageSide; };
    if (!valid(AWidth) || !valid(AHeight) || !valid(ANewWidth) || !valid(ANewHeight) ||
        ARgba.size() != std::size_t(AWidth) * AHeight * 4)
        throw EInvalidGraphic("Picture cannot be resampled to that size");
    // Premultiplied B, G, R, A: the scaler then weights colour by alpha.
    std::vector<std::uint32_t> source = vcl::detail::PremultipliedPixels(ARgba);
    const ComScope com;
    ComPtr<IWICImagingFactory> factory = Factory();
    ComPtr<IWICBitmap> bitmap;
    Check(factory->CreateBitmapFromMemory(
              static_cast<UINT>(AWidth), static_cast<UINT>(AHeight), GUID_WICPixelFormat32bppPBGRA,
              static_cast<UINT>(AWidth) * 4, static_cast<UINT>(source.size() * 4),
              reinterpret_cast<BYTE*>(source.data()), bitmap.Out()),
          "cannot hold the pixels");
    ComPtr<IWICBitmapScaler> scaler;
    Check(factory->CreateBitmapScaler(scaler.Out()), "no scaler");
    // Fant averages the area each new pixel covers when shrinking and interpolates when growing.
    Check(scaler->Initialize(bitmap.Get(), static_cast<UINT>(ANewWidth),
                             static_cast<UINT>(ANewHeight), WICBitmapInterpolationModeFant),
          "cannot scale");
    std::vector<std::uint32_t> target(std::size_t(ANewWidth) * ANewHeight);
    Check(scaler->CopyPixels(nullptr, static_cast<UINT>(ANewWidth) * 4,
                             static_cast<UINT>(target.size() * 4),
                             reinterpret_cast<BYTE*>(target.data())),
          "cannot read the scaled pixels");
    return vcl::detail::StraightRgba(target);
}
