// The command line every program shares.
#include "host/host.h"

#include <string_view>

namespace host {

namespace {

constexpr const char* Usage =
    "usage: [--headless] [--script FILE] [--out DIR] [--composition on|off] [--themes on|off] "
    "[--windows-version 6.0|6.1|10.0]";

bool OnOff(std::string_view AValue, bool& AResult) {
    if (AValue == "on")
        AResult = true;
    else if (AValue == "off")
        AResult = false;
    else
        return false;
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
        const bool takesValue = option == "--script" || option == "--out" ||
                                option == "--composition" || option == "--themes" ||
                                option == "--windows-version";
        if (!takesValue) {
            AError = "unknown option '" + std::string(option) + "'\n" + Usage;
            return false;
        }
        if (i + 1 >= AArgc || !AArgv[i + 1]) {
            AError = "option " + std::string(option) + " needs a value\n" + Usage;
            return false;
        }
        const std::string_view value = AArgv[++i];
        const bool desktopOnly =
            option == "--composition" || option == "--themes" || option == "--windows-version";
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
        } else if (value == "6.0" || value == "6.1" || value == "10.0") {
            options.VersionMajor = value == "10.0" ? 10 : 6;
            options.VersionMinor = value == "6.1" ? 1 : 0;
        } else {
            ok = false;
        }
        if (!ok) {
            AError =
                "bad value '" + std::string(value) + "' for " + std::string(option) + "\n" + Usage;
            return false;
        }
    }
    AOptions = options;
    return true;
}

} // namespace host
