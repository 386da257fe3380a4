/*
 * Turns a LOGFONTW into an opened, pixel-sized face, shapes UTF-16 text with it and renders its
 * glyphs to coverage bitmaps. FontForDC takes the LOGFONTW from the DC and hands it to FontFor,
 * which first resolves family, weight and slant to a font file, then looks for a face already
 * opened at that height and calls FontFace::Open when there is none. Both results are kept in the
 * single FontSystem, which is built on first use. Shaping yields glyph indices and pen positions;
 * the bitmap for an index is rendered when it is first asked for and kept with the face.
 */
#include "text/text_font.h"

#include "gdi/gdi_objects.h"

#include "text/text_pinned_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace winapi::detail {

namespace {

// Light hinting snaps vertical stems and rounds advances to whole pixels, as GDI's do;
// horizontal outlines stay faithful to the design.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

struct FtLibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_Library(l); }
};
// FreeType counts references to a face, so this gives up one of them; the HarfBuzz font holds
// another.
struct FtFaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
struct HbFontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};
struct HbBufferDeleter {
    void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// The allocator FT_Init_FreeType would have made; FT_New_Library needs one of its own.
void* FtAlloc(FT_Memory, long ASize) {
    return std::malloc(std::size_t(ASize));
}
void FtFree(FT_Memory, void* ABlock) {
    std::free(ABlock);
}
void* FtRealloc(FT_Memory, long, long ANewSize, void* ABlock) {
    return std::realloc(ABlock, std::size_t(ANewSize));
}
// The library keeps a pointer to this record for its whole life. The record has no destructor, so
// it is still usable when FontSystem is torn down at exit.
FT_MemoryRec_ gFtMemory{nullptr, FtAlloc, FtFree, FtRealloc};

// Joins a surrogate pair into one code point before encoding it; the ++i inside the sum consumes
// the low half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
std::string Utf8FromUtf16(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The lead byte gives the first bits and the number of bytes to follow, each adding six bits: E2
// 82 AC becomes 0x2, 0x82, then 0x20AC. A sequence cut short by the end of the string stops there
// instead of reading past it.
std::u16string Utf16FromUtf8(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t c = b;
        int extra = 0;
        if (b >= 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

// Folds A to Z only, whatever the locale, so the bytes of multi-byte UTF-8 characters pass through
// unchanged.
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The bound on i matters for a name that fills the whole array and so has no terminator.
std::u16string FaceName(const LOGFONTW& lf) {
    std::u16string name;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i)
        name += lf.lfFaceName[i];
    return name;
}

// Everything process-wide, in an order that lets the faces go before the library.
struct FontSystem {
    PinnedFonts Fonts;
    std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> Library;
    // Keyed by lower-case family, weight and italic. Height is left out because one match serves
    // all sizes.
    std::map<std::tuple<std::string, LONG, bool>, FontMatch> Resolutions;
    // Keyed by file, index, lfHeight, embolden, oblique, weight and italic. The last two belong
    // here even when the file is the same, since Open copies them into the face's metrics.
    std::map<std::tuple<std::string, int, LONG, bool, bool, LONG, bool>, std::shared_ptr<FontFace>>
        Faces;

    FontSystem() {
        // FT_Init_FreeType would also apply FREETYPE_PROPERTIES from the environment (another
        // hinting engine, stem darkening): the library is put together without it.
        FT_Library library = nullptr;
        if (FT_New_Library(&gFtMemory, &library) != 0)
            throw std::runtime_error("FreeType could not be initialised");
        Library.reset(library);
        // A library from FT_New_Library starts with no modules; without this it has no font
        // drivers or renderers and could not open a face.
        FT_Add_Default_Modules(library);
    }
    ~FontSystem() { Faces.clear(); }

    static FontSystem& Instance() {
        static FontSystem system = [] {
            try {
                // Built directly in the static variable: the unique_ptr member rules out copying,
                // and the declared destructor means there is no implicit move.
                return FontSystem();
            } catch (const std::runtime_error& e) {
                // Every later call that measures or draws text would fail the same way, and an
                // error passed up through a window procedure is shown in a message box, which
                // draws text: stop here, with the reason.
                std::fflush(stdout);
                std::fprintf(stderr, "winapi: %s\n", e.what());
                std::fflush(stderr);
                // _Exit runs no static destructors or atexit handlers and need not write out stdio
                // buffers, hence the explicit flushes.
                std::_Exit(EXIT_FAILURE);
            }
        }();
        return system;
    }
};

// Converts font units to pixels, rounding up or to nearest: 1550 units at 16 ppem with 2048 units
// per em is 12.11, giving 13 or 12. The 1e-6 keeps floating-point noise just above a whole number
// from adding a pixel.
int Scale(long units, int ppem, int upem, bool up) {
    const double v = double(units) * ppem / upem;
    return up ? int(std::ceil(v - 1e-6)) : int(std::lround(v));
}

} // namespace

// Keeps FreeType and HarfBuzz types out of the header. Font is declared after Face and is
// therefore destroyed before it.
struct FontFace::Impl {
    std::unique_ptr<FT_FaceRec_, FtFaceDeleter> Face;
    std::unique_ptr<hb_font_t, HbFontDeleter> Font;
    bool Embolden = false;
    bool Oblique = false;
    std::unordered_map<std::uint32_t, GlyphImage> Glyphs;
};

FontFace::FontFace(std::unique_ptr<Impl> AImpl) : FImpl(std::move(AImpl)) {}
// Defined here because destroying the unique_ptr needs Impl to be a complete type.
FontFace::~FontFace() = default;

// Returns null when FreeType cannot open the file or set the size. Metrics are worked out in font
// units first, then scaled once the pixel size is known.
std::shared_ptr<FontFace> FontFace::Open(const Request& ARequest) {
    auto impl = std::make_unique<Impl>();
    FT_Face face = nullptr;
    if (FT_New_Face(FontSystem::Instance().Library.get(), ARequest.File.c_str(), ARequest.Index,
                    &face) != 0)
        return nullptr;
    // Owned from here on, so the early return below releases the face.
    impl->Face.reset(face);
    impl->Embolden = ARequest.Embolden;
    impl->Oblique = ARequest.Oblique;

    // Everything is divided by upem, so a face that reports none gets 2048 rather than zero.
    const int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long ascUnits = face->ascender;
    // FreeType gives the descender as negative below the baseline; from here on it is a positive
    // distance.
    long descUnits = -face->descender;
    long gapUnits = 0;
    int avgUnits = 0;
    // The OS/2 Windows ascent and descent replace the face's own when they are not both zero. The
    // pointer is null for a font without that table.
    if (const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascUnits = os2->usWinAscent;
            descUnits = os2->usWinDescent;
        }
        // The external leading is whatever the typographic line spacing asks for beyond the cell:
        // 1500 + 500 + 400 against a cell of 2200 leaves 200.
        gapUnits = std::max<long>(0, long(os2->sTypoAscender) - os2->sTypoDescender +
                                         os2->sTypoLineGap - (ascUnits + descUnits));
        avgUnits = os2->xAvgCharWidth;
    }
    // The sum is a divisor below, so it must be positive; the fallback splits the em about 4 to 1.
    if (ascUnits + descUnits <= 0) {
        ascUnits = upem * 4 / 5;
        descUnits = upem / 5;
    }

    // Negative heights ask for the em size, positive ones for the whole cell.
    int ppem;
    if (ARequest.Height < 0) {
        // Widened before negating because the lowest 32-bit LONG has no positive counterpart.
        ppem = int(std::min<long long>(-static_cast<long long>(ARequest.Height), 2000));
    } else {
        const LONG cell = ARequest.Height > 0 ? ARequest.Height : 13;
        // The cell covers ascUnits + descUnits, so the em is its share of that: 13 * 2048 / 2384 =
        // 11.17, giving 11 ppem.
        ppem = int(std::lround(double(cell) * upem / double(ascUnits + descUnits)));
    }
    ppem = std::clamp(ppem, 1, 2000);
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem)) != 0)
        return nullptr;

    // HarfBuzz takes its scale from the size set on the face at this moment, so FT_Set_Pixel_Sizes
    // has to come first.
    impl->Font.reset(hb_ft_font_create_referenced(face));
    // The same flags as in Glyph, so the advances belong to the outlines that are drawn.
    hb_ft_font_set_load_flags(impl->Font.get(), kLoadFlags);

    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<FontFace> result(new FontFace(std::move(impl)));
    result->FFile = ARequest.File;
    FontMetrics& metrics = result->FMetrics;
    metrics.Ascent = Scale(ascUnits, ppem, upem, true);
    metrics.Descent = Scale(descUnits, ppem, upem, true);
    // Rounding both parts up can exceed the requested cell, and the descent gives way. At 11 ppem,
    // 1901 and 483 units of 2048 round up to 11 and 3; for a height of 13 the descent becomes 2.
    // At least one row always stays below the baseline.
    if (ARequest.Height > 0)
        metrics.Descent =
            std::max(1, std::min<int>(metrics.Descent, ARequest.Height - metrics.Ascent));
    metrics.Height = metrics.Ascent + metrics.Descent;
    metrics.InternalLeading = std::max(0, metrics.Height - ppem);
    metrics.ExternalLeading = Scale(gapUnits, ppem, upem, false);
    // Without an average width from the font, half an em stands in.
    metrics.AveCharWidth =
        std::max(1, Scale(avgUnits > 0 ? avgUnits : upem / 2, ppem, upem, false));
    metrics.MaxCharWidth =
        std::max(metrics.AveCharWidth, Scale(face->max_advance_width, ppem, upem, true));
    metrics.Weight = ARequest.Weight > 0 ? ARequest.Weight : FW_NORMAL;
    metrics.Italic = ARequest.Italic;
    metrics.UnderlineOffset = std::max(1, Scale(-face->underline_position, ppem, upem, false));
    metrics.UnderlineThickness = std::max(1, Scale(face->underline_thickness, ppem, upem, false));
    // Keeps the underline's last row inside the cell where the descent allows: a descent of 3 and
    // a thickness of 1 hold the offset to 2.
    metrics.UnderlineOffset = std::min(metrics.UnderlineOffset,
                                       std::max(1, metrics.Descent - metrics.UnderlineThickness));
    return result;
}

// Positions arrive in 1/64 pixel. The pen runs unrounded and only its positions are rounded, so
// errors do not build up along the run.
ShapedText FontFace::Shape(std::u16string_view AText) const {
    ShapedText shaped;
    if (AText.empty())
        return shaped;
    std::unique_ptr<hb_buffer_t, HbBufferDeleter> buffer(hb_buffer_create());
    hb_buffer_add_utf16(buffer.get(), reinterpret_cast<const std::uint16_t*>(AText.data()),
                        int(AText.size()), 0, int(AText.size()));
    // Sets script and language, which shaping depends on, as well as a direction that is replaced
    // next.
    hb_buffer_guess_segment_properties(buffer.get());
    // Captions read left to right in this system; keep the pen moving that way.
    hb_buffer_set_direction(buffer.get(), HB_DIRECTION_LTR);
    hb_shape(FImpl->Font.get(), buffer.get(), nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
    shaped.Glyphs.reserve(count);
    long pen = 0; // 26.6
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        // After hb_shape the codepoint field holds a glyph index, no longer a character.
        g.Index = infos[i].codepoint;
        g.Cluster = infos[i].cluster;
        g.X = int((pen + positions[i].x_offset + 32) >> 6);
        g.Y = int((positions[i].y_offset + 32) >> 6);
        const long next = pen + positions[i].x_advance;
        // The difference of two rounded pen positions, so the advances add up to Width. Two
        // advances of 410/64 move the pen to 6 and then 13, giving 6 and 7.
        g.Advance = int((next + 32) >> 6) - int((pen + 32) >> 6);
        pen = next;
        shaped.Glyphs.push_back(g);
    }
    shaped.Width = int((pen + 32) >> 6);
    return shaped;
}

// The returned reference stays good while the face lives, as unordered_map does not move its
// elements when it grows. A glyph that fails to load or render is stored as an empty image and not
// tried again.
const GlyphImage& FontFace::Glyph(std::uint32_t AIndex) {
    auto it = FImpl->Glyphs.find(AIndex);
    if (it != FImpl->Glyphs.end())
        return it->second;
    GlyphImage image;
    FT_Face face = FImpl->Face.get();
    if (FT_Load_Glyph(face, AIndex, kLoadFlags) == 0) {
        // Both effects change the outline in the face's glyph slot, so they must come before
        // rendering; the next load overwrites the slot.
        if (FImpl->Embolden)
            FT_GlyphSlot_Embolden(face->glyph);
        if (FImpl->Oblique)
            FT_GlyphSlot_Oblique(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            image.Left = face->glyph->bitmap_left;
            image.Top = face->glyph->bitmap_top;
            image.Width = int(bitmap.width);
            image.Height = int(bitmap.rows);
            image.Coverage.resize(std::size_t(image.Width) * image.Height);
            for (int y = 0; y < image.Height; ++y) {
                // With a negative pitch the rows are read as stored bottom first, so row 0 of ten
                // comes from the tenth stored row.
                const unsigned char* row =
                    bitmap.pitch >= 0
                        ? bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch
                        : bitmap.buffer + std::ptrdiff_t(image.Height - 1 - y) * -bitmap.pitch;
                for (int x = 0; x < image.Width; ++x) {
                    std::uint8_t v;
                    // One bit per pixel, highest bit first: x = 10 is mask 0x20 of byte 1. Other
                    // grey scales are stretched to 0..255, so level 2 of 5 becomes 127.
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                        v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                    else if (bitmap.num_grays > 1 && bitmap.num_grays != 256)
                        v = std::uint8_t(row[x] * 255 / (bitmap.num_grays - 1));
                    else
                        v = row[x];
                    image.Coverage[std::size_t(y) * image.Width + x] = v;
                }
            }
        }
    }
    return FImpl->Glyphs.emplace(AIndex, std::move(image)).first->second;
}

const std::u16string& DefaultSansFamily() {
    static const std::u16string family =
        Utf16FromUtf8(FontSystem::Instance().Fonts.DefaultSansFamily());
    return family;
}

LOGFONTW DefaultLogFont() {
    LOGFONTW lf{};
    lf.lfHeight = 0; // a 13-pixel cell, the system font's
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    return lf;
}

// Null when not even "sans-serif" resolves or the file cannot be opened. Neither failure is
// cached, so the next call tries again.
std::shared_ptr<FontFace> FontFor(const LOGFONTW& ALogFont) {
    FontSystem& system = FontSystem::Instance();
    const std::string family = Utf8FromUtf16(FaceName(ALogFont));
    const LONG weight = ALogFont.lfWeight > 0 ? ALogFont.lfWeight : FW_NORMAL;
    const bool italic = ALogFont.lfItalic != 0;

    // Only the key is lower-cased; Find receives the name as the caller spelt it.
    const auto resolutionKey = std::make_tuple(AsciiLower(family), weight, italic);
    auto resolved = system.Resolutions.find(resolutionKey);
    if (resolved == system.Resolutions.end()) {
        std::optional<FontMatch> r;
        if (!family.empty())
            r = system.Fonts.Find(family, weight, italic);
        if (!r)
            r = system.Fonts.Find("sans-serif", weight, italic);
        if (!r)
            return nullptr;
        // A fallback match is stored under the name that was asked for, so an unknown family is
        // searched for once per weight and slant.
        resolved = system.Resolutions.emplace(resolutionKey, *r).first;
    }
    const FontMatch& r = resolved->second;
    // lfHeight keeps its sign: -13 asks for an em and 13 for a cell, which are different faces.
    const auto faceKey =
        std::make_tuple(r.File, r.Index, ALogFont.lfHeight, r.Embolden, r.Oblique, weight, italic);
    auto it = system.Faces.find(faceKey);
    if (it != system.Faces.end())
        return it->second;
    // Initialised by position, so the order must follow the fields of Request.
    FontFace::Request request{r.File, r.Index, ALogFont.lfHeight, r.Embolden, r.Oblique,
                              weight, italic};
    std::shared_ptr<FontFace> face = FontFace::Open(request);
    if (face)
        system.Faces.emplace(faceKey, face);
    return face;
}

std::shared_ptr<FontFace> FontForDC(const DeviceContext& ADC) {
    HGDIOBJ handle = ADC.Font ? static_cast<HGDIOBJ>(ADC.Font) : GetStockObject(SYSTEM_FONT);
    // A handle that does not resolve to a font object falls through to the default below.
    if (const auto* font = Lookup<FontObject>(handle, ObjectKind::Font))
        return FontFor(font->LogFont);
    return FontFor(DefaultLogFont());
}

} // namespace winapi::detail
