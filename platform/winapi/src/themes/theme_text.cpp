// uxtheme: theme handles for the built-in visual style and its composited, glowing text.

#include "gdi/gdi_objects.h"
#include "text/text_render.h"
#include "themes/theme_data.h"
#include "winapi/sim.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

using namespace winapi::detail;

namespace {

// The records a caller may pass: the 32-bit one, 64 bytes, whose fields up to iGlowSize lie
// where the native record has them, and the native one.
constexpr DWORD kDttOptsSize32 = 64;
static_assert(offsetof(DTTOPTS, iGlowSize) + sizeof(int) <= kDttOptsSize32);
// A wider halo is no longer a glow, and an absurd size would only ask for memory.
constexpr int kMaxGlow = 100;

struct ThemeTable {
    std::map<std::uintptr_t, ThemeData> Themes;
    // Apart from the GDI handles' range, and never reused, so a closed handle stays unknown.
    std::uintptr_t Next = 0x7E000000;

    static ThemeTable& Instance() {
        static ThemeTable table;
        return table;
    }
};

std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

std::u16string Trim(std::u16string_view s) {
    while (!s.empty() && s.front() == u' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == u' ')
        s.remove_suffix(1);
    return std::u16string(s);
}

// The colour a part draws its text in when the caller gives none.
COLORREF PartTextColor(const DeviceContext& ADC, int APartId, int AStateId) {
    const bool caption = APartId == WP_CAPTION || APartId == WP_SMALLCAPTION ||
                         APartId == WP_MAXCAPTION || APartId == WP_MINCAPTION;
    if (!caption)
        return ADC.TextColor;
    return GetSysColor(AStateId == CS_INACTIVE ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT);
}

} // namespace

namespace winapi::detail {

const ThemeData* LookupTheme(HTHEME ATheme) {
    auto& themes = ThemeTable::Instance().Themes;
    auto it = themes.find(reinterpret_cast<std::uintptr_t>(ATheme));
    return it == themes.end() ? nullptr : &it->second;
}

} // namespace winapi::detail

HTHEME OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
    // A window's theme is drawn at the window's DPI, any other at the system's.
    const UINT windowDpi = hwnd ? GetDpiForWindow(hwnd) : 0;
    return OpenThemeDataForDpi(hwnd, pszClassList, windowDpi != 0 ? windowDpi : GetDpiForSystem());
}

HTHEME OpenThemeDataForDpi(HWND /*hwnd*/, LPCWSTR pszClassList, UINT dpi) {
    const sim::Settings& settings = sim::GetSettings();
    if (!pszClassList || dpi == 0 || !(settings.Themes || settings.Composition))
        return nullptr;
    // A list of class names separated by semicolons; the first one the style knows wins.
    std::u16string_view list(pszClassList);
    while (true) {
        const std::size_t end = list.find(u';');
        const std::u16string name = Lower(Trim(list.substr(0, end)));
        if (name == u"window") {
            ThemeTable& table = ThemeTable::Instance();
            const std::uintptr_t handle = table.Next;
            table.Next += 4;
            table.Themes.emplace(handle, ThemeData{name, dpi});
            return reinterpret_cast<HTHEME>(handle);
        }
        if (end == std::u16string_view::npos)
            return nullptr;
        list.remove_prefix(end + 1);
    }
}

HRESULT CloseThemeData(HTHEME hTheme) {
    return ThemeTable::Instance().Themes.erase(reinterpret_cast<std::uintptr_t>(hTheme))
               ? S_OK
               : E_INVALIDARG;
}

BOOL IsThemeActive() {
    return sim::GetSettings().Themes ? TRUE : FALSE;
}

BOOL IsAppThemed() {
    return sim::GetSettings().Themes ? TRUE : FALSE;
}

HRESULT DrawThemeTextEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText,
                        int cchText, DWORD dwTextFlags, LPRECT pRect, const DTTOPTS* pOptions) {
    DeviceContext* dc = LookupDC(hdc);
    if (!LookupTheme(hTheme) || !dc || !pszText || !pRect)
        return E_INVALIDARG;
    // Only the fields both layouts share are read, so a 32-bit record is never overrun.
    DTTOPTS options{};
    if (pOptions) {
        if (pOptions->dwSize != kDttOptsSize32 && pOptions->dwSize != sizeof(DTTOPTS))
            return E_INVALIDARG;
        std::memcpy(&options, pOptions, offsetof(DTTOPTS, iGlowSize) + sizeof(int));
    }

    const std::u16string_view text = cchText < 0
                                         ? std::u16string_view(pszText)
                                         : std::u16string_view(pszText, std::size_t(cchText));
    TextPaint paint;
    paint.Color =
        (options.dwFlags & DTT_TEXTCOLOR) ? options.crText : PartTextColor(*dc, iPartId, iStateId);
    paint.Mode = (options.dwFlags & DTT_COMPOSITED) ? TextBlend::Composited : TextBlend::Gdi;
    paint.GlowSize =
        (options.dwFlags & DTT_GLOWSIZE) ? std::clamp(options.iGlowSize, 0, kMaxGlow) : 0;
    paint.OpaqueBackground = false; // themed text never paints a background
    const bool measure = (options.dwFlags & DTT_CALCRECT) || (dwTextFlags & DT_CALCRECT);
    DrawTextCore(*dc, text, *pRect, dwTextFlags, paint, measure);
    return S_OK;
}
