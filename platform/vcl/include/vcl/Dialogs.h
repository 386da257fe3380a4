#pragma once
// The simplest dialog: a message with an OK button.

#include "vcl/System.h"

// Shows AMsg in a message box captioned with the application's title and returns when it
// has been confirmed.
void ShowMessage(const String& AMsg);
