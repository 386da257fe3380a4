#pragma once
// Fonts behind HFONT: a LOGFONTW is resolved to a font file through the stand-in's own fontconfig
// configuration (text_pinned_fonts.h), opened with FreeType at the pixel size the LOGFONTW asks
// for, shaped with HarfBuzz. Faces and the rendered glyphs are cached for the life of the
// process, one face per (file, size).

#include "winapi/windows.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

struct DeviceContext;

// The family "sans-serif" stands for: the face every unknown name falls back to.
const std::u16string& DefaultSansFamily();

// The LOGFONTW of a DC without a selected font (the system font).
LOGFONTW DefaultLogFont();

// Pixel metrics in the sense of TEXTMETRICW: the cell is ascent + descent; the em size is the
// cell minus the internal leading.
struct FontMetrics {
    int Ascent = 0;
    int Descent = 0;
    int Height = 0;
    int InternalLeading = 0;
    int ExternalLeading = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
    int Weight = FW_NORMAL;
    bool Italic = false;
    int UnderlineOffset = 1; // pixels below the baseline to the underline's top row
    int UnderlineThickness = 1;
};

// A glyph's coverage, 0..255 per pixel; Left and Top place its top-left pixel relative to the
// pen position on the baseline (Top counts upward).
struct GlyphImage {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Coverage;
};

struct ShapedGlyph {
    std::uint32_t Index = 0; // glyph id in the face
    int X = 0;               // pen position in whole pixels from the run's start
    int Y = 0;               // pixels above the baseline
    int Advance = 0;
    std::uint32_t Cluster = 0; // UTF-16 offset of the first code unit it came from
};

struct ShapedText {
    std::vector<ShapedGlyph> Glyphs;
    int Width = 0;
};

class FontFace {
public:
    struct Request {
        std::string File;
        int Index = 0;
        LONG Height = 0; // lfHeight
        bool Embolden = false;
        bool Oblique = false;
        LONG Weight = FW_NORMAL;
        bool Italic = false;
    };
    static std::shared_ptr<FontFace> Open(const Request& ARequest);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return FMetrics; }
    const std::string& File() const { return FFile; } // the font file it was opened from
    ShapedText Shape(std::u16string_view AText) const;
    int Measure(std::u16string_view AText) const { return Shape(AText).Width; }
    const GlyphImage& Glyph(std::uint32_t AIndex);

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> AImpl);
    std::unique_ptr<Impl> FImpl;
    FontMetrics FMetrics;
    std::string FFile;
};

// The face for a LOGFONTW: an unknown or empty face name gives the default sans face.
std::shared_ptr<FontFace> FontFor(const LOGFONTW& ALogFont);
// The DC's selected font, or the system font when none (or no valid font) is selected.
std::shared_ptr<FontFace> FontForDC(const DeviceContext& ADC);

} // namespace winapi::detail
