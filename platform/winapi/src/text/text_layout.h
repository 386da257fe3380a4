#pragma once
// DrawTextW's layout as a pure computation: prefix characters, line breaks, word wrap,
// end ellipsis and alignment inside a rectangle, all in logical coordinates.

#include "text/text_font.h"

#include <string>
#include <string_view>
#include <vector>

namespace winapi::detail {

struct LaidLine {
    std::u16string Text; // what is drawn, prefix characters removed, ellipsis applied
    ShapedText Run;
    int X = 0; // left of the line's cell
    int Y = 0; // top of the line's cell
    struct Span {
        int Left, Right;
    };
    std::vector<Span> Underlines; // under the prefixed characters
};

struct TextLayout {
    std::vector<LaidLine> Lines;
    int LineHeight = 0;
    int Width = 0;  // the widest line
    int Height = 0; // all lines
    int Top = 0;    // top of the first line's cell
};

// A string with its & prefixes taken out, and the indexes of the characters to underline.
struct PrefixedText {
    std::u16string Text;
    std::vector<int> Underlines;
};
PrefixedText StripPrefixes(std::u16string_view AText);

// With DT_CALCRECT the lines keep their natural width (no ellipsis).
TextLayout LayoutText(const FontFace& AFont, std::u16string_view AText, UINT AFormat,
                      const RECT& ARect);

} // namespace winapi::detail
