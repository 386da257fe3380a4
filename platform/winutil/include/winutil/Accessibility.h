#pragma once
// What an accessible object of ours needs beyond the declarations, the same on both sides.

#include "winutil/Win32.h"

namespace winutil {

// IID_IAccessible, {618736E0-3C3D-11CF-810C-00AA00389B71}, as Microsoft documents it. MinGW's
// import library gives that name to oleacc.dll's export through a code thunk, so that the
// name's bytes there are not the GUID: the components compare and ask with this one.
inline constexpr GUID IidAccessible{
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The VARIANT that names child AChild of an accessible object (CHILDID_SELF: the object
// itself), as every IAccessible call takes it.
inline VARIANT ChildVariant(LONG AChild) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = AChild;
    return v;
}

// LresultFromObject hands the object to a client in another process through COM, which the
// calling thread must have entered. A program that has not (nothing else of ours needs COM
// for long) enters a single-threaded apartment on this thread the first time, and stays in it;
// one that has entered one keeps it. False when the thread can have none.
inline bool EnsureComApartment() {
#if defined(_WIN32)
    thread_local const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(entered) || entered == RPC_E_CHANGED_MODE;
#else
    return true; // the stand-in's references stay in the process
#endif
}

} // namespace winutil
