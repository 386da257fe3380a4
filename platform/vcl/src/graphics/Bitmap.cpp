// TBitmap: a DIB section, with rows of its own for the depths below 32 bits, and BMP files.
#include "vcl/Graphics.h"

#include "graphics/DrawingSupport.h"
#include "graphics/PixelFormats.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace vcl::detail;

// The pixels live in a 32-bit DIB that GDI can draw on. Formats below 32 bits also keep Rows, the
// same picture encoded at their own depth, and the two flags tell which copy may be ahead. At most
// one flag is set at a time: whoever hands out one copy first brings it up to date from the other.
// For pfDevice and pf32bit the DIB is the only copy and the flags stay unused. An empty bitmap has
// a null Dib, which the methods test for. Copying is disabled because the destructor deletes the
// DIB.
struct TBitmap::Storage {
    HBITMAP Dib = nullptr;
    std::uint8_t* DibBits = nullptr;
    std::vector<std::uint8_t> Rows; // the pixel format's own rows, same order as the DIB's
    std::vector<RGBQUAD> Palette;
    bool RowsNewer = false; // ScanLine handed out rows that may have been written
    bool DibNewer = false;  // the canvas handle was handed out and may have drawn

    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() {
        if (Dib)
            DeleteObject(Dib);
    }
};

// The canvas of a bitmap: a memory DC of its own with the bitmap's DIB selected, made when
// the handle is first asked for and remade when the DIB is replaced.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    // The canvas lets go of the DC before it is deleted, and the DC's first bitmap is selected
    // back so that the DIB is free to be deleted. The next request for the handle makes a new DC.
    void FreeContext() {
        if (!FDC)
            return;
        SetHandle(nullptr);
        if (FOldBitmap)
            SelectObject(FDC, FOldBitmap);
        DeleteDC(FDC);
        FDC = nullptr;
        FOldBitmap = nullptr;
    }
    // The DC without counting as a use that may draw.
    HDC Context() {
        if (!FDC)
            CreateHandle();
        return FDC;
    }

protected:
    // The DIB is looked up at this moment, so a DC made after Install picks up the new one. An
    // empty bitmap has no DIB, and the DC then keeps its default bitmap.
    void CreateHandle() override {
        FDC = CreateCompatibleDC(nullptr);
        if (!FDC)
            throw EInvalidGraphic("Out of system resources");
        if (FBitmap->FStorage->Dib)
            FOldBitmap = SelectObject(FDC, FBitmap->FStorage->Dib);
        SetHandle(FDC);
    }
    void HandleAccessed() override { FBitmap->CanvasAccessed(); }

private:
    TBitmap* FBitmap;
    HDC FDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() : FStorage(std::make_unique<Storage>()) {}

TBitmap::TBitmap(int AWidth, int AHeight) : TBitmap() {
    SetSize(AWidth, AHeight);
}

TBitmap::~TBitmap() {
    FCanvas.reset(); // the DIB leaves the canvas's DC before it is deleted
    FStorage.reset();
}

// False for the two formats whose pixels are the DIB itself; the sync methods then have nothing to
// do.
bool TBitmap::HasOwnRows() const {
    return FPixelFormat != pfDevice && FPixelFormat != pf32bit;
}

int TBitmap::RowBytes() const {
    return RowBytesOf(FWidth, BitsPerPixel(FPixelFormat));
}

// Rows are counted from the top of the picture, while a bottom-up DIB stores the last one first.
// With height 3 and width 10, row 0 of a bottom-up bitmap is stored at index 2, which is byte 80.
// Four bytes a pixel need no padding at the row's end.
std::uint8_t* TBitmap::DibRow(int ARow) const {
    const int r = FTopDown ? ARow : FHeight - 1 - ARow;
    return FStorage->DibBits + static_cast<std::size_t>(r) * FWidth * 4;
}

// The same flip as in DibRow, but with the row length of the pixel format.
std::uint8_t* TBitmap::OwnRow(int ARow) const {
    const int r = FTopDown ? ARow : FHeight - 1 - ARow;
    return FStorage->Rows.data() + static_cast<std::size_t>(r) * RowBytes();
}

// Overwrites the rows with the DIB's picture at the format's depth. Neither this nor DecodeAll
// touches the flags; that is left to the caller.
void TBitmap::EncodeAll() {
    for (int y = 0; y < FHeight; ++y)
        EncodeRow(FPixelFormat, reinterpret_cast<const std::uint32_t*>(DibRow(y)), FWidth,
                  FStorage->Palette, OwnRow(y));
}

void TBitmap::DecodeAll() {
    for (int y = 0; y < FHeight; ++y)
        DecodeRow(FPixelFormat, OwnRow(y), FWidth, FStorage->Palette,
                  reinterpret_cast<std::uint32_t*>(DibRow(y)));
}

// Brings the rows up to date after drawing, but leaves the DIB with the colours as drawn.
// PrepareDib is the one that also reduces the DIB.
void TBitmap::SyncRowsFromDib() {
    if (!HasOwnRows() || !FStorage->Dib || !FStorage->DibNewer)
        return;
    EncodeAll();
    FStorage->DibNewer = false;
}

// The other direction: what was written through ScanLine becomes visible in the DIB.
void TBitmap::SyncDibFromRows() {
    if (!HasOwnRows() || !FStorage->Dib || !FStorage->RowsNewer)
        return;
    DecodeAll();
    FStorage->RowsNewer = false;
}

// Afterwards both copies agree and neither flag is set. Code that reads the DIB as the finished
// picture calls this first.
void TBitmap::PrepareDib() {
    if (!HasOwnRows() || !FStorage->Dib)
        return;
    if (FStorage->DibNewer) {
        // What the canvas drew is brought to the depth of the format before anyone sees it.
        EncodeAll();
        DecodeAll();
        FStorage->DibNewer = false;
        FStorage->RowsNewer = false;
    } else {
        SyncDibFromRows();
    }
}

// Rows written through ScanLine are decoded first, or the drawing would land on an outdated
// picture. The drawing itself can't be observed, so the DIB counts as newer from here on.
void TBitmap::CanvasAccessed() {
    if (!HasOwnRows() || !FStorage->Dib)
        return;
    SyncDibFromRows();
    FStorage->DibNewer = true;
}

void TBitmap::CanvasChanged(TObject*) {
    Changed();
}

// For reading only: Context skips CanvasAccessed, so copying from the bitmap does not mark the DIB
// as newer. The caller runs PrepareDib beforehand.
HDC TBitmap::SourceDC() {
    Canvas();
    return FCanvas->Context();
}

TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(this);
        FCanvas->SetOnChange(TNotifyEvent(this, &TBitmap::CanvasChanged));
    }
    return FCanvas.get();
}

// Earlier drawing is settled first; then the DIB is marked as newer, since the caller may draw
// through the handle. An empty bitmap returns null.
HBITMAP TBitmap::Handle() {
    PrepareDib();
    CanvasAccessed();
    return FStorage->Dib;
}

// Changes no member, so an exception here leaves the bitmap as it was. A width or height of 0 or
// less gives storage with a palette but no DIB.
std::unique_ptr<TBitmap::Storage> TBitmap::Allocate(int AWidth, int AHeight, bool ATopDown,
                                                    TPixelFormat AFormat) const {
    auto storage = std::make_unique<Storage>();
    storage->Palette = DefaultPalette(AFormat);
    if (AWidth <= 0 || AHeight <= 0)
        return storage;
    std::uint32_t* bits = nullptr;
    storage->Dib = winutil::CreateDib32(AWidth, AHeight, &bits, !ATopDown);
    if (!storage->Dib)
        throw EInvalidGraphic("Out of system resources");
    storage->DibBits = reinterpret_cast<std::uint8_t*>(bits);
    if (AFormat != pfDevice && AFormat != pf32bit)
        storage->Rows.assign(
            static_cast<std::size_t>(RowBytesOf(AWidth, BitsPerPixel(AFormat))) * AHeight, 0);
    return storage;
}

// Swaps in storage that must have been allocated with the same size, orientation and format. The
// canvas's DC goes first because it has the old DIB selected. Changed is left to the callers,
// which may have more to set before they report.
void TBitmap::Install(std::unique_ptr<Storage> AStorage, int AWidth, int AHeight, bool ATopDown,
                      TPixelFormat AFormat) {
    if (FCanvas)
        FCanvas->FreeContext();
    FStorage = std::move(AStorage); // the old DIB is deleted here, no longer selected anywhere
    FWidth = std::max(AWidth, 0);
    FHeight = std::max(AHeight, 0);
    FTopDown = ATopDown;
    FPixelFormat = AFormat;
}

// Builds the new picture beside the old one and swaps it in at the end. From 4 x 4 to 6 x 3, the
// first 3 rows of 4 pixels are kept and the 2 new columns get the brush colour; with bsClear they
// are not filled.
void TBitmap::Resize(int AWidth, int AHeight, bool ATopDown) {
    if (AWidth == FWidth && AHeight == FHeight && ATopDown == FTopDown)
        return;
    // The copy below reads the DIB, so rows written through ScanLine have to be decoded into it
    // first.
    PrepareDib();
    auto fresh = Allocate(AWidth, AHeight, ATopDown, FPixelFormat);
    if (fresh->Dib) {
        // Allocate gives the default palette; the bitmap's own replaces it so that a resize keeps
        // custom colours.
        if (!FStorage->Palette.empty())
            fresh->Palette = FStorage->Palette;
        TBrush* brush = Canvas()->Brush();
        auto* pixels = reinterpret_cast<std::uint32_t*>(fresh->DibBits);
        if (brush->Style() != bsClear)
            std::fill(pixels, pixels + static_cast<std::size_t>(AWidth) * AHeight,
                      PixelOf(ColorToRGB(brush->Color())));
        // The old picture stays at the top left, as far as it fits.
        const int rows = std::min(AHeight, FHeight), columns = std::min(AWidth, FWidth);
        for (int y = 0; y < rows && FStorage->Dib; ++y) {
            // The target row follows the new orientation, while DibRow still uses the old one
            // because the members change only in Install.
            const int r = ATopDown ? y : AHeight - 1 - y;
            std::memcpy(pixels + static_cast<std::size_t>(r) * AWidth, DibRow(y),
                        static_cast<std::size_t>(columns) * 4);
        }
    }
    Install(std::move(fresh), AWidth, AHeight, ATopDown, FPixelFormat);
    // The fresh rows hold only zeros. Encoding fills them from the DIB, and decoding brings the
    // brush colour in the DIB to what the format can hold.
    if (HasOwnRows() && FStorage->Dib) {
        EncodeAll();
        DecodeAll();
    }
    Changed();
}

void TBitmap::SetWidth(int AValue) {
    Resize(std::max(AValue, 0), FHeight, FTopDown);
}

// A negative height asks for top-down rows: -20 gives 20 rows stored from the top. Setting 20
// afterwards changes nothing, but setting 30 goes back to bottom-up.
void TBitmap::SetHeight(int AValue) {
    if (AValue < 0)
        Resize(FWidth, -AValue, true);
    else
        Resize(FWidth, AValue, FTopDown && AValue == FHeight);
}

// Follows SetHeight's rule for the sign, but changes both sides with one reallocation and one
// Changed.
void TBitmap::SetSize(int AWidth, int AHeight) {
    if (AHeight < 0)
        Resize(std::max(AWidth, 0), -AHeight, true);
    else
        Resize(std::max(AWidth, 0), AHeight, FTopDown && AHeight == FHeight);
}

// The DIB carries the picture from one format to the next. It is settled under the old format
// first, because encoding and decoding go by FPixelFormat and the palette, and both are replaced
// here. The palette becomes the new format's default, even if a custom one was loaded.
void TBitmap::SetPixelFormat(TPixelFormat AValue) {
    if (AValue == FPixelFormat)
        return;
    PrepareDib();
    FPixelFormat = AValue;
    FStorage->Palette = DefaultPalette(AValue);
    FStorage->RowsNewer = FStorage->DibNewer = false;
    if (HasOwnRows() && FStorage->Dib) {
        FStorage->Rows.assign(static_cast<std::size_t>(RowBytes()) * FHeight, 0);
        EncodeAll();
        DecodeAll();
    } else {
        FStorage->Rows.clear(); // the DIB is the pixels; from a lower depth its alpha is 0
    }
    Changed();
}

// Premultiplying scales the colours by alpha, so a red of 200 with alpha 128 becomes about 100.
// Formats other than pf32bit only record the new value.
void TBitmap::SetAlphaFormat(TAlphaFormat AValue) {
    if (AValue == FAlphaFormat)
        return;
    // Only a move between the two declared forms converts; from afIgnored the pixels are
    // taken to be in the form declared.
    const bool premultiply = FAlphaFormat == afDefined && AValue == afPremultiplied;
    const bool unpremultiply = FAlphaFormat == afPremultiplied && AValue == afDefined;
    FAlphaFormat = AValue;
    if (FPixelFormat == pf32bit && FStorage->Dib && (premultiply || unpremultiply)) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(FStorage->DibBits);
        for (std::size_t i = 0, n = static_cast<std::size_t>(FWidth) * FHeight; i < n; ++i)
            pixels[i] = premultiply ? Premultiply(pixels[i]) : Unpremultiply(pixels[i]);
    }
    Changed();
}

// The pointer goes straight into the storage and is valid until that is replaced, for example by a
// resize, a load or a format change. Writes through it can't be seen, so each call marks the rows
// as newer. After drawing on the canvas, ask for the line again: that call is what encodes the
// drawing into the rows. An empty bitmap throws for every index.
void* TBitmap::ScanLine(int ARow) {
    if (ARow < 0 || ARow >= FHeight || !FStorage->Dib)
        throw EInvalidGraphic("Scan line index out of range");
    if (!HasOwnRows())
        return DibRow(ARow);
    SyncRowsFromDib();
    FStorage->RowsNewer = true;
    return OwnRow(ARow);
}

// In automatic mode the colour is that of the bottom left pixel, read again at each call, so it
// follows changes to the picture.
TColor TBitmap::TransparentColor() {
    if (FTransparentMode == tmFixed)
        return FTransparentColor;
    if (Empty())
        return clDefault;
    PrepareDib();
    std::uint32_t pixel;
    std::memcpy(&pixel, DibRow(FHeight - 1), 4);
    return static_cast<TColor>(ColorOfPixel(pixel));
}

// clDefault switches back to the automatic mode, and any other colour fixes the mode along with
// it.
void TBitmap::SetTransparentColor(TColor AValue) {
    if (AValue == FTransparentColor)
        return;
    FTransparentColor = AValue;
    FTransparentMode = AValue == clDefault ? tmAuto : tmFixed;
    Changed();
}

// Going to tmFixed freezes the colour in effect at that moment. TransparentColor is asked while
// the mode is still tmAuto, so it reads the pixel; with the mode set first it would return the
// stored field.
void TBitmap::SetTransparentMode(TTransparentMode AValue) {
    if (AValue == FTransparentMode)
        return;
    if (AValue == tmAuto)
        FTransparentColor = clDefault;
    else
        FTransparentColor = TransparentColor();
    FTransparentMode = AValue;
    Changed();
}

// Takes the first way that applies: per-pixel alpha for a pf32bit bitmap with a declared alpha
// format, then the transparent colour, then a plain copy. A bitmap with declared alpha therefore
// ignores its transparent colour.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& ARect) {
    const int w = ARect.Width(), h = ARect.Height();
    if (Empty() || w <= 0 || h <= 0)
        return;
    PrepareDib();
    HDC src = SourceDC();
    HDC dst = ACanvas->Handle();
    const bool sameSize = w == FWidth && h == FHeight;

    if (FPixelFormat == pf32bit && FAlphaFormat != afIgnored) {
        if (FAlphaFormat == afPremultiplied) {
            AlphaBlend(dst, ARect.Left, ARect.Top, w, h, src, 0, 0, FWidth, FHeight, PerPixelAlpha);
            return;
        }
        // AlphaBlend expects premultiplied colours, so afDefined pixels are converted in a
        // temporary copy and the bitmap keeps its own.
        WorkBitmap work(FWidth, FHeight);
        for (int y = 0; y < FHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(DibRow(y));
            std::transform(row, row + FWidth, work.Row(y), Premultiply);
        }
        AlphaBlend(dst, ARect.Left, ARect.Top, w, h, work.DC(), 0, 0, FWidth, FHeight,
                   PerPixelAlpha);
        return;
    }

    if (Transparent()) {
        // The key is tested on the pixels as they land, so a stretched copy comes first.
        const std::uint32_t key = PixelOf(ColorToRGB(TransparentColor()));
        WorkBitmap work(w, h);
        if (sameSize)
            BitBlt(work.DC(), 0, 0, w, h, src, 0, 0, SRCCOPY);
        else
            AlphaBlend(work.DC(), 0, 0, w, h, src, 0, 0, FWidth, FHeight, PlainCopy);
        // The region is made in the target's coordinates and holds the pixels that differ from the
        // key. The mask drops the alpha byte, so only the colour is compared.
        HRGN shown = RegionOfPixels(ARect.Left, ARect.Top, w, h, [&](int AX, int AY) {
            return (work.Row(AY)[AX] & 0x00FFFFFF) != key;
        });
        // The clip has to be alive during the BitBlt, which copies the whole rectangle and relies
        // on it to leave out the key pixels.
        ClipGuard clip(dst, shown);
        BitBlt(dst, ARect.Left, ARect.Top, w, h, work.DC(), 0, 0, SRCCOPY);
        return;
    }

    if (sameSize)
        BitBlt(dst, ARect.Left, ARect.Top, w, h, src, 0, 0, SRCCOPY);
    else
        AlphaBlend(dst, ARect.Left, ARect.Top, w, h, src, 0, 0, FWidth, FHeight, PlainCopy);
}

// Null empties the bitmap but keeps its pixel format. Another bitmap is copied in full, pixels,
// palette and settings; other kinds of source go to the base class.
void TBitmap::Assign(TPersistent* ASource) {
    auto* source = dynamic_cast<TBitmap*>(ASource);
    if (source == nullptr) {
        if (ASource == nullptr) {
            Install(Allocate(0, 0, false, FPixelFormat), 0, 0, false, FPixelFormat);
            Changed();
            return;
        }
        TGraphic::Assign(ASource);
        return;
    }
    if (source == this)
        return;
    // Both copies of the source are made to agree first, because both are copied while the fresh
    // storage starts with its flags clear.
    source->PrepareDib();
    source->SyncRowsFromDib();
    auto fresh = Allocate(source->FWidth, source->FHeight, source->FTopDown, source->FPixelFormat);
    fresh->Palette = source->FStorage->Palette;
    if (fresh->Dib) {
        std::memcpy(fresh->DibBits, source->FStorage->DibBits,
                    static_cast<std::size_t>(source->FWidth) * source->FHeight * 4);
        fresh->Rows = source->FStorage->Rows;
    }
    Install(std::move(fresh), source->FWidth, source->FHeight, source->FTopDown,
            source->FPixelFormat);
    FAlphaFormat = source->FAlphaFormat;
    FTransparentMode = source->FTransparentMode;
    FTransparentColor = source->FTransparentColor;
    SetTransparent(source->Transparent());
    Changed();
}

// ---- BMP files -------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t BI_BITFIELDS_VALUE = 3;

// Little-endian: the bytes 0x36, 0, 0, 0 give 54. The caller checks that the bytes exist. The last
// one is made unsigned before the shift, since a value of 0x80 or more would not fit a signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& AData, std::size_t AAt) {
    return AData[AAt] | (AData[AAt + 1] << 8) | (AData[AAt + 2] << 16) |
           (std::uint32_t(AData[AAt + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& AData, std::size_t AAt) {
    return static_cast<std::uint16_t>(AData[AAt] | (AData[AAt + 1] << 8));
}
// Low byte first, the order in which U32 reads: 54 is written as 0x36, 0, 0, 0.
void Put32(std::vector<std::uint8_t>& AData, std::uint32_t AValue) {
    for (int i = 0; i < 4; ++i)
        AData.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& AData, std::uint16_t AValue) {
    AData.push_back(static_cast<std::uint8_t>(AValue));
    AData.push_back(static_cast<std::uint8_t>(AValue >> 8));
}

// Declared as not returning, so the branches of the loader's switch that end here need not set a
// format.
[[noreturn]] void BadBitmap(const char* AWhy) {
    throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + AWhy);
}

} // namespace

// Takes everything up to the end of the stream, so a bitmap with other data after it has to come
// in a stream of its own, as ReadData arranges. An empty stream clears the bitmap.
void TBitmap::LoadFromStream(TStream& AStream) {
    const std::vector<std::uint8_t> data = AStream.ReadRest();
    if (data.empty()) {
        Assign(nullptr);
        return;
    }
    // Everything is checked before the bitmap changes, so a bad file leaves it as it was.
    if (data.size() < 14 + 40 || data[0] != 'B' || data[1] != 'M')
        BadBitmap("no bitmap header");
    // Offsets count from the start of the file: 14 bytes of file header, then the info header. The
    // width, 4 bytes into the latter, is at 18.
    const std::uint32_t offBits = U32(data, 10);
    const std::uint32_t headerSize = U32(data, 14);
    if (headerSize < 40 || headerSize > data.size() - 14)
        BadBitmap("unsupported header");
    const std::int32_t width = static_cast<std::int32_t>(U32(data, 18));
    const std::int32_t height = static_cast<std::int32_t>(U32(data, 22));
    const std::uint16_t planes = U16(data, 26), bpp = U16(data, 28);
    const std::uint32_t compression = U32(data, 30);
    const std::uint32_t colorsUsed = U32(data, 46);
    // A negative height means top-down rows and is allowed. INT32_MIN is refused because its
    // negation does not fit the type.
    if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1)
        BadBitmap("bad size");
    // A 1-bit file decodes to 32 times its size: the side is capped before the pixels are.
    if (width > MaxResourceImageSide || height > MaxResourceImageSide ||
        height < -MaxResourceImageSide)
        throw EInvalidGraphic("Bitmap image is too large: " + std::to_string(width) + " x " +
                              std::to_string(height < 0 ? -std::int64_t(height) : height) +
                              " pixels, at most " + std::to_string(MaxResourceImageSide) + " x " +
                              std::to_string(MaxResourceImageSide));

    TPixelFormat format;
    // The masks are read at 54, right after the first 40 bytes of the info header, which needs a
    // file of at least 66 bytes.
    auto masks = [&](std::uint32_t AR, std::uint32_t AG, std::uint32_t AB) {
        return data.size() >= 14 + 40 + 12 && U32(data, 54) == AR && U32(data, 58) == AG &&
               U32(data, 62) == AB;
    };
    switch (bpp) {
    case 1:
        format = pf1bit;
        break;
    case 4:
        format = pf4bit;
        break;
    case 8:
        format = pf8bit;
        break;
    case 16:
        // Without masks, 16-bit pixels have 5 bits for each colour. The second accepted layout
        // gives green 6 bits, and it has to be declared by its masks.
        if (compression == BI_RGB ||
            (compression == BI_BITFIELDS_VALUE && masks(0x7C00, 0x3E0, 0x1F)))
            format = pf15bit;
        else if (compression == BI_BITFIELDS_VALUE && masks(0xF800, 0x7E0, 0x1F))
            format = pf16bit;
        else
            BadBitmap("unsupported bit fields");
        break;
    case 24:
        format = pf24bit;
        break;
    case 32:
        // The pixels are copied into the DIB unconverted, so only its own channel order is
        // accepted.
        if (compression == BI_BITFIELDS_VALUE && !masks(0xFF0000, 0xFF00, 0xFF))
            BadBitmap("unsupported bit fields");
        format = pf32bit;
        break;
    default:
        BadBitmap("unsupported depth");
    }
    if (compression != BI_RGB && !(compression == BI_BITFIELDS_VALUE && (bpp == 16 || bpp == 32)))
        BadBitmap("unsupported compression");

    std::vector<RGBQUAD> palette;
    if (bpp <= 8) {
        const std::uint32_t most = 1u << bpp;
        // A count of 0 stands for the full palette, and a larger one is cut: an 8-bit file with 0
        // has 256 entries, a 1-bit file with 5 has 2.
        const std::uint32_t count = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
        const std::size_t at = 14 + headerSize;
        if (at + std::size_t(count) * 4 > data.size())
            BadBitmap("truncated palette");
        for (std::uint32_t i = 0; i < count; ++i)
            palette.push_back(
                RGBQUAD{data[at + 4 * i], data[at + 4 * i + 1], data[at + 4 * i + 2], 0});
    }
    const bool topDown = height < 0;
    const int rows = topDown ? -height : height;
    const std::size_t rowBytes = static_cast<std::size_t>(RowBytesOf(width, bpp));
    // The offset is tested first, so the subtraction on the right can't wrap below zero.
    if (offBits > data.size() || rowBytes * rows > data.size() - offBits)
        BadBitmap("truncated pixels");

    // Allocated in the file's own orientation, so the pixels go over in one block without turning
    // the rows round.
    auto fresh = Allocate(width, rows, topDown, format);
    if (!palette.empty())
        fresh->Palette = palette;
    if (format == pf32bit)
        std::memcpy(fresh->DibBits, data.data() + offBits, rowBytes * rows);
    else
        std::memcpy(fresh->Rows.data(), data.data() + offBits, rowBytes * rows);
    Install(std::move(fresh), width, rows, topDown, format);
    // A format declared for the previous picture must not be applied to the new one; the fourth
    // byte is ignored until the caller declares it.
    FAlphaFormat = afIgnored;
    // For lower depths only the rows have been filled so far. Decoding goes through the members,
    // so it has to wait until Install has set them.
    if (HasOwnRows())
        DecodeAll();
    Changed();
}

// An empty bitmap writes nothing, which LoadFromStream reads back as an empty bitmap.
void TBitmap::SaveToStream(TStream& AStream) {
    if (Empty())
        return;
    PrepareDib();
    SyncRowsFromDib();
    // A pfDevice bitmap has its pixels in the 32-bit DIB and is written as such, so it loads again
    // as pf32bit.
    const TPixelFormat format = FPixelFormat == pfDevice ? pf32bit : FPixelFormat;
    const int bpp = BitsPerPixel(format);
    const std::size_t rowBytes = static_cast<std::size_t>(RowBytesOf(FWidth, bpp));
    const std::size_t imageBytes = rowBytes * FHeight;
    const bool bitfields = format == pf16bit;
    const std::size_t paletteBytes = bitfields ? 12 : FStorage->Palette.size() * 4;
    // Headers, then palette or masks, then pixels: a full 8-bit palette puts the pixels at 54 +
    // 1024 = 1078, the three masks at 66, and 24-bit pixels start at 54.
    const std::size_t offBits = 14 + 40 + (bpp <= 8 ? paletteBytes : bitfields ? 12 : 0);

    std::vector<std::uint8_t> out;
    out.reserve(offBits + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(offBits + imageBytes));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(offBits));
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(FWidth));
    // The sign carries the orientation, which lets the rows below go out in memory order.
    Put32(out, static_cast<std::uint32_t>(FTopDown ? -FHeight : FHeight));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bpp));
    Put32(out, bitfields ? BI_BITFIELDS_VALUE : BI_RGB);
    Put32(out, static_cast<std::uint32_t>(imageBytes));
    Put32(out, 3780); // 96 DPI in pixels per metre
    Put32(out, 3780);
    Put32(out, bpp <= 8 ? static_cast<std::uint32_t>(FStorage->Palette.size()) : 0);
    Put32(out, 0);
    // Only pf16bit needs masks. A 16-bit file without them is read as pf15bit, which is how that
    // format is written.
    if (bitfields) {
        Put32(out, 0xF800);
        Put32(out, 0x7E0);
        Put32(out, 0x1F);
    } else if (bpp <= 8) {
        for (const RGBQUAD& q : FStorage->Palette) {
            out.push_back(q.rgbBlue);
            out.push_back(q.rgbGreen);
            out.push_back(q.rgbRed);
            out.push_back(0);
        }
    }
    // Rows in memory order, which is the file's order for the same orientation.
    const std::uint8_t* bits = HasOwnRows() ? FStorage->Rows.data() : FStorage->DibBits;
    out.insert(out.end(), bits, bits + imageBytes);
    AStream.WriteBuffer(out.data(), out.size());
}

// Reads a 4-byte little-endian length and then a BMP file of that length. A length of 0 gives an
// empty bitmap.
void TBitmap::ReadData(TStream& AStream) {
    std::uint8_t sizeBytes[4];
    AStream.ReadBuffer(sizeBytes, 4);
    const std::uint32_t size = sizeBytes[0] | (sizeBytes[1] << 8) | (sizeBytes[2] << 16) |
                               (std::uint32_t(sizeBytes[3]) << 24);
    const std::int64_t rest = AStream.Size() - AStream.Position();
    // Tested before the buffer is allocated, so a wrong length can't ask for up to 4 GB.
    if (size > rest)
        throw EInvalidGraphic("Bitmap image is not valid: truncated data");
    std::vector<std::uint8_t> bytes(size);
    AStream.ReadBuffer(bytes.data(), bytes.size());
    // LoadFromStream reads to the end of its stream; the separate one stops it at this bitmap and
    // leaves what follows in AStream unread.
    TMemoryStream stream(std::move(bytes));
    LoadFromStream(stream);
}

// The length goes in front of the data but is known only after saving, hence the memory stream. An
// empty bitmap writes just four zero bytes, which ReadData accepts.
void TBitmap::WriteData(TStream& AStream) {
    TMemoryStream stream;
    SaveToStream(stream);
    const auto size = static_cast<std::uint32_t>(stream.Data().size());
    const std::uint8_t sizeBytes[4] = {
        static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
        static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
    AStream.WriteBuffer(sizeBytes, 4);
    AStream.WriteBuffer(stream.Data().data(), stream.Data().size());
}
