/*
 * Shows a message box over the thread's active window, titled after the application if there is
 * one.
 */
#include "vcl/Dialogs.h"

#include "vcl/Forms.h"

void ShowMessage(const String& AMsg) {
    String caption = Application != nullptr ? Application->Title() : String();
    MessageBoxW(GetActiveWindow(), winutil::Wide(AMsg.c_str()), winutil::Wide(caption.c_str()),
                MB_OK);
}
