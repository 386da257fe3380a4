#include "text/text_pinned_fonts.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace winapi::detail {

namespace {

// The project's fonts.conf. It names no folder and includes nothing: the fonts are added file
// by file in code, so that other files in the same folder (fonts-dejavu-extra puts its oblique
// and condensed faces there) cannot take part. No generic fallback is appended to a request, so
// a name that is neither a family nor an alias matches nothing and Find can tell.
constexpr char kFontsConf[] = R"xml(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <!-- The default face: the stock fonts, the system's caption, menu and message fonts, and
       every face name that is not one of the families or aliases here. -->
  <alias binding="same">
    <family>sans-serif</family>
    <prefer><family>DejaVu Sans</family></prefer>
  </alias>

  <!-- The user-interface faces of Windows programs: form resources, the component library's
       default font, dialog templates. -->
  <alias binding="same"><family>Segoe UI</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>Tahoma</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>MS Sans Serif</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>Microsoft Sans Serif</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>MS Shell Dlg</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>MS Shell Dlg 2</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>Arial</family><accept><family>DejaVu Sans</family></accept></alias>
  <alias binding="same"><family>Verdana</family><accept><family>DejaVu Sans</family></accept></alias>

  <!-- Fixed-pitch and serif faces keep their kind: columns of a fixed-pitch face stay aligned. -->
  <alias binding="same"><family>Courier New</family><accept><family>DejaVu Sans Mono</family></accept></alias>
  <alias binding="same"><family>Consolas</family><accept><family>DejaVu Sans Mono</family></accept></alias>
  <alias binding="same"><family>Lucida Console</family><accept><family>DejaVu Sans Mono</family></accept></alias>
  <alias binding="same"><family>Times New Roman</family><accept><family>DejaVu Serif</family></accept></alias>
</fontconfig>
)xml";

struct PatternDeleter {
    void operator()(FcPattern* APattern) const { FcPatternDestroy(APattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* Fc(const std::string& AText) {
    return reinterpret_cast<const FcChar8*>(AText.c_str());
}

// Family names compare as fontconfig compares them: blanks and ASCII case do not count.
bool SameFamily(const char* AOne, const std::string& AOther) {
    auto key = [](std::string_view AName) {
        std::string out;
        for (char c : AName)
            if (c != ' ')
                out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        return out;
    };
    return key(AOne) == key(AOther);
}

} // namespace

const std::vector<std::string>& PinnedFonts::FileNames() {
    static const std::vector<std::string> names = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                                   "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                                   "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};
    return names;
}

PinnedFonts::PinnedFonts(const std::string& AFolder) : FConfig(FcConfigCreate()) {
    if (!FConfig)
        throw std::runtime_error("fontconfig could not create a configuration");
    // FcConfigCreate takes FONTCONFIG_SYSROOT from the environment; nothing here may.
    FcConfigSetSysRoot(FConfig.get(), nullptr);
    if (!FcConfigParseAndLoadFromMemory(FConfig.get(), reinterpret_cast<const FcChar8*>(kFontsConf),
                                        FcTrue))
        throw std::runtime_error("the stand-in's font configuration could not be parsed");

    std::string problems;
    for (const std::string& name : FileNames()) {
        const std::filesystem::path path = std::filesystem::path(AFolder) / name;
        std::error_code error;
        const char* problem = nullptr;
        if (!std::filesystem::is_regular_file(path, error))
            problem = "missing";
        else if (!FcConfigAppFontAddFile(FConfig.get(), Fc(path.string())))
            problem = "not a readable font";
        if (problem)
            problems += "\n  " + path.string() + " (" + problem + ")";
    }
    if (!problems.empty())
        throw std::runtime_error(
            "the stand-in draws all text with the DejaVu fonts, and these are not usable:" +
            problems +
            "\nThey come with the Debian package fonts-dejavu-core; scripts/install-deps.sh "
            "installs it.");

    const std::optional<FontMatch> sans = Find("sans-serif", FW_NORMAL, false);
    if (!sans)
        throw std::runtime_error("the stand-in's font configuration has no sans-serif face");
    FDefaultSans = sans->Family;
}

PinnedFonts::~PinnedFonts() = default;

std::optional<FontMatch> PinnedFonts::Find(const std::string& AFamily, LONG AWeight,
                                           bool AItalic) const {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, Fc(AFamily));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT,
                        FcWeightFromOpenType(AWeight > 0 ? AWeight : FW_NORMAL));
    FcPatternAddInteger(pattern.get(), FC_SLANT, AItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Left out, the language would come from the locale.
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("en"));
    FcConfigSubstitute(FConfig.get(), pattern.get(), FcMatchPattern);

    // The names the request stands for: the family and its aliases, nothing generic.
    std::vector<std::string> names;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
        names.emplace_back(reinterpret_cast<const char*>(name));

    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(FConfig.get(), pattern.get(), &result));
    if (!match)
        return std::nullopt;

    FontMatch found;
    for (int i = 0; found.Family.empty() &&
                    FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
         ++i)
        for (const std::string& wanted : names)
            if (SameFamily(reinterpret_cast<const char*>(name), wanted))
                found.Family = reinterpret_cast<const char*>(name);
    if (found.Family.empty())
        return std::nullopt; // fontconfig would only substitute the closest face

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    found.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &found.Index);
    FcBool embolden = FcFalse;
    FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
    found.Embolden = embolden == FcTrue;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
    found.Oblique = AItalic && slant == FC_SLANT_ROMAN;
    return found;
}

} // namespace winapi::detail
