#pragma once
// The system's popups as a test or a host drives them: the open popup menu and how message
// boxes behave. Nothing here exists on the real platform.

#include "winapi/sim.h"

#include <string>

namespace sim {

// ---- Popup menus -------------------------------------------------------------------------
// True while TrackPopupMenu runs its modal loop.
bool MenuOpen();
// Chooses the enabled item of the open menu whose caption is AText. The caption is the item
// text before its tab, compared as written and also with its '&' markers removed ("&New" is
// chosen by "New"). False when no menu is open or no enabled item has that caption.
bool ChooseMenuItem(const std::u16string& AText);
// Closes the open menu without a choice; false when none is open.
bool DismissMenu();

// ---- Message boxes -----------------------------------------------------------------------
// ConfirmAtOnce: MessageBoxW emits its line and returns IDOK without showing anything (the
// headless runner and the tests). Modal: it shows a box window and runs a modal loop until
// the box is confirmed (the window host, where a person answers it).
enum class MessageBoxMode { ConfirmAtOnce, Modal };
void SetMessageBoxMode(MessageBoxMode AMode);
MessageBoxMode GetMessageBoxMode();

} // namespace sim
