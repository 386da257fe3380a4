#include "text/text_layout.h"

#include <algorithm>

namespace winapi::detail {

namespace {

constexpr std::u16string_view kEllipsis = u"...";

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

// Half-open ranges of the stripped text, one per line before wrapping.
struct Span {
    std::size_t Begin, End;
};

std::vector<Span> SplitParagraphs(const std::u16string& text, bool singleLine) {
    std::vector<Span> spans;
    if (singleLine) {
        spans.push_back({0, text.size()});
        return spans;
    }
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        spans.push_back({begin, i});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        begin = i + 1;
    }
    spans.push_back({begin, text.size()});
    return spans;
}

// Greedy word wrap: a line ends before the first word that would cross the width; a word
// wider than the line stands alone and overflows. Spaces at a wrapped line's end are dropped.
void WrapParagraph(const FontFace& font, const std::u16string& text, Span paragraph, int maxWidth,
                   std::vector<Span>& lines) {
    std::size_t pos = paragraph.Begin;
    bool first = true;
    while (first || pos < paragraph.End) {
        first = false;
        std::size_t lineEnd = pos;
        std::size_t scan = pos;
        while (scan < paragraph.End) {
            std::size_t wordEnd = scan;
            while (wordEnd < paragraph.End && text[wordEnd] == u' ')
                ++wordEnd;
            while (wordEnd < paragraph.End && text[wordEnd] != u' ')
                ++wordEnd;
            const std::u16string_view candidate(text.data() + pos, wordEnd - pos);
            if (lineEnd != pos && font.Measure(candidate) > maxWidth)
                break;
            lineEnd = wordEnd;
            scan = wordEnd;
        }
        lines.push_back({pos, lineEnd});
        pos = lineEnd;
        while (pos < paragraph.End && text[pos] == u' ')
            ++pos;
    }
}

// The ellipsis and a start of the text, in the order they show: the ellipsis after the text,
// or before it (at the left) in a right-to-left reading line, where the ellipsis, a neutral
// character at the line's end, takes the line's direction.
std::u16string WithEllipsis(std::u16string_view AStart, bool ARightToLeft) {
    std::u16string out;
    if (ARightToLeft)
        out += kEllipsis;
    out += AStart;
    if (!ARightToLeft)
        out += kEllipsis;
    return out;
}

// The longest start of `text` that fits `maxWidth` together with the ellipsis.
std::u16string Ellipsize(const FontFace& font, std::u16string_view text, int maxWidth,
                         bool rightToLeft) {
    auto fits = [&](std::size_t n) {
        return font.Measure(WithEllipsis(text.substr(0, n), rightToLeft)) <= maxWidth;
    };
    std::size_t lo = 0, hi = text.size(); // fits(lo) is assumed, the answer lies in [lo, hi]
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && IsHighSurrogate(text[lo - 1]))
        --lo;
    return WithEllipsis(text.substr(0, lo), rightToLeft);
}

} // namespace

PrefixedText StripPrefixes(std::u16string_view AText) {
    PrefixedText out;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        if (AText[i] != u'&') {
            out.Text += AText[i];
            continue;
        }
        if (i + 1 >= AText.size())
            break; // a lone trailing prefix has nothing to mark
        ++i;
        if (AText[i] != u'&')
            out.Underlines.push_back(int(out.Text.size()));
        out.Text += AText[i];
    }
    return out;
}

TextLayout LayoutText(const FontFace& AFont, std::u16string_view AText, UINT AFormat,
                      const RECT& ARect) {
    PrefixedText prefixed;
    if (AFormat & DT_NOPREFIX)
        prefixed.Text.assign(AText);
    else
        prefixed = StripPrefixes(AText);
    if (AFormat & DT_HIDEPREFIX)
        prefixed.Underlines.clear();
    const bool singleLine = (AFormat & DT_SINGLELINE) != 0;
    if (singleLine)
        std::replace_if(
            prefixed.Text.begin(), prefixed.Text.end(),
            [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');

    const int maxWidth = ARect.right - ARect.left;
    std::vector<Span> spans;
    for (const Span& paragraph : SplitParagraphs(prefixed.Text, singleLine)) {
        if ((AFormat & DT_WORDBREAK) && !singleLine)
            WrapParagraph(AFont, prefixed.Text, paragraph, maxWidth, spans);
        else
            spans.push_back(paragraph);
    }

    TextLayout layout;
    const FontMetrics& metrics = AFont.Metrics();
    layout.LineHeight = metrics.Height;
    layout.Height = int(spans.size()) * layout.LineHeight;
    if (singleLine && (AFormat & DT_VCENTER))
        layout.Top = ARect.top + (ARect.bottom - ARect.top - layout.LineHeight) / 2;
    else if (singleLine && (AFormat & DT_BOTTOM))
        layout.Top = ARect.bottom - layout.LineHeight;
    else
        layout.Top = ARect.top;

    int y = layout.Top;
    for (const Span& span : spans) {
        LaidLine line;
        line.Text = prefixed.Text.substr(span.Begin, span.End - span.Begin);
        line.Run = AFont.Shape(line.Text);
        std::size_t kept = line.Text.size(); // characters of the source still shown
        std::size_t shownFrom = 0;           // where they start in the line shown
        if ((AFormat & DT_END_ELLIPSIS) && !(AFormat & DT_CALCRECT) && line.Run.Width > maxWidth) {
            const bool rightToLeft = (AFormat & DT_RTLREADING) != 0;
            line.Text = Ellipsize(AFont, line.Text, maxWidth, rightToLeft);
            line.Run = AFont.Shape(line.Text);
            kept = line.Text.size() - kEllipsis.size();
            shownFrom = rightToLeft ? kEllipsis.size() : 0;
        }
        const int w = line.Run.Width;
        if (AFormat & DT_CENTER)
            line.X = ARect.left + (maxWidth - w) / 2;
        else if (AFormat & DT_RIGHT)
            line.X = ARect.right - w;
        else
            line.X = ARect.left;
        line.Y = y;
        y += layout.LineHeight;

        for (const int u : prefixed.Underlines) {
            if (u < int(span.Begin) || u >= int(span.Begin + kept))
                continue;
            const auto cluster = std::uint32_t(u - int(span.Begin) + int(shownFrom));
            // The glyph that carries the character: in a ligature, the one whose cluster starts
            // at or before it.
            const ShapedGlyph* best = nullptr;
            for (const ShapedGlyph& g : line.Run.Glyphs)
                if (g.Cluster <= cluster && (!best || g.Cluster > best->Cluster))
                    best = &g;
            if (best)
                line.Underlines.push_back(
                    {line.X + best->X, line.X + best->X + std::max(1, best->Advance)});
        }
        layout.Width = std::max(layout.Width, w);
        layout.Lines.push_back(std::move(line));
    }
    return layout;
}

} // namespace winapi::detail
