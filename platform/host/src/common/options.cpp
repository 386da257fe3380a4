// The command line every program shares.
#include "host/host.h"

#include <string_view>

namespace host {

namespace {

constexpr const char* Usage =
    "usage: [--headless] [--rtl] [--script FILE] [--out DIR] [--composition on|off] "
    "[--themes on|off] "
    "[--windows-version 6.0|6.1|10.0|10.0.BUILD] [--app-mode light|dark] "
    "[--screen WIDTHxHEIGHT] [--dpi 96..480] [--second-monitor WIDTHxHEIGHT@DPI]";

constexpr int MinDpi = 96, MaxDpi = 480;

bool OnOff(std::string_view AValue, bool& AResult) {
    if (AValue == "on")
        AResult = true;
    else if (AValue == "off")
        AResult = false;
    else
        return false;
    return true;
}

// A whole decimal number in [AMin, AMax].
bool Number(std::string_view AText, int AMin, int AMax, int& AResult) {
    if (AText.empty() || AText.size() > 6)
        return false;
    int value = 0;
    for (char c : AText) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < AMin || value > AMax)
        return false;
    AResult = value;
    return true;
}

// "WIDTHxHEIGHT", e.g. 1920x1080.
bool Size(std::string_view AText, int& AWidth, int& AHeight) {
    const std::size_t x = AText.find('x');
    return x != std::string_view::npos && Number(AText.substr(0, x), 320, 16384, AWidth) &&
           Number(AText.substr(x + 1), 200, 16384, AHeight);
}

// "WIDTHxHEIGHT@DPI", e.g. 1920x1080@144.
bool Monitor(std::string_view AText, Options::Monitor& AResult) {
    const std::size_t at = AText.find('@');
    int w = 0, h = 0, dpi = 0;
    if (at == std::string_view::npos || !Size(AText.substr(0, at), w, h) ||
        !Number(AText.substr(at + 1), MinDpi, MaxDpi, dpi))
        return false;
    AResult = {w, h, static_cast<UINT>(dpi)};
    return true;
}

// "6.0", "6.1", "10.0" or "10.0.BUILD" (Windows 10 from build 10240; 22000 on is Windows 11).
bool Release(std::string_view AText, Options& AOptions) {
    if (AText == "6.0" || AText == "6.1") {
        AOptions.VersionMajor = 6;
        AOptions.VersionMinor = AText == "6.1" ? 1 : 0;
        AOptions.Build = 0;
        return true;
    }
    constexpr std::string_view ten = "10.0";
    if (AText.substr(0, ten.size()) != ten)
        return false;
    int build = 0;
    if (AText.size() > ten.size() &&
        (AText[ten.size()] != '.' || !Number(AText.substr(ten.size() + 1), 10240, 99999, build)))
        return false;
    AOptions.VersionMajor = 10;
    AOptions.VersionMinor = 0;
    AOptions.Build = static_cast<DWORD>(build);
    return true;
}

} // namespace

bool ParseOptions(int AArgc, const char* const* AArgv, Options& AOptions, std::string& AError) {
    Options options;
    for (int i = 1; i < AArgc; ++i) {
        const std::string_view option = AArgv[i] ? AArgv[i] : "";
        if (option == "--headless") {
            options.Headless = true;
            continue;
        }
        if (option == "--rtl") {
            options.RightToLeft = true;
            continue;
        }
        const bool desktopOnly = option == "--composition" || option == "--themes" ||
                                 option == "--windows-version" || option == "--app-mode" ||
                                 option == "--screen" || option == "--dpi" ||
                                 option == "--second-monitor";
        const bool takesValue = option == "--script" || option == "--out" || desktopOnly;
        if (!takesValue) {
            AError = "unknown option '" + std::string(option) + "'\n" + Usage;
            return false;
        }
        if (i + 1 >= AArgc || !AArgv[i + 1]) {
            AError = "option " + std::string(option) + " needs a value\n" + Usage;
            return false;
        }
        const std::string_view value = AArgv[++i];
        if (desktopOnly && options.DesktopOnlyOption.empty())
            options.DesktopOnlyOption = option;
        bool ok = true;
        if (option == "--script") {
            options.Script = value;
            ok = !value.empty();
        } else if (option == "--out") {
            options.OutDir = value;
            ok = !value.empty();
        } else if (option == "--composition") {
            ok = OnOff(value, options.Composition);
        } else if (option == "--themes") {
            ok = OnOff(value, options.Themes);
        } else if (option == "--screen") {
            ok = Size(value, options.ScreenWidth, options.ScreenHeight);
        } else if (option == "--dpi") {
            int dpi = 0;
            ok = Number(value, MinDpi, MaxDpi, dpi);
            options.Dpi = static_cast<UINT>(dpi);
        } else if (option == "--second-monitor") {
            ok = Monitor(value, options.SecondMonitor);
        } else if (option == "--app-mode") {
            ok = value == "light" || value == "dark";
            options.AppsUseLightTheme = value != "dark";
        } else {
            ok = Release(value, options);
        }
        if (!ok) {
            AError =
                "bad value '" + std::string(value) + "' for " + std::string(option) + "\n" + Usage;
            return false;
        }
    }
    // Windows 10 and 11 always compose and always draw visual styles (their high-contrast
    // look is not modelled); the app mode exists only there.
    if (options.VersionMajor >= 10 && (!options.Composition || !options.Themes)) {
        AError = std::string("Windows 10 and 11 always have composition and visual styles on: "
                             "--composition off and --themes off need --windows-version 6.0 "
                             "or 6.1\n") +
                 Usage;
        return false;
    }
    if (options.VersionMajor < 10 && !options.AppsUseLightTheme) {
        AError = std::string("--app-mode dark needs --windows-version 10.0 or later\n") + Usage;
        return false;
    }
    AOptions = options;
    return true;
}

} // namespace host
