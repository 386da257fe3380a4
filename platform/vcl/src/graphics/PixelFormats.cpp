/*
 * Converts single bitmap rows between the packed pixel formats and 32-bit pixels held as
 * 0xAARRGGBB, and supplies the sizes and starting palettes those rows need. Decoding looks palette
 * indexes up directly, while encoding searches the palette for the closest colour, so going to a
 * smaller format and back can change colours. No state is kept: callers pass the palette and own
 * both buffers. An encode buffer must hold the full padded row, since EncodeRow fills the padding
 * too.
 */
#include "graphics/PixelFormats.h"

namespace vcl::detail {

int BitsPerPixel(TPixelFormat AFormat) {
    switch (AFormat) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    // 15-bit pixels also occupy two bytes; their top bit is unused.
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    case pfDevice:
    case pf32bit:
        return 32;
    }
    // Reached by a format value without a case above, which is then treated as 32-bit.
    return 32;
}

int RowBytesOf(int AWidth, int ABitsPerPixel) {
    // Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units,
    // so 12 bytes. The product is formed in 64 bits so that a wide row can't overflow before the
    // division.
    return static_cast<int>(((static_cast<std::int64_t>(AWidth) * ABitsPerPixel + 31) / 32) * 4);
}

namespace {
RGBQUAD Quad(int AR, int AG, int AB) {
    // RGBQUAD holds blue first, so the arguments are turned round here and the tables below can be
    // written in red, green, blue order.
    return RGBQUAD{static_cast<BYTE>(AB), static_cast<BYTE>(AG), static_cast<BYTE>(AR), 0};
}

std::uint32_t PixelOfQuad(const RGBQUAD& AQuad) {
    // The reserved byte is left out, so pixels from a palette have alpha 0.
    return (std::uint32_t(AQuad.rgbRed) << 16) | (std::uint32_t(AQuad.rgbGreen) << 8) |
           AQuad.rgbBlue;
}

// 5 bits to 8, spreading the top bits into the bottom so 31 becomes 255.
std::uint32_t Expand5(std::uint32_t AValue) {
    return (AValue << 3) | (AValue >> 2);
}
std::uint32_t Expand6(std::uint32_t AValue) {
    // The same spreading for 6 bits: 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
    return (AValue << 2) | (AValue >> 4);
}
} // namespace

std::vector<RGBQUAD> DefaultPalette(TPixelFormat AFormat) {
    std::vector<RGBQUAD> palette;
    switch (AFormat) {
    case pf1bit:
        palette = {Quad(0, 0, 0), Quad(255, 255, 255)};
        break;
    case pf4bit:
        palette = {Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
                   Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
                   Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
                   Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
        break;
    case pf8bit:
        // A 6 × 6 × 6 colour cube and a ramp of 40 greys between its grey steps.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(Quad(r * 51, g * 51, b * 51));
        // The cube gives 216 entries, and these 40 fill the palette to exactly 256. They run from
        // 255 / 41 = 6 up to 40 * 255 / 41 = 248, leaving black and white to the cube.
        for (int i = 0; i < 40; ++i)
            palette.push_back(Quad((i + 1) * 255 / 41, (i + 1) * 255 / 41, (i + 1) * 255 / 41));
        break;
    default:
        break;
    }
    return palette;
}

// Linear search by squared distance in RGB; alpha plays no part. On a tie the lowest index wins,
// because only a strictly smaller distance replaces the best. An empty palette gives 0.
std::uint8_t NearestIndex(const std::vector<RGBQUAD>& APalette, std::uint32_t APixel) {
    const int r = (APixel >> 16) & 0xFF, g = (APixel >> 8) & 0xFF, b = APixel & 0xFF;
    int best = 0;
    // Negative means no entry has been measured yet, so the first one is taken whatever its
    // distance.
    long bestDistance = -1;
    // The result is one byte, so entries past 255 could not be returned.
    for (std::size_t i = 0; i < APalette.size() && i < 256; ++i) {
        const long dr = r - APalette[i].rgbRed, dg = g - APalette[i].rgbGreen,
                   db = b - APalette[i].rgbBlue;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0)
                break;
        }
    }
    return static_cast<std::uint8_t>(best);
}

void DecodeRow(TPixelFormat AFormat, const std::uint8_t* ASource, int AWidth,
               const std::vector<RGBQUAD>& APalette, std::uint32_t* ADest) {
    auto fromPalette = [&](unsigned AIndex) {
        // An index past the end of a short palette reads as 0, black, rather than outside the
        // vector.
        return AIndex < APalette.size() ? PixelOfQuad(APalette[AIndex]) : 0u;
    };
    for (int x = 0; x < AWidth; ++x) {
        switch (AFormat) {
        case pf1bit:
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
            ADest[x] = fromPalette((ASource[x >> 3] >> (7 - (x & 7))) & 1);
            break;
        case pf4bit:
            // Even pixels sit in the high half of the byte, odd ones in the low half.
            ADest[x] = fromPalette((x & 1) ? ASource[x >> 1] & 0x0F : ASource[x >> 1] >> 4);
            break;
        case pf8bit:
            ADest[x] = fromPalette(ASource[x]);
            break;
        case pf15bit: {
            const std::uint32_t v = ASource[2 * x] | (ASource[2 * x + 1] << 8);
            ADest[x] =
                (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
            break;
        }
        case pf16bit: {
            const std::uint32_t v = ASource[2 * x] | (ASource[2 * x + 1] << 8);
            ADest[x] =
                (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
            break;
        }
        case pf24bit:
            // Three bytes carry no alpha, so the top byte stays 0; the 32-bit case below passes
            // its fourth byte through.
            ADest[x] = ASource[3 * x] | (ASource[3 * x + 1] << 8) | (ASource[3 * x + 2] << 16);
            break;
        case pfDevice:
        case pf32bit:
            ADest[x] = ASource[4 * x] | (ASource[4 * x + 1] << 8) | (ASource[4 * x + 2] << 16) |
                       (std::uint32_t(ASource[4 * x + 3]) << 24);
            break;
        }
    }
}

void EncodeRow(TPixelFormat AFormat, const std::uint32_t* ASource, int AWidth,
               const std::vector<RGBQUAD>& APalette, std::uint8_t* ADest) {
    const int bytes = RowBytesOf(AWidth, BitsPerPixel(AFormat));
    // These two formats build each byte by OR-ing in several pixels, so old bits in the buffer
    // would show through. The other formats overwrite whole bytes.
    if (AFormat == pf1bit || AFormat == pf4bit)
        for (int i = 0; i < bytes; ++i)
            ADest[i] = 0;
    for (int x = 0; x < AWidth; ++x) {
        const std::uint32_t p = ASource[x];
        const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        switch (AFormat) {
        case pf1bit:
            ADest[x >> 3] |=
                static_cast<std::uint8_t>((NearestIndex(APalette, p) & 1) << (7 - (x & 7)));
            break;
        case pf4bit:
            ADest[x >> 1] |=
                static_cast<std::uint8_t>((NearestIndex(APalette, p) & 0x0F) << ((x & 1) ? 0 : 4));
            break;
        case pf8bit:
            ADest[x] = NearestIndex(APalette, p);
            break;
        case pf15bit: {
            // The low bits are cut off, not rounded: red 200 is stored as 25, and DecodeRow
            // expands that to 206.
            const std::uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            ADest[2 * x] = static_cast<std::uint8_t>(v);
            ADest[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            break;
        }
        case pf16bit: {
            const std::uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            ADest[2 * x] = static_cast<std::uint8_t>(v);
            ADest[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            break;
        }
        case pf24bit:
            ADest[3 * x] = static_cast<std::uint8_t>(b);
            ADest[3 * x + 1] = static_cast<std::uint8_t>(g);
            ADest[3 * x + 2] = static_cast<std::uint8_t>(r);
            break;
        case pfDevice:
        case pf32bit:
            ADest[4 * x] = static_cast<std::uint8_t>(b);
            ADest[4 * x + 1] = static_cast<std::uint8_t>(g);
            ADest[4 * x + 2] = static_cast<std::uint8_t>(r);
            ADest[4 * x + 3] = static_cast<std::uint8_t>(p >> 24);
            break;
        }
    }
    // The padding at the end of a row is part of the row: keep it defined.
    const int used = (AWidth * BitsPerPixel(AFormat) + 7) / 8;
    for (int i = used; i < bytes; ++i)
        ADest[i] = 0;
}

} // namespace vcl::detail
