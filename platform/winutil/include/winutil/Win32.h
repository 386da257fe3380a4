#pragma once
// The Windows declarations: the real headers on Windows, the stand-in's elsewhere. The one
// place where the helpers choose between the two.

#if defined(_WIN32)
#include <uxtheme.h>
#include <windows.h>
#else
#include "winapi/windows.h"
#endif
