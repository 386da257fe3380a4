#pragma once
// COM's basics and OLE Automation's types, as far as accessible objects need them: GUIDs and
// interface ids, IUnknown and IDispatch, BSTR and VARIANT with their helpers, and the error
// codes their methods answer. On Windows they come from unknwn.h, oaidl.h and oleauto.h, which
// windows.h reaches through ole2.h; windows.h includes this header for the same reason.
//
// Interfaces are abstract structs of pure virtual methods in the documented order, so an
// object written against them is laid out as COM lays out its vtable. There is one calling
// convention here: STDMETHODCALLTYPE is empty, and code that names it builds on both sides.

#include "winapi/wintypes.h"

#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif

// ---- Error codes ----------------------------------------------------------------------------
// (S_OK, S_FALSE, E_NOTIMPL, E_NOINTERFACE, E_POINTER, E_FAIL, E_INVALIDARG: wintypes.h.)
using SCODE = LONG;
// IDispatch and IAccessible: the object has no such member or property.
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
// The object's server is gone: an accessible object outliving its window answers this.
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = static_cast<HRESULT>(0x800401FD);

// ---- GUIDs ----------------------------------------------------------------------------------
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID rguid1, REFGUID rguid2) {
    if (rguid1.Data1 != rguid2.Data1 || rguid1.Data2 != rguid2.Data2 ||
        rguid1.Data3 != rguid2.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (rguid1.Data4[i] != rguid2.Data4[i])
            return false;
    return true;
}
inline bool IsEqualIID(REFIID riid1, REFIID riid2) {
    return IsEqualGUID(riid1, riid2);
}
inline bool operator==(REFGUID guidOne, REFGUID guidOther) {
    return IsEqualGUID(guidOne, guidOther);
}

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---- Strings ----------------------------------------------------------------------------------
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A BSTR points at the first character of a string whose length in bytes is kept in the four
// bytes before it, with a terminating 0 after it: it may hold 0 characters of its own. A null
// BSTR is the empty string. Only the Sys... functions make and free them.
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* psz); // nullptr for nullptr
// ui characters copied from strIn, or left 0 when strIn is nullptr.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
void SysFreeString(BSTR bstrString); // nullptr is fine
UINT SysStringLen(BSTR pbstr);       // in characters; 0 for nullptr

// ---- IUnknown, IDispatch ----------------------------------------------------------------------
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
using LPUNKNOWN = IUnknown*;

struct ITypeInfo; // type information is not offered here: GetTypeInfo answers without one
struct IDispatch;
using DISPID = LONG;
using LCID = DWORD;
using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The variant types this desktop knows; VT_BYREF marks a value held by reference.
enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;            // VT_I4
        SHORT iVal;           // VT_I2
        float fltVal;         // VT_R4
        double dblVal;        // VT_R8
        VARIANT_BOOL boolVal; // VT_BOOL
        SCODE scode;          // VT_ERROR
        BSTR bstrVal;         // VT_BSTR
        IUnknown* punkVal;    // VT_UNKNOWN
        IDispatch* pdispVal;  // VT_DISPATCH
        void* byref;          // VT_BYREF
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANTARG* pvarg); // VT_EMPTY
// Frees what the variant owns (a BSTR, a reference to an IUnknown or IDispatch) unless it holds
// it by reference, and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                    LCID lcid, DISPID* rgDispId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid,
                                             WORD wFlags, DISPPARAMS* pDispParams,
                                             VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                             UINT* puArgErr) = 0;
};
