#include "graphics_fixture.h"

#include "vcl/PngImage.h"

#if !defined(_WIN32)
#include <png.h>
#endif
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

// The sample files: every kind below, written by libpng. The build on the simulated desktop
// encodes each kind itself and also checks the committed copy (so it cannot go stale); the
// Windows build, without libpng, reads the committed copies.
#ifndef KIVO_PNG_SAMPLES_DIR
#error "KIVO_PNG_SAMPLES_DIR names the folder of the committed sample PNGs"
#endif

namespace {

using PngTest = GdiCountTest;

// ---- Test images ----------------------------------------------------------------------------

// The colour types as the PNG format numbers them.
enum ColourType { Gray = 0, Rgb = 2, Palette = 3, GrayAlpha = 4, Rgba = 6 };

struct PngKind {
    int ColorType;
    int Depth;
    bool Interlaced = false;
    bool Trns = false;
    // 16 bits only: samples anywhere in 0..65535, not just v × 257, so scaling to 8 bits must
    // round as libpng's png_set_scale_16 does (a decoder that drops the low byte is off by one);
    // with tRNS, a pixel whose high bytes equal the transparent colour's stays opaque.
    bool Wide = false;
    bool Gamma = false; // a gAMA chunk of 1.0, which a reader must not apply
};

constexpr int W = 7, H = 5; // odd, so Adam7's passes and the bit packing have ragged ends

int Channels(int AColorType) {
    switch (AColorType) {
    case Gray:
    case Palette:
        return 1;
    case GrayAlpha:
        return 2;
    case Rgb:
        return 3;
    default:
        return 4;
    }
}

// Sample c of pixel (x, y): an 8-bit value, spread so neighbours differ.
std::uint8_t Sample8(int x, int y, int c) {
    return static_cast<std::uint8_t>(x * 37 + y * 71 + c * 53 + 11);
}
// The same for the wide 16-bit kinds: low bytes on both sides of the rounding point.
unsigned Sample16(int x, int y, int c) {
    return unsigned(x * 9337 + y * 20011 + c * 4099 + 129) & 0xFFFFu;
}

// 16 bits to 8, rounded to nearest: what png_set_scale_16 gives.
std::uint8_t Scale16(unsigned AValue) {
    return static_cast<std::uint8_t>((AValue * 255u + 32767u) / 65535u);
}

struct PaletteEntry {
    std::uint8_t Red, Green, Blue;
};

// The image a kind describes: its samples (at its depth) and the RGBA a reader must give.
struct TestImage {
    std::vector<std::vector<unsigned>> Samples; // per row: W × channels values
    std::vector<PaletteEntry> Palette;
    std::vector<std::uint8_t> PaletteAlpha;
    std::vector<unsigned> TransColor; // the transparent colour's samples (gray or R, G, B)
    std::vector<std::uint8_t> Rgba;
};

TestImage Describe(const PngKind& AKind) {
    TestImage image;
    const int channels = Channels(AKind.ColorType);
    const unsigned max = (1u << AKind.Depth) - 1;
    if (AKind.ColorType == Palette) {
        for (unsigned i = 0; i <= max; ++i)
            image.Palette.push_back(PaletteEntry{std::uint8_t(i * 29 + 3), std::uint8_t(i * 101),
                                                 std::uint8_t(255 - i * 7)});
        if (AKind.Trns)
            for (unsigned i = 0; i <= max; ++i)
                image.PaletteAlpha.push_back(std::uint8_t(i * 255 / max));
    }
    for (int y = 0; y < H; ++y) {
        std::vector<unsigned> row;
        for (int x = 0; x < W; ++x)
            for (int c = 0; c < channels; ++c)
                row.push_back(AKind.Depth == 16
                                  ? (AKind.Wide ? Sample16(x, y, c) : Sample8(x, y, c) * 257u)
                                  : Sample8(x, y, c) % (max + 1));
        image.Samples.push_back(std::move(row));
    }
    const bool keyed = AKind.Trns && AKind.ColorType != Palette;
    if (keyed) {
        // The colour of pixel (1, 1) is the transparent one, wherever else it appears.
        std::vector<unsigned>& row = image.Samples[1];
        const int colours = AKind.ColorType == Gray ? 1 : 3;
        image.TransColor.assign(row.begin() + channels, row.begin() + channels + colours);
        if (AKind.Wide) // pixel (3, 1): the same high bytes, a different low byte
            for (int c = 0; c < colours; ++c)
                row[3 * channels + c] = image.TransColor[c] ^ (c == 0 ? 1u : 0u);
    }
    auto to8 = [&](unsigned AValue) {
        return AKind.Depth == 16 ? Scale16(AValue) : std::uint8_t(AValue * 255 / max);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned* s = image.Samples[y].data() + x * channels;
            std::uint8_t rgba[4] = {0, 0, 0, 255};
            switch (AKind.ColorType) {
            case Palette:
                rgba[0] = image.Palette[s[0]].Red;
                rgba[1] = image.Palette[s[0]].Green;
                rgba[2] = image.Palette[s[0]].Blue;
                rgba[3] = AKind.Trns ? image.PaletteAlpha[s[0]] : 255;
                break;
            case Gray:
            case GrayAlpha:
                rgba[0] = rgba[1] = rgba[2] = to8(s[0]);
                if (AKind.ColorType == GrayAlpha)
                    rgba[3] = to8(s[1]);
                break;
            default:
                for (int c = 0; c < channels; ++c)
                    rgba[c] = to8(s[c]);
            }
            if (keyed && std::equal(image.TransColor.begin(), image.TransColor.end(), s))
                rgba[3] = 0;
            image.Rgba.insert(image.Rgba.end(), rgba, rgba + 4);
        }
    return image;
}

// The kinds every reader must get right: each colour type at each of its depths, tRNS in
// each form, Adam7, and the kinds that catch a careless 16-bit scaling, tRNS match or gamma.
const PngKind kKinds[] = {
    {Gray, 1},
    {Gray, 2},
    {Gray, 4},
    {Gray, 8},
    {Gray, 16},
    {Gray, 2, false, true},
    {Gray, 8, false, true},
    {GrayAlpha, 8},
    {GrayAlpha, 16},
    {Palette, 1},
    {Palette, 2},
    {Palette, 4},
    {Palette, 8},
    {Palette, 4, false, true},
    {Palette, 8, false, true},
    {Rgb, 8},
    {Rgb, 16},
    {Rgb, 8, false, true},
    {Rgb, 16, false, true},
    {Rgba, 8},
    {Rgba, 16},
    {Rgba, 8, true},
    {Palette, 2, true},
    {Gray, 16, true},
    {Rgb, 8, true, true},
    {GrayAlpha, 8, true},
    {Gray, 16, false, false, true},
    {Gray, 16, false, true, true},
    {GrayAlpha, 16, false, false, true},
    {Rgb, 16, false, false, true},
    {Rgb, 16, false, true, true},
    {Rgba, 16, true, false, true},
    {Rgb, 8, false, false, false, true},
    {Rgba, 16, false, false, true, true},
};

// "rgb16-trns-wide": the sample's file name without .png.
std::string SampleName(const PngKind& AKind) {
    const char* types[] = {"gray", "", "rgb", "palette", "grayalpha", "", "rgba"};
    std::string name = types[AKind.ColorType] + std::to_string(AKind.Depth);
    if (AKind.Interlaced)
        name += "-adam7";
    if (AKind.Trns)
        name += "-trns";
    if (AKind.Wide)
        name += "-wide";
    if (AKind.Gamma)
        name += "-gamma";
    return name;
}

std::string SamplePath(const PngKind& AKind) {
    return std::string(KIVO_PNG_SAMPLES_DIR) + "/" + SampleName(AKind) + ".png";
}

// The committed file of a kind; empty when it is missing.
std::vector<std::uint8_t> CommittedSample(const PngKind& AKind) {
    std::ifstream in(SamplePath(AKind), std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
}

#if !defined(_WIN32)
// ---- Writing them with libpng ----------------------------------------------------------------

static_assert(Gray == PNG_COLOR_TYPE_GRAY && Rgb == PNG_COLOR_TYPE_RGB &&
              Palette == PNG_COLOR_TYPE_PALETTE && GrayAlpha == PNG_COLOR_TYPE_GRAY_ALPHA &&
              Rgba == PNG_COLOR_TYPE_RGBA);

void Append(png_structp APng, png_bytep AData, png_size_t ALength) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(APng));
    out->insert(out->end(), AData, AData + ALength);
}

// Plain values only in this frame: libpng may jump back into it.
bool WriteRows(png_structp APng, png_infop AInfo, const PngKind& AKind, const png_color* APalette,
               int APaletteSize, const png_byte* AAlpha, int AAlphaSize,
               const png_color_16* ATransColor, png_bytepp ARows) {
    if (setjmp(png_jmpbuf(APng)))
        return false;
    png_set_IHDR(APng, AInfo, W, H, AKind.Depth, AKind.ColorType,
                 AKind.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (AKind.Gamma)
        png_set_gAMA_fixed(APng, AInfo, PNG_FP_1);
    if (APaletteSize > 0)
        png_set_PLTE(APng, AInfo, APalette, APaletteSize);
    if (AAlphaSize > 0)
        png_set_tRNS(APng, AInfo, AAlpha, AAlphaSize, nullptr);
    else if (ATransColor)
        png_set_tRNS(APng, AInfo, nullptr, 0, ATransColor);
    png_write_info(APng, AInfo);
    png_write_image(APng, ARows);
    png_write_end(APng, AInfo);
    return true;
}

std::vector<std::uint8_t> Encode(const PngKind& AKind, const TestImage& AImage) {
    // Rows packed at the image's depth: MSB first below 8 bits, big-endian at 16.
    const int channels = Channels(AKind.ColorType);
    const std::size_t rowBytes = (std::size_t(W) * channels * AKind.Depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(H, std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < H; ++y)
        for (int i = 0; i < W * channels; ++i) {
            const unsigned v = AImage.Samples[y][i];
            if (AKind.Depth == 16) {
                rows[y][2 * i] = png_byte(v >> 8);
                rows[y][2 * i + 1] = png_byte(v);
            } else if (AKind.Depth == 8) {
                rows[y][i] = png_byte(v);
            } else {
                const int bit = i * AKind.Depth;
                rows[y][bit / 8] |= png_byte(v << (8 - AKind.Depth - bit % 8));
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    std::vector<png_color> palette;
    for (const PaletteEntry& e : AImage.Palette)
        palette.push_back(png_color{e.Red, e.Green, e.Blue});
    png_color_16 trans{};
    if (AImage.TransColor.size() == 1)
        trans.gray = png_uint_16(AImage.TransColor[0]);
    else if (AImage.TransColor.size() == 3) {
        trans.red = png_uint_16(AImage.TransColor[0]);
        trans.green = png_uint_16(AImage.TransColor[1]);
        trans.blue = png_uint_16(AImage.TransColor[2]);
    }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    const bool ok = WriteRows(png, info, AKind, palette.data(), int(palette.size()),
                              AImage.PaletteAlpha.data(), int(AImage.PaletteAlpha.size()),
                              AImage.TransColor.empty() ? nullptr : &trans, pointers.data());
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok);
    return out;
}
#endif

// The files a kind is tried on: the committed sample, and here libpng's own fresh encoding.
// A committed sample that is missing fails; KIVO_UPDATE_REFERENCES=1 on the simulated desktop
// writes it (never over an existing one).
std::vector<std::vector<std::uint8_t>> SampleFiles(const PngKind& AKind) {
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t> committed = CommittedSample(AKind);
#if !defined(_WIN32)
    const std::vector<std::uint8_t> fresh = Encode(AKind, Describe(AKind));
    const char* update = std::getenv("KIVO_UPDATE_REFERENCES");
    if (committed.empty() && update && std::string(update) == "1" &&
        !std::filesystem::exists(SamplePath(AKind))) {
        std::ofstream out(SamplePath(AKind), std::ios::binary);
        out.write(reinterpret_cast<const char*>(fresh.data()), std::streamsize(fresh.size()));
        committed = fresh;
    }
    files.push_back(fresh);
#endif
    if (committed.empty())
        ADD_FAILURE() << "no sample " << SamplePath(AKind)
                      << " (KIVO_UPDATE_REFERENCES=1 on the simulated desktop writes it)";
    else
        files.push_back(std::move(committed));
    return files;
}

std::vector<std::uint8_t> Load(TPngImage& AImage, const std::vector<std::uint8_t>& ABytes) {
    TMemoryStream stream(ABytes);
    AImage.LoadFromStream(stream);
    return AImage.Pixels();
}

std::vector<std::uint8_t> Save(TPngImage& AImage) {
    TMemoryStream stream;
    AImage.SaveToStream(stream);
    return stream.Data();
}

// ---- Reading and writing ---------------------------------------------------------------------

TEST_F(PngTest, EveryColourTypeDepthAndInterlacingRoundTrips) {
    for (const PngKind& kind : kKinds) {
        SCOPED_TRACE(SampleName(kind));
        const TestImage image = Describe(kind);
        for (const std::vector<std::uint8_t>& file : SampleFiles(kind)) {
            ASSERT_GT(file.size(), 33u);
            EXPECT_EQ(file[24], kind.Depth) << "the file is of its kind";
            EXPECT_EQ(file[25], kind.ColorType);
            EXPECT_EQ(file[28], kind.Interlaced ? 1 : 0);
            TPngImage png;
            EXPECT_EQ(Load(png, file), image.Rgba);
            EXPECT_EQ(png.Width(), W);
            EXPECT_EQ(png.Height(), H);
            EXPECT_EQ(Save(png), file) << "an unchanged image saves the stream it came from";

            png.SetPixels(W, H, png.Pixels());
            const std::vector<std::uint8_t> written = Save(png);
            ASSERT_GT(written.size(), 26u);
            EXPECT_EQ(written[24], 8) << "written as 8 bits a channel";
            EXPECT_EQ(written[25], Rgba);
            TPngImage again;
            EXPECT_EQ(Load(again, written), image.Rgba);
        }
    }
}

// An 8-bit RGBA file as libpng writes it, to damage.
std::vector<std::uint8_t> GoodFile() {
    std::vector<std::uint8_t> file = CommittedSample(PngKind{Rgba, 8});
    if (file.empty())
        throw std::runtime_error("no sample " + SamplePath(PngKind{Rgba, 8}));
    return file;
}

// Rewrites the checksum of the chunk that starts at AAt (its length field), after an edit.
void FixCrc(std::vector<std::uint8_t>& AFile, std::size_t AAt) {
    const std::uint32_t length =
        (AFile[AAt] << 24) | (AFile[AAt + 1] << 16) | (AFile[AAt + 2] << 8) | AFile[AAt + 3];
    const uLong crc = crc32(0, AFile.data() + AAt + 4, uInt(length + 4));
    for (int i = 0; i < 4; ++i)
        AFile[AAt + 8 + length + i] = std::uint8_t(crc >> (24 - 8 * i));
}

TEST_F(PngTest, CorruptAndTruncatedStreamsRaiseAndLeaveTheImage) {
    const std::vector<std::uint8_t> good = GoodFile();
    auto edited = [&](auto AEdit) {
        std::vector<std::uint8_t> bytes = good;
        AEdit(bytes);
        return bytes;
    };
    auto cut = [&](std::size_t ASize) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(ASize));
    };
    const std::size_t idat = 8 + 25; // the first chunk after the signature and IHDR
    struct Case {
        const char* What;
        std::vector<std::uint8_t> Bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"no signature", edited([](auto& b) { b[1] = 'Q'; })},
        {"signature only", cut(8)},
        {"inside IHDR", cut(20)},
        {"before the pixel data", cut(idat + 4)},
        {"inside the pixel data", cut(idat + 20)},
        {"without IEND", cut(good.size() - 12)},
        {"one byte short", cut(good.size() - 1)},
        {"pixel data checksum", edited([&](auto& b) { b[idat + 10] ^= 0x55; })},
        {"pixel data scrambled", edited([&](auto& b) {
             for (std::size_t i = idat + 10; i < idat + 20; ++i)
                 b[i] ^= 0xA5;
             FixCrc(b, idat);
         })},
        {"zero width", edited([](auto& b) {
             std::memset(b.data() + 16, 0, 4);
             FixCrc(b, 8);
         })},
        {"huge size", edited([](auto& b) {
             const std::uint8_t big[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0}; // 100000 × 100000
             std::memcpy(b.data() + 16, big, 8);
             FixCrc(b, 8);
         })},
        {"bad bit depth", edited([](auto& b) {
             b[24] = 3;
             FixCrc(b, 8);
         })},
    };
    TPngImage png;
    const std::vector<std::uint8_t> before = Load(png, good);
    int changes = 0;
    png.SetOnChange(TNotifyEvent::FromLambda([&](TObject*) { ++changes; }));
    for (const Case& c : cases) {
        EXPECT_THROW(Load(png, c.Bytes), EInvalidGraphic) << c.What;
        EXPECT_EQ(png.Width(), W) << c.What;
        EXPECT_EQ(png.Pixels(), before) << c.What;
        EXPECT_EQ(Save(png), good) << c.What;
    }
    EXPECT_EQ(changes, 0);
}

// A picture's side is capped for files and resources: the header alone refuses a larger one,
// so a few bytes cannot make the reader allocate a huge image.
TEST_F(PngTest, SidesUpToTheResourceLimitLoadAndLargerAreRefusedFromTheHeader) {
    struct Case {
        int Width, Height;
        const char* Error; // nullptr: loads
    };
    const Case cases[] = {
        {4096, 1, nullptr},
        {1, 4096, nullptr},
        {4097, 1, "PNG image is too large: 4097 x 1 pixels, at most 4096 x 4096"},
        {1, 4097, "PNG image is too large: 1 x 4097 pixels, at most 4096 x 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        const std::vector<std::uint8_t> rgba(std::size_t(c.Width) * c.Height * 4, 0x80);
        TPngImage png;
        try {
            Load(png, EncodePng(c.Width, c.Height, rgba.data()));
            EXPECT_EQ(c.Error, nullptr);
            EXPECT_EQ(png.Width(), c.Width);
            EXPECT_EQ(png.Pixels(), rgba);
        } catch (const EInvalidGraphic& e) {
            ASSERT_NE(c.Error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.Error);
            EXPECT_TRUE(png.Empty());
        }
    }
    // A header claiming 60000 x 60000 and nothing after it: too large, not truncated.
    std::vector<std::uint8_t> header = GoodFile();
    header.resize(8 + 25);
    const std::uint8_t big[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    std::memcpy(header.data() + 16, big, 8);
    FixCrc(header, 8);
    TPngImage png;
    try {
        Load(png, header);
        ADD_FAILURE() << "a 60000 x 60000 header loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "PNG image is too large: 60000 x 60000 pixels, at most 4096 x 4096");
    }
}

// ---- Drawing and conversions -----------------------------------------------------------------

TEST_F(PngTest, DrawsWithItsOwnAlpha) {
    TPngImage png;
    png.SetPixels(3, 1, {255, 0, 0, 255, /**/ 0, 0, 255, 128, /**/ 0, 255, 0, 0});
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(5, 3);
    target.Canvas()->Draw(1, 1, &png);
    EXPECT_EQ(PixelAt(target, 1, 1), 0xFFFF0000u);
    const std::uint32_t half = PixelAt(target, 2, 1);
    EXPECT_EQ(half >> 24, 128u);
    EXPECT_EQ(half & 0xFF, 255u);
    EXPECT_NEAR(int((half >> 16) & 0xFF), 127, 1);
    EXPECT_EQ(PixelAt(target, 3, 1), 0x00FFFFFFu) << "alpha 0 leaves the destination";
    EXPECT_EQ(PixelAt(target, 0, 1), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(target, 1, 0), 0x00FFFFFFu);
}

TEST_F(PngTest, AssignsToAndFromBitmaps) {
    TPngImage png;
    png.SetPixels(2, 1, {10, 20, 30, 255, 40, 50, 60, 100});
    TBitmap bitmap;
    bitmap.Assign(&png);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.AlphaFormat(), afDefined);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0x6428323Cu);

    TPngImage back;
    back.Assign(&bitmap);
    EXPECT_EQ(back.Pixels(), png.Pixels());

    bitmap.SetAlphaFormat(afPremultiplied);
    back.Assign(&bitmap);
    EXPECT_NEAR(back.Pixels()[4], 40, 1) << "premultiplied pixels come back straight";
    EXPECT_EQ(back.Pixels()[7], 100);

    TBitmap opaque;
    opaque.SetPixelFormat(pf24bit);
    opaque.Canvas()->Brush()->SetColor(clRed);
    opaque.SetSize(1, 1);
    back.Assign(&opaque);
    EXPECT_EQ(back.PixelRgba(0, 0), 0xFF0000FFu);
    TFont font;
    EXPECT_THROW(back.Assign(&font), EConvertError);
}

TEST_F(PngTest, PictureDataHoldsTheClassNameAndThePngStream) {
    const std::vector<std::uint8_t> file = GoodFile();
    std::vector<std::uint8_t> data{9};
    for (char c : std::string("TPngImage"))
        data.push_back(std::uint8_t(c));
    data.insert(data.end(), file.begin(), file.end());

    TPicture picture;
    picture.SetData(data);
    auto* png = dynamic_cast<TPngImage*>(picture.Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), W);
    EXPECT_EQ(picture.Data(), data);

    TBitmap drawn;
    drawn.SetPixelFormat(pf32bit);
    drawn.SetSize(W, H);
    drawn.Canvas()->Draw(0, 0, picture.Graphic());
    SavePicture(drawn, "vcl/png_picture.png");
}

} // namespace

namespace {

// Damaged files either load or raise EInvalidGraphic; nothing else, and nothing leaks (the
// sanitizer build runs this too). Seeded: a failing iteration names its seed and number.
TEST_F(PngTest, RandomDamageEitherLoadsOrRaisesTheGraphicError) {
    const std::vector<std::uint8_t> png = GoodFile();
    TBitmap source;
    source.SetPixelFormat(pf8bit);
    source.SetSize(9, 4);
    TMemoryStream saved;
    source.SaveToStream(saved);
    const std::vector<std::uint8_t> bmp = saved.Data();

    constexpr unsigned Seed = 20261215;
    std::mt19937 random(Seed);
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ", iteration " << i);
        const bool isPng = i % 2 == 0;
        std::vector<std::uint8_t> bytes = isPng ? png : bmp;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e)
            bytes[random() % bytes.size()] = std::uint8_t(random());
        if (random() % 4 == 0)
            bytes.resize(random() % bytes.size());
        TMemoryStream stream(bytes);
        try {
            if (isPng) {
                TPngImage image;
                image.LoadFromStream(stream);
                EXPECT_EQ(image.Pixels().size(), std::size_t(image.Width()) * image.Height() * 4);
            } else {
                TBitmap image;
                image.LoadFromStream(stream);
                if (!image.Empty())
                    PixelAt(image, image.Width() - 1, image.Height() - 1);
            }
        } catch (const EInvalidGraphic&) {
        }
    }
}

} // namespace
