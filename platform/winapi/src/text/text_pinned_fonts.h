#pragma once
// The fonts the stand-in draws with, and nothing else. A fontconfig configuration of our own is
// built in code: the six files of Debian's fonts-dejavu-core, and aliases that send the faces
// the Windows programs ask for to them. The machine's configuration (/etc/fonts, its conf.d,
// FONTCONFIG_FILE, user and other system fonts) is never read, so a face resolves to the same
// file, and a screenshot comes out the same, on every machine where the package is installed.

#include "winapi/windows.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winapi::detail {

// Where fonts-dejavu-core installs its fonts.
inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

struct FontMatch {
    std::string Family; // the family of the file, as the file names it
    std::string File;
    int Index = 0;         // face index in the file
    bool Embolden = false; // bold asked for, only a lighter face there
    bool Oblique = false;  // italic asked for, only an upright face there
};

class PinnedFonts {
public:
    // The font files, relative to the folder: Sans, Sans Mono and Serif, each regular and bold.
    static const std::vector<std::string>& FileNames();

    // Throws std::runtime_error naming every file that is missing or not a readable font, and
    // the package that brings them: with a font missing, no picture would be right.
    explicit PinnedFonts(const std::string& AFolder = kDejaVuFolder);
    ~PinnedFonts();
    PinnedFonts(const PinnedFonts&) = delete;
    PinnedFonts& operator=(const PinnedFonts&) = delete;

    // The font for a family named as it is or through one of the aliases; nullopt for any other
    // name (the caller decides what an unknown face becomes).
    std::optional<FontMatch> Find(const std::string& AFamily, LONG AWeight, bool AItalic) const;

    // The family "sans-serif" stands for: the face of an empty or unknown face name.
    const std::string& DefaultSansFamily() const { return FDefaultSans; }

private:
    struct ConfigDeleter {
        void operator()(FcConfig* AConfig) const { FcConfigDestroy(AConfig); }
    };
    std::unique_ptr<FcConfig, ConfigDeleter> FConfig;
    std::string FDefaultSans;
};

} // namespace winapi::detail
