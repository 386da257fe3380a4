#pragma once
// The Win32-shaped interface of the simulated desktop. Everything the components may use is
// declared here with the real names, values and argument orders; what only the simulation has
// lives in winapi/sim.h.

#include "winapi/dwmapi.h"
#include "winapi/oleauto.h"
#include "winapi/uxtheme.h"
#include "winapi/wingdi.h"
#include "winapi/winreg.h"
#include "winapi/wintypes.h"
#include "winapi/winuser.h"
