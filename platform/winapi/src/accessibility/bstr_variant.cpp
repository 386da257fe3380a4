// BSTR and VARIANT. A BSTR is laid out as the real one: a 32-bit length in bytes, the
// characters, a terminating 0; the pointer handed out is to the first character, so the length
// is read back from before it and a string may hold 0 characters of its own.
#include "winapi/oleauto.h"
#include "winapi/sim.h"

#include <cstdlib>
#include <cstring>

namespace {

std::size_t& LiveCount() {
    static std::size_t count = 0;
    return count;
}

constexpr std::size_t Prefix = sizeof(DWORD);

DWORD* Header(BSTR AString) {
    return reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(AString) - Prefix);
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
    const std::size_t bytes = std::size_t(ui) * sizeof(OLECHAR);
    if (bytes > 0xFFFFFFFFu - Prefix - sizeof(OLECHAR))
        return nullptr;
    auto* block = static_cast<BYTE*>(std::malloc(Prefix + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const DWORD length = static_cast<DWORD>(bytes);
    std::memcpy(block, &length, Prefix);
    auto* text = reinterpret_cast<BSTR>(block + Prefix);
    if (strIn)
        std::memcpy(text, strIn, bytes);
    else
        std::memset(text, 0, bytes);
    text[ui] = 0;
    ++LiveCount();
    return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
    if (!psz)
        return nullptr;
    UINT length = 0;
    while (psz[length])
        ++length;
    return SysAllocStringLen(psz, length);
}

void SysFreeString(BSTR bstrString) {
    if (!bstrString)
        return;
    --LiveCount();
    std::free(Header(bstrString));
}

UINT SysStringLen(BSTR pbstr) {
    if (!pbstr)
        return 0;
    DWORD bytes;
    std::memcpy(&bytes, Header(pbstr), Prefix);
    return bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG* pvarg) {
    if (!pvarg)
        return;
    pvarg->vt = VT_EMPTY;
    pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (!pvarg)
        return E_INVALIDARG;
    switch (pvarg->vt) {
    case VT_BSTR:
        SysFreeString(pvarg->bstrVal);
        break;
    case VT_DISPATCH:
        if (pvarg->pdispVal)
            pvarg->pdispVal->Release();
        break;
    case VT_UNKNOWN:
        if (pvarg->punkVal)
            pvarg->punkVal->Release();
        break;
    default:
        break; // values, and anything held by reference, own nothing
    }
    VariantInit(pvarg);
    return S_OK;
}

std::size_t sim::LiveBstrs() {
    return LiveCount();
}
