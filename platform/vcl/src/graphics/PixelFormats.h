#pragma once
// The row layouts of the bitmap pixel formats, and conversion between them and 32-bit DIB
// pixels (B, G, R, A in memory, alpha 0 as GDI leaves it).

#include "vcl/Graphics.h"

#include <cstdint>
#include <vector>

namespace vcl::detail {

int BitsPerPixel(TPixelFormat AFormat);
// A DIB row: the bits of AWidth pixels padded to a multiple of 4 bytes.
int RowBytesOf(int AWidth, int ABitsPerPixel);
// The palette a new bitmap of a palette format starts with (empty for the others).
std::vector<RGBQUAD> DefaultPalette(TPixelFormat AFormat);
std::uint8_t NearestIndex(const std::vector<RGBQUAD>& APalette, std::uint32_t APixel);

// Rows of AFormat to 32-bit pixels and back. Palette formats need APalette.
void DecodeRow(TPixelFormat AFormat, const std::uint8_t* ASource, int AWidth,
               const std::vector<RGBQUAD>& APalette, std::uint32_t* ADest);
void EncodeRow(TPixelFormat AFormat, const std::uint32_t* ASource, int AWidth,
               const std::vector<RGBQUAD>& APalette, std::uint8_t* ADest);

} // namespace vcl::detail
