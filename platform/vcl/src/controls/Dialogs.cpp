#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

void ShowMessage(const String& AMsg) {
    String caption = Application != nullptr ? Application->Title() : String();
    MessageBoxW(GetActiveWindow(), AMsg.c_str(), caption.c_str(), MB_OK);
}
