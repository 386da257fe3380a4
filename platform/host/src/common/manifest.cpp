// What a program's application manifest declares about DPI, read as the system's loader reads
// it: the element's text, its values separated by commas, the first known one wins.
#include "host/host.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace host {

namespace {

std::string Lower(std::string_view AText) {
    std::string s(AText);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string_view Trim(std::string_view AText) {
    while (!AText.empty() && std::isspace(static_cast<unsigned char>(AText.front())))
        AText.remove_prefix(1);
    while (!AText.empty() && std::isspace(static_cast<unsigned char>(AText.back())))
        AText.remove_suffix(1);
    return AText;
}

// The text of the first element named AName (any namespace prefix), false when there is none.
bool ElementText(std::string_view AXml, std::string_view AName, std::string_view& AText) {
    std::size_t from = 0;
    while ((from = AXml.find('<', from)) != std::string_view::npos) {
        std::size_t nameStart = from + 1;
        std::size_t nameEnd = AXml.find_first_of(" \t\r\n/>", nameStart);
        if (nameEnd == std::string_view::npos)
            return false;
        std::string_view name = AXml.substr(nameStart, nameEnd - nameStart);
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        const std::size_t close = AXml.find('>', nameEnd);
        if (close == std::string_view::npos)
            return false;
        if (name == AName && AXml[close - 1] != '/') {
            const std::size_t end = AXml.find("</", close + 1);
            if (end == std::string_view::npos)
                return false;
            AText = Trim(AXml.substr(close + 1, end - close - 1));
            return true;
        }
        from = close + 1;
    }
    return false;
}

} // namespace

bool ReadManifestDpiAwareness(std::string_view AManifest, ManifestDpiAwareness& AAwareness) {
    std::string_view text;
    // Windows 10 1607 and later read dpiAwareness first and ignore dpiAware when it is there.
    if (ElementText(AManifest, "dpiAwareness", text)) {
        while (!text.empty()) {
            const std::size_t comma = text.find(',');
            const std::string value = Lower(Trim(text.substr(0, comma)));
            if (value == "permonitorv2") {
                AAwareness = ManifestDpiAwareness::PerMonitorV2;
                return true;
            }
            if (value == "permonitor") {
                AAwareness = ManifestDpiAwareness::PerMonitor;
                return true;
            }
            if (value == "system") {
                AAwareness = ManifestDpiAwareness::System;
                return true;
            }
            if (value == "unaware") {
                AAwareness = ManifestDpiAwareness::Unaware;
                return true;
            }
            if (comma == std::string_view::npos)
                break;
            text.remove_prefix(comma + 1);
        }
    }
    if (ElementText(AManifest, "dpiAware", text)) {
        const std::string value = Lower(text);
        if (value == "true/pm" || value == "per monitor") {
            AAwareness = ManifestDpiAwareness::PerMonitor;
            return true;
        }
        if (value == "true") {
            AAwareness = ManifestDpiAwareness::System;
            return true;
        }
    }
    return false;
}

} // namespace host
