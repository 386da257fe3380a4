#pragma once
// oleacc: Active Accessibility. A window offers its objects to clients (screen readers) by
// answering WM_GETOBJECT with LresultFromObject; the system's standard objects for the parts
// of a window it draws itself come from CreateStdAccessibleObject. The object ids, states and
// events shared with user32 are in winapi/winuser.h.
//
// A client in this process gets an object with AccessibleObjectFromWindow: WM_GETOBJECT is
// sent to the window (wParam 0, lParam the object id as a DWORD); a positive answer is the
// reference LresultFromObject made, taken with ObjectFromLresult; otherwise the system's
// standard object for that id. The standard objects hold the window's handle only, read
// everything from the window when asked, and answer CO_E_OBJNOTCONNECTED once it is gone.

#include "winapi/oleauto.h"
#include "winapi/windows.h"

// {618736E0-3C3D-11CF-810C-00AA00389B71}
inline constexpr IID IID_IAccessible{
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// Roles (get_accRole, a VT_I4).
inline constexpr LONG ROLE_SYSTEM_TITLEBAR = 0x01;
inline constexpr LONG ROLE_SYSTEM_WINDOW = 0x09;
inline constexpr LONG ROLE_SYSTEM_CLIENT = 0x0A;
inline constexpr LONG ROLE_SYSTEM_SEPARATOR = 0x15;
inline constexpr LONG ROLE_SYSTEM_TOOLBAR = 0x16;
inline constexpr LONG ROLE_SYSTEM_PUSHBUTTON = 0x2B;
inline constexpr LONG ROLE_SYSTEM_BUTTONDROPDOWN = 0x38;
inline constexpr LONG ROLE_SYSTEM_BUTTONMENU = 0x39;
inline constexpr LONG ROLE_SYSTEM_SPLITBUTTON = 0x3E;

// accNavigate's directions: spatial (up, down, left, right), logical (next, previous) and into
// a container (first and last child, from CHILDID_SELF only).
inline constexpr LONG NAVDIR_MIN = 0;
inline constexpr LONG NAVDIR_UP = 1;
inline constexpr LONG NAVDIR_DOWN = 2;
inline constexpr LONG NAVDIR_LEFT = 3;
inline constexpr LONG NAVDIR_RIGHT = 4;
inline constexpr LONG NAVDIR_NEXT = 5;
inline constexpr LONG NAVDIR_PREVIOUS = 6;
inline constexpr LONG NAVDIR_FIRSTCHILD = 7;
inline constexpr LONG NAVDIR_LASTCHILD = 8;
inline constexpr LONG NAVDIR_MAX = 9;

// accSelect's flags.
inline constexpr LONG SELFLAG_NONE = 0;
inline constexpr LONG SELFLAG_TAKEFOCUS = 1;
inline constexpr LONG SELFLAG_TAKESELECTION = 2;
inline constexpr LONG SELFLAG_EXTENDSELECTION = 4;
inline constexpr LONG SELFLAG_ADDSELECTION = 8;
inline constexpr LONG SELFLAG_REMOVESELECTION = 16;

// An accessible object or, through a child id in a VT_I4 VARIANT, one of its simple elements.
// Strings come back as BSTRs the caller frees; an unsupported property answers
// DISP_E_MEMBERNOTFOUND, a property without a value S_FALSE.
struct IAccessible : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild,
                                                         BSTR* pszDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild,
                                                       long* pidTopic) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild,
                                                              BSTR* pszKeyboardShortcut) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild,
                                                           BSTR* pszDefaultAction) = 0;
    virtual HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth,
                                                  long* pcyHeight, VARIANT varChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart,
                                                  VARIANT* pvarEndUpAt) = 0;
    virtual HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_accName(VARIANT varChild, BSTR szName) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_accValue(VARIANT varChild, BSTR szValue) = 0;
};
using LPACCESSIBLE = IAccessible*;

// A server's answer to WM_GETOBJECT: a positive reference to punk's riid interface (which it
// holds, with a reference of its own, until a client takes it), or an error code.
LRESULT LresultFromObject(REFIID riid, WPARAM wParam, LPUNKNOWN punk);
// Takes the reference LresultFromObject made, once: the riid interface of its object, and the
// reference dropped. E_INVALIDARG for a value that is not such a reference or was taken.
HRESULT ObjectFromLresult(LRESULT lResult, REFIID riid, WPARAM wParam, void** ppvObject);
// The window's own object for dwId if it answers WM_GETOBJECT, else the standard one.
HRESULT AccessibleObjectFromWindow(HWND hwnd, DWORD dwId, REFIID riid, void** ppvObject);
// The system's object for a part of a window: OBJID_WINDOW, OBJID_TITLEBAR or OBJID_CLIENT
// here; E_INVALIDARG for any other id and for a handle that is not a window.
HRESULT CreateStdAccessibleObject(HWND hwnd, LONG idObject, REFIID riid, void** ppvObject);
