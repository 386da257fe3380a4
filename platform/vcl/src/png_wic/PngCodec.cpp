// The PNG codec on the system's imaging component (WIC).
//
// WIC decodes every colour type, depth and interlacing and converts to 8-bit BGRA; it stops at
// the image data it needs, so the chunk walk below checks first that the stream is whole: every
// chunk inside the data and the image end (IEND) present, as a full decoder would.
#include "vcl/PngImage.h"

#include "winutil/Win32.h"

#include <wincodec.h>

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
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(converter.Out()), "no converter");
    Check(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                nullptr, 0.0, WICBitmapPaletteTypeCustom),
          "unsupported pixel format");
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    Check(
        converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()),
        "damaged image data");
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]); // BGRA -> RGBA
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
