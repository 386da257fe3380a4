// File names between the host's text and paths on the stand-in: both are UTF-8 bytes.
#include "common/run_support.h"

namespace host::detail {

std::filesystem::path PathOf(const std::string& AText) {
    return std::filesystem::path(AText);
}

std::string TextOf(const std::filesystem::path& APath) {
    return APath.string();
}

} // namespace host::detail
