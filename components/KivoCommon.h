#pragma once
// The enumerations the toolbar and the menu button share. Their event types live next to each
// component. Form resources store these by identifier, so the names below are part of the
// stored format: renaming one breaks every form that uses it.

#include "vcl/TypInfo.h"

#include <cstdint>

enum TKivoButtonState : std::uint8_t { kbsNormal, kbsDown };

enum TKivoDefaultDrawingKind : std::uint8_t { kddkDefault, kddkNone, kddkNonComposite };

enum TKivoShowCaptionPos : std::uint8_t {
    kscpNone,
    kscpHidden,
    kscpBeforeButtons,
    kscpAfterButtons
};

enum TKivoAutoOffsetBtns : std::uint8_t { kaoAllExceptFirst, kaoAll, kaoNone };

namespace kivo::detail {
// Registered from the header rather than from a .cpp of the static library: an object file
// that nothing references is dropped by the linker together with its initialiser, and then
// the form reader would not know the identifiers. An inline variable runs once per program.
inline const bool KivoCommonEnumsRegistered = [] {
    RegisterEnum<TKivoButtonState>({"kbsNormal", "kbsDown"});
    RegisterEnum<TKivoDefaultDrawingKind>({"kddkDefault", "kddkNone", "kddkNonComposite"});
    RegisterEnum<TKivoShowCaptionPos>(
        {"kscpNone", "kscpHidden", "kscpBeforeButtons", "kscpAfterButtons"});
    RegisterEnum<TKivoAutoOffsetBtns>({"kaoAllExceptFirst", "kaoAll", "kaoNone"});
    return true;
}();
} // namespace kivo::detail
