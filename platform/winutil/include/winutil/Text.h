#pragma once
// UTF-8 <-> UTF-16, for the places where the platform's 16-bit text meets bytes: event lines,
// file names, exception messages and form resources.

#include <string>
#include <string_view>

namespace winutil {

// A lone surrogate, which has no UTF-8 form, becomes U+FFFD.
std::string ToUtf8(std::u16string_view AText);
// Malformed, overlong or out-of-range sequences become one U+FFFD each.
std::u16string ToUtf16(std::string_view AText);

} // namespace winutil
