// The PNG codec on libpng, and the resampler on pixman.
//
// libpng reports errors by longjmp. Jumping over C++ frames that own anything is undefined,
// so every libpng call runs inside a small function whose frame holds only plain values;
// the C++ objects (the png structs' owner, the buffers) live in the caller and are sized
// there between the calls. The error handler copies the message and jumps back; the caller
// turns the failure into EInvalidGraphic.
#include "vcl/PngImage.h"

#include "graphics/DrawingSupport.h"

#include <pixman.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

using namespace vcl::detail;

namespace {

// Handed to libpng as the error and io pointers; plain data only.
struct PngContext {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
    std::size_t Position = 0;
    std::vector<std::uint8_t>* Out = nullptr;
    char Message[200] = {};
};

void OnError(png_structp APng, png_const_charp AMessage) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(APng));
    std::snprintf(context->Message, sizeof context->Message, "%s", AMessage ? AMessage : "");
    png_longjmp(APng, 1);
}

// Warnings (a bad ancillary chunk's checksum, ...) concern data that is skipped anyway.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp APng, png_bytep AData, png_size_t ALength) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(APng));
    if (ALength > context->Size - context->Position)
        png_error(APng, "unexpected end of data");
    std::memcpy(AData, context->Data + context->Position, ALength);
    context->Position += ALength;
}

void OnWrite(png_structp APng, png_bytep AData, png_size_t ALength) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(APng));
    bool ok = true;
    try {
        context->Out->insert(context->Out->end(), AData, AData + ALength);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        png_error(APng, "out of memory");
}

void OnFlush(png_structp) {}

class ReadStruct {
public:
    explicit ReadStruct(PngContext& AContext) {
        FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &AContext, OnError, OnWarning);
        if (FPng)
            FInfo = png_create_info_struct(FPng);
        if (!FPng || !FInfo)
            throw EInvalidGraphic("Out of memory decoding a PNG image");
    }
    ~ReadStruct() { png_destroy_read_struct(&FPng, FInfo ? &FInfo : nullptr, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
    png_structp Png() const { return FPng; }
    png_infop Info() const { return FInfo; }

private:
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

class WriteStruct {
public:
    explicit WriteStruct(PngContext& AContext) {
        FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &AContext, OnError, OnWarning);
        if (FPng)
            FInfo = png_create_info_struct(FPng);
        if (!FPng || !FInfo)
            throw EInvalidGraphic("Out of memory encoding a PNG image");
    }
    ~WriteStruct() { png_destroy_write_struct(&FPng, FInfo ? &FInfo : nullptr); }
    WriteStruct(const WriteStruct&) = delete;
    WriteStruct& operator=(const WriteStruct&) = delete;
    png_structp Png() const { return FPng; }
    png_infop Info() const { return FInfo; }

private:
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

// Pictures come from form resources and files a user made; a few kilobytes of PNG can claim
// an image of gigabytes. A side of more than this is refused from the header alone.
constexpr png_uint_32 MaxSide = MaxResourceImageSide;

png_uint_32 BigEndian32(const std::uint8_t* AData) {
    return (png_uint_32(AData[0]) << 24) | (png_uint_32(AData[1]) << 16) |
           (png_uint_32(AData[2]) << 8) | png_uint_32(AData[3]);
}

// Reads the header and sets up the conversion to 8-bit RGBA. False after a libpng error.
bool ReadHeader(png_structp APng, png_infop AInfo, png_uint_32* AWidth, png_uint_32* AHeight,
                png_size_t* ARowBytes) {
    if (setjmp(png_jmpbuf(APng)))
        return false;
    png_set_read_fn(APng, png_get_error_ptr(APng), OnRead);
    png_set_user_limits(APng, MaxSide, MaxSide);
    png_read_info(APng, AInfo);
    const int colorType = png_get_color_type(APng, AInfo);
    const int bitDepth = png_get_bit_depth(APng, AInfo);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(APng);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(APng);
    if (png_get_valid(APng, AInfo, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(APng);
    if (bitDepth == 16)
        png_set_scale_16(APng);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(APng);
    png_set_add_alpha(APng, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(APng);
    png_read_update_info(APng, AInfo);
    *AWidth = png_get_image_width(APng, AInfo);
    *AHeight = png_get_image_height(APng, AInfo);
    *ARowBytes = png_get_rowbytes(APng, AInfo);
    return true;
}

bool ReadRows(png_structp APng, png_infop AInfo, png_bytepp ARows) {
    if (setjmp(png_jmpbuf(APng)))
        return false;
    png_read_image(APng, ARows);
    png_read_end(APng, AInfo); // the rest of the stream too: a truncated file is broken
    return true;
}

bool WriteImage(png_structp APng, png_infop AInfo, png_uint_32 AWidth, png_uint_32 AHeight,
                png_bytepp ARows) {
    if (setjmp(png_jmpbuf(APng)))
        return false;
    png_set_write_fn(APng, png_get_error_ptr(APng), OnWrite, OnFlush);
    png_set_IHDR(APng, AInfo, AWidth, AHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(APng, AInfo);
    png_write_image(APng, ARows);
    png_write_end(APng, AInfo);
    return true;
}

[[noreturn]] void BadPng(const PngContext& AContext) {
    throw EInvalidGraphic(std::string("PNG image is not valid: ") + AContext.Message);
}

} // namespace

void DecodePng(const std::uint8_t* AData, std::size_t ASize, int& AWidth, int& AHeight,
               std::vector<std::uint8_t>& ARgba) {
    if (ASize < 8 || png_sig_cmp(AData, 0, 8) != 0)
        throw EInvalidGraphic("PNG image is not valid: no PNG signature");
    // The first chunk must be IHDR (libpng checks that); its size is refused here, before
    // libpng or this function allocates anything for the image.
    if (ASize >= 24 && std::memcmp(AData + 12, "IHDR", 4) == 0) {
        const png_uint_32 width = BigEndian32(AData + 16), height = BigEndian32(AData + 20);
        if (width > MaxSide || height > MaxSide)
            throw EInvalidGraphic("PNG image is too large: " + std::to_string(width) + " x " +
                                  std::to_string(height) + " pixels, at most " +
                                  std::to_string(MaxSide) + " x " + std::to_string(MaxSide));
    }
    PngContext context;
    context.Data = AData;
    context.Size = ASize;
    ReadStruct png(context);
    png_uint_32 width = 0, height = 0;
    png_size_t rowBytes = 0;
    if (!ReadHeader(png.Png(), png.Info(), &width, &height, &rowBytes))
        BadPng(context);
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide ||
        rowBytes != std::size_t(width) * 4)
        throw EInvalidGraphic("PNG image is not valid: unsupported size");
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + std::size_t(y) * rowBytes;
    if (!ReadRows(png.Png(), png.Info(), rows.data()))
        BadPng(context);
    AWidth = static_cast<int>(width);
    AHeight = static_cast<int>(height);
    ARgba = std::move(pixels);
}

std::vector<std::uint8_t> EncodePng(int AWidth, int AHeight, const std::uint8_t* ARgba) {
    if (AWidth <= 0 || AHeight <= 0)
        throw EInvalidGraphic("An empty PNG image cannot be saved");
    std::vector<std::uint8_t> out;
    PngContext context;
    context.Out = &out;
    WriteStruct png(context);
    std::vector<png_bytep> rows(static_cast<std::size_t>(AHeight));
    for (int y = 0; y < AHeight; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(ARgba + static_cast<std::size_t>(y) * AWidth * 4);
    if (!WriteImage(png.Png(), png.Info(), static_cast<png_uint_32>(AWidth),
                    static_cast<png_uint_32>(AHeight), rows.data()))
        throw EInvalidGraphic(std::string("PNG image cannot be saved: ") + context.Message);
    return out;
}

// ---- Resampling, with pixman ------------------------------------------------------------------

std::vector<std::uint8_t> ResampleRgba(const std::vector<std::uint8_t>& ARgba, int AWidth,
                                       int AHeight, int ANewWidth, int ANewHeight) {
    const auto valid = [](int ASide) { return ASide >= 1 && ASide <= MaxResourceImageSide; };
    if (!valid(AWidth) || !valid(AHeight) || !valid(ANewWidth) || !valid(ANewHeight) ||
        ARgba.size() != std::size_t(AWidth) * AHeight * 4)
        throw EInvalidGraphic("Picture cannot be resampled to that size");
    // pixman works on premultiplied 0xAARRGGBB words, the DIB pixels' layout.
    std::vector<std::uint32_t> source = PremultipliedPixels(ARgba);
    std::vector<std::uint32_t> target(std::size_t(ANewWidth) * ANewHeight);
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, AWidth, AHeight, source.data(), AWidth * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_a8r8g8b8, ANewWidth, ANewHeight,
                                                  target.data(), ANewWidth * 4);
    const double sx = double(AWidth) / ANewWidth, sy = double(AHeight) / ANewHeight;
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(from, &scale);
    // The edge pixels continue outwards, so the border does not fade.
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    if (sx > 1.0 || sy > 1.0) {
        // A box over the area each new pixel covers, of the old pixels as boxes.
        int count = 0;
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &count, pixman_double_to_fixed(std::max(sx, 1.0)),
            pixman_double_to_fixed(std::max(sy, 1.0)), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
            PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
        pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
        free(params);
    } else {
        pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, ANewWidth,
                             ANewHeight);
    pixman_image_unref(from);
    pixman_image_unref(to);

    return StraightRgba(target);
}
