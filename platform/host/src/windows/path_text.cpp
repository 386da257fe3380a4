// File names between the host's text and paths on Windows: the narrow text is in the process's
// code page, the one the command line arrived in and the system's narrow functions read.
#include "common/run_support.h"

#include "winutil/Win32.h"

#include <utility>

namespace host::detail {

std::filesystem::path PathOf(const std::string& AText) {
    const int size = static_cast<int>(AText.size());
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, AText.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, AText.data(), size, wide.data(), static_cast<int>(wide.size()));
    return std::filesystem::path(std::move(wide));
}

std::string TextOf(const std::filesystem::path& APath) {
    const std::wstring& wide = APath.native();
    const int size = static_cast<int>(wide.size());
    std::string text(
        WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                        nullptr, nullptr);
    return text;
}

} // namespace host::detail
