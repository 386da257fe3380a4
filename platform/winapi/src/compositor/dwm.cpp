// Desktop composition: the composition flag and the per-window non-client rendering
// attributes the compositor and the frame read.
#include "windows/window_manager.h"

#include <cstring>

using winapi::detail::WindowManager;

HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled) {
    if (!pfEnabled)
        return E_INVALIDARG;
    *pfEnabled = sim::GetSettings().Composition ? TRUE : FALSE;
    return S_OK;
}

HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD dwAttribute, LPCVOID pvAttribute,
                              DWORD cbAttribute) {
    auto* w = WindowManager::Instance().Get(hwnd);
    if (!w)
        return E_HANDLE;
    if (!pvAttribute)
        return E_INVALIDARG;
    switch (dwAttribute) {
    case DWMWA_NCRENDERING_POLICY: {
        if (cbAttribute != sizeof(int))
            return E_INVALIDARG;
        int policy;
        std::memcpy(&policy, pvAttribute, sizeof policy);
        if (policy < DWMNCRP_USEWINDOWSTYLE || policy > DWMNCRP_ENABLED)
            return E_INVALIDARG;
        w->NcRenderingPolicy = policy;
        return S_OK;
    }
    case DWMWA_ALLOW_NCPAINT: {
        if (cbAttribute != sizeof(BOOL))
            return E_INVALIDARG;
        BOOL allow;
        std::memcpy(&allow, pvAttribute, sizeof allow);
        w->AllowNcPaint = allow != FALSE;
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

// Besides DWMWA_NCRENDERING_ENABLED (what the real system reports), the two stored
// attributes read back as they were set, so tests and the compositor can see them.
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD dwAttribute, PVOID pvAttribute, DWORD cbAttribute) {
    auto* w = WindowManager::Instance().Get(hwnd);
    if (!w)
        return E_HANDLE;
    if (!pvAttribute)
        return E_INVALIDARG;
    int value = 0;
    switch (dwAttribute) {
    case DWMWA_NCRENDERING_ENABLED:
        value = winapi::detail::GlassFrame(*w) ? TRUE : FALSE;
        break;
    case DWMWA_NCRENDERING_POLICY:
        value = w->NcRenderingPolicy;
        break;
    case DWMWA_ALLOW_NCPAINT:
        value = w->AllowNcPaint ? TRUE : FALSE;
        break;
    default:
        return E_INVALIDARG;
    }
    if (cbAttribute != sizeof value)
        return E_INVALIDARG;
    std::memcpy(pvAttribute, &value, sizeof value);
    return S_OK;
}
