#include "graphics_fixture.h"

#include "vcl/PngImage.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <random>

namespace {

using PngTest = GdiCountTest;

// ---- Writing test images with libpng ---------------------------------------------------------

struct PngKind {
    int ColorType;
    int Depth;
    bool Interlaced = false;
    bool Trns = false;
};

constexpr int W = 7, H = 5; // odd, so Adam7's passes and the bit packing have ragged ends

int Channels(int AColorType) {
    switch (AColorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Sample c of pixel (x, y): an 8-bit value, spread so neighbours differ.
std::uint8_t Sample8(int x, int y, int c) {
    return static_cast<std::uint8_t>(x * 37 + y * 71 + c * 53 + 11);
}

// The image a kind describes: its samples (at its depth) and the RGBA a reader must give.
struct TestImage {
    std::vector<std::vector<unsigned>> Samples; // per row: W × channels values
    std::vector<png_color> Palette;
    std::vector<png_byte> PaletteAlpha;
    png_color_16 TransColor{};
    std::vector<std::uint8_t> Rgba;
};

TestImage Describe(const PngKind& AKind) {
    TestImage image;
    const int channels = Channels(AKind.ColorType);
    const unsigned max = (1u << AKind.Depth) - 1;
    if (AKind.ColorType == PNG_COLOR_TYPE_PALETTE) {
        for (unsigned i = 0; i <= max; ++i)
            image.Palette.push_back(
                png_color{png_byte(i * 29 + 3), png_byte(i * 101), png_byte(255 - i * 7)});
        if (AKind.Trns)
            for (unsigned i = 0; i <= max; ++i)
                image.PaletteAlpha.push_back(png_byte(i * 255 / max));
    }
    for (int y = 0; y < H; ++y) {
        std::vector<unsigned> row;
        for (int x = 0; x < W; ++x) {
            std::uint8_t rgba[4] = {0, 0, 0, 255};
            for (int c = 0; c < channels; ++c) {
                unsigned v;
                std::uint8_t v8;
                if (AKind.Depth == 16) {
                    v8 = Sample8(x, y, c);
                    v = v8 * 257u; // scales back to exactly v8
                } else {
                    v = Sample8(x, y, c) % (max + 1);
                    v8 = static_cast<std::uint8_t>(v * 255 / max);
                }
                row.push_back(v);
                if (AKind.ColorType == PNG_COLOR_TYPE_PALETTE) {
                    rgba[0] = image.Palette[v].red;
                    rgba[1] = image.Palette[v].green;
                    rgba[2] = image.Palette[v].blue;
                    rgba[3] = AKind.Trns ? image.PaletteAlpha[v] : 255;
                } else if (AKind.ColorType == PNG_COLOR_TYPE_GRAY ||
                           AKind.ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
                    if (c == 0)
                        rgba[0] = rgba[1] = rgba[2] = v8;
                    else
                        rgba[3] = v8;
                } else {
                    rgba[c] = v8;
                }
            }
            image.Rgba.insert(image.Rgba.end(), rgba, rgba + 4);
        }
        image.Samples.push_back(std::move(row));
    }
    if (AKind.Trns && AKind.ColorType != PNG_COLOR_TYPE_PALETTE) {
        // The colour of pixel (1, 1) is the transparent one, wherever else it appears.
        const std::vector<unsigned>& row = image.Samples[1];
        const int c = Channels(AKind.ColorType);
        if (AKind.ColorType == PNG_COLOR_TYPE_GRAY)
            image.TransColor.gray = png_uint_16(row[1]);
        else {
            image.TransColor.red = png_uint_16(row[c]);
            image.TransColor.green = png_uint_16(row[c + 1]);
            image.TransColor.blue = png_uint_16(row[c + 2]);
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::vector<unsigned>& r = image.Samples[y];
                if (std::equal(r.begin() + x * c, r.begin() + x * c + c, row.begin() + c))
                    image.Rgba[(std::size_t(y) * W + x) * 4 + 3] = 0;
            }
    }
    return image;
}

void Append(png_structp APng, png_bytep AData, png_size_t ALength) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(APng));
    out->insert(out->end(), AData, AData + ALength);
}

// Plain values only in this frame: libpng may jump back into it.
bool WriteRows(png_structp APng, png_infop AInfo, const PngKind& AKind, const TestImage& AImage,
               png_bytepp ARows) {
    if (setjmp(png_jmpbuf(APng)))
        return false;
    png_set_IHDR(APng, AInfo, W, H, AKind.Depth, AKind.ColorType,
                 AKind.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!AImage.Palette.empty())
        png_set_PLTE(APng, AInfo, AImage.Palette.data(), int(AImage.Palette.size()));
    if (!AImage.PaletteAlpha.empty())
        png_set_tRNS(APng, AInfo, AImage.PaletteAlpha.data(), int(AImage.PaletteAlpha.size()),
                     nullptr);
    else if (AKind.Trns)
        png_set_tRNS(APng, AInfo, nullptr, 0, const_cast<png_color_16p>(&AImage.TransColor));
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
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, nullptr);
    const bool ok = WriteRows(png, info, AKind, AImage, pointers.data());
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(ok);
    return out;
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
    const PngKind cases[] = {
        {PNG_COLOR_TYPE_GRAY, 1},
        {PNG_COLOR_TYPE_GRAY, 2},
        {PNG_COLOR_TYPE_GRAY, 4},
        {PNG_COLOR_TYPE_GRAY, 8},
        {PNG_COLOR_TYPE_GRAY, 16},
        {PNG_COLOR_TYPE_GRAY, 2, false, true},
        {PNG_COLOR_TYPE_GRAY, 8, false, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {PNG_COLOR_TYPE_PALETTE, 1},
        {PNG_COLOR_TYPE_PALETTE, 2},
        {PNG_COLOR_TYPE_PALETTE, 4},
        {PNG_COLOR_TYPE_PALETTE, 8},
        {PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {PNG_COLOR_TYPE_RGB, 8},
        {PNG_COLOR_TYPE_RGB, 16},
        {PNG_COLOR_TYPE_RGB, 8, false, true},
        {PNG_COLOR_TYPE_RGB, 16, false, true},
        {PNG_COLOR_TYPE_RGBA, 8},
        {PNG_COLOR_TYPE_RGBA, 16},
        {PNG_COLOR_TYPE_RGBA, 8, true},
        {PNG_COLOR_TYPE_PALETTE, 2, true},
        {PNG_COLOR_TYPE_GRAY, 16, true},
        {PNG_COLOR_TYPE_RGB, 8, true, true},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
    };
    for (const PngKind& kind : cases) {
        SCOPED_TRACE(testing::Message()
                     << "colour type " << kind.ColorType << ", depth " << kind.Depth
                     << (kind.Interlaced ? ", Adam7" : "") << (kind.Trns ? ", tRNS" : ""));
        const TestImage image = Describe(kind);
        const std::vector<std::uint8_t> file = Encode(kind, image);
        TPngImage png;
        EXPECT_EQ(Load(png, file), image.Rgba);
        EXPECT_EQ(png.Width(), W);
        EXPECT_EQ(png.Height(), H);
        EXPECT_EQ(Save(png), file) << "an unchanged image saves the stream it came from";

        png.SetPixels(W, H, png.Pixels());
        const std::vector<std::uint8_t> written = Save(png);
        ASSERT_GT(written.size(), 26u);
        EXPECT_EQ(written[24], 8) << "written as 8 bits a channel";
        EXPECT_EQ(written[25], PNG_COLOR_TYPE_RGBA);
        TPngImage again;
        EXPECT_EQ(Load(again, written), image.Rgba);
    }
}

std::vector<std::uint8_t> GoodFile() {
    const PngKind kind{PNG_COLOR_TYPE_RGBA, 8};
    return Encode(kind, Describe(kind));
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
