// How a client reaches a window's accessible objects: the references a server hands back from
// WM_GETOBJECT (LresultFromObject) and a client takes (ObjectFromLresult), the standard
// objects (CreateStdAccessibleObject), AccessibleObjectFromWindow between them, and the
// events servers raise (NotifyWinEvent).
//
// Client and server share this process, so a reference is a cookie for an interface pointer
// the table holds, with a reference of its own, until a client takes it. Each cookie is taken
// once; a cookie never taken keeps its object alive, as a server's answer nobody reads.
#include "accessibility/std_accessible.h"
#include "winapi/desktop.h"
#include "winapi/sim.h"

#include <map>

using namespace winapi::detail;

namespace {

class References {
public:
    static References& Instance() {
        static References references;
        return references;
    }

    // A new cookie for AObject, which the table now holds.
    LRESULT Add(IUnknown* AObject) {
        // Positive and within 32 bits, as the real system's are; never one still in use.
        do
            FNext = FNext % 0x7FFFFFFF + 1;
        while (FHeld.count(FNext));
        FHeld[FNext] = AObject;
        return FNext;
    }

    // The object a cookie holds, with the table's reference, and the cookie gone; nullptr for
    // a cookie the table does not hold.
    IUnknown* Take(LRESULT ACookie) {
        auto it = FHeld.find(ACookie);
        if (it == FHeld.end())
            return nullptr;
        IUnknown* object = it->second;
        FHeld.erase(it);
        return object;
    }

private:
    std::map<LRESULT, IUnknown*> FHeld;
    LRESULT FNext = 0;
};

} // namespace

LRESULT LresultFromObject(REFIID riid, WPARAM, LPUNKNOWN punk) {
    if (!punk)
        return E_INVALIDARG;
    void* held = nullptr;
    const HRESULT result = punk->QueryInterface(riid, &held);
    if (FAILED(result))
        return result;
    if (!held)
        return E_UNEXPECTED;
    return References::Instance().Add(static_cast<IUnknown*>(held));
}

HRESULT ObjectFromLresult(LRESULT lResult, REFIID riid, WPARAM, void** ppvObject) {
    if (!ppvObject)
        return E_INVALIDARG;
    *ppvObject = nullptr;
    IUnknown* object = References::Instance().Take(lResult);
    if (!object)
        return E_INVALIDARG;
    const HRESULT result = object->QueryInterface(riid, ppvObject);
    object->Release();
    return result;
}

HRESULT CreateStdAccessibleObject(HWND hwnd, LONG idObject, REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return E_INVALIDARG;
    *ppvObject = nullptr;
    if (!WindowManager::Instance().Get(hwnd))
        return E_INVALIDARG;
    StdAccessible* object = nullptr;
    switch (idObject) {
    case OBJID_WINDOW:
        object = NewWindowObject(hwnd);
        break;
    case OBJID_CLIENT:
        object = NewClientObject(hwnd);
        break;
    case OBJID_TITLEBAR:
        object = NewTitleBarObject(hwnd);
        break;
    default:
        return E_INVALIDARG; // the system menu, menu bar, scroll bars and the rest: not modelled
    }
    const HRESULT result = object->QueryInterface(riid, ppvObject);
    object->Release();
    return result;
}

HRESULT AccessibleObjectFromWindow(HWND hwnd, DWORD dwId, REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return E_INVALIDARG;
    *ppvObject = nullptr;
    // The cursor and caret objects, asked for without a window, are not modelled.
    if (!WindowManager::Instance().Get(hwnd))
        return E_INVALIDARG;
    // The id travels as the DWORD it is: on a 64-bit system OBJID_TITLEBAR arrives as
    // 0x00000000FFFFFFFE, not sign-extended, which is why a server compares (DWORD)lParam.
    const LRESULT answer = SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(dwId));
    if (answer > 0)
        return ObjectFromLresult(answer, riid, 0, ppvObject);
    return CreateStdAccessibleObject(hwnd, static_cast<LONG>(dwId), riid, ppvObject);
}

void NotifyWinEvent(DWORD event, HWND hwnd, LONG idObject, LONG idChild) {
    // A copy: the sink may replace itself.
    const sim::WinEventSink sink = WindowManager::Instance().WinEventSink();
    if (sink)
        sink(event, hwnd, idObject, idChild);
}

void sim::SetWinEventSink(WinEventSink ASink) {
    WindowManager::Instance().SetWinEventSink(std::move(ASink));
}

std::size_t sim::LiveAccessibleObjects() {
    return StdAccessible::LiveCount();
}
