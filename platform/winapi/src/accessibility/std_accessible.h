#pragma once
// The system's standard accessible objects (CreateStdAccessibleObject): the window, its client
// area and its title bar. Each kind is a small class over StdAccessible, which holds what they
// share:
//   - the reference count, IUnknown (IUnknown, IDispatch, IAccessible) and IDispatch, which
//     offers no type information: a client calls the IAccessible methods directly;
//   - the checks every IAccessible method makes, in this order: the out pointers given, the
//     window still there (else CO_E_OBJNOTCONNECTED: an object holds the handle only and may
//     outlive its window), the child id a VT_I4 naming the object (CHILDID_SELF) or one of
//     its children (1 to ChildCount()), else E_INVALIDARG;
//   - the answers built from the hooks below, which a kind overrides. Every hook is called
//     with the window alive and the child id checked, and reads the window as it is now.
// The members no standard object here has (help, keyboard shortcut, description, selection,
// accSelect, setting name or value) answer DISP_E_MEMBERNOTFOUND (put_accName E_NOTIMPL).

#include "winapi/oleacc.h"
#include "windows/window_manager.h"

#include <string>

namespace winapi::detail {

// A text property of a part: its text (S_OK), no text (S_FALSE), or no such property
// (DISP_E_MEMBERNOTFOUND).
struct AccText {
    HRESULT Result = DISP_E_MEMBERNOTFOUND;
    std::u16string Text;

    static AccText Of(std::u16string AText) { return {S_OK, std::move(AText)}; }
    static AccText None() { return {S_FALSE, {}}; }
    static AccText Unsupported() { return {}; }
};

class StdAccessible : public IAccessible {
public:
    explicit StdAccessible(HWND AWindow);
    virtual ~StdAccessible();
    StdAccessible(const StdAccessible&) = delete;
    StdAccessible& operator=(const StdAccessible&) = delete;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

    // IAccessible
    HRESULT get_accParent(IDispatch** ppdispParent) override;
    HRESULT get_accChildCount(long* pcountChildren) override;
    HRESULT get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT get_accName(VARIANT varChild, BSTR* pszName) override;
    HRESULT get_accValue(VARIANT varChild, BSTR* pszValue) override;
    HRESULT get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    HRESULT get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT get_accState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    HRESULT get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
    HRESULT get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    HRESULT get_accFocus(VARIANT* pvarChild) override;
    HRESULT get_accSelection(VARIANT* pvarChildren) override;
    HRESULT get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    HRESULT accSelect(long flagsSelect, VARIANT varChild) override;
    HRESULT accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                        VARIANT varChild) override;
    HRESULT accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    HRESULT accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    HRESULT accDoDefaultAction(VARIANT varChild) override;
    HRESULT put_accName(VARIANT varChild, BSTR szName) override;
    HRESULT put_accValue(VARIANT varChild, BSTR szValue) override;

    // How many standard objects are alive (sim::LiveAccessibleObjects).
    static std::size_t LiveCount();

protected:
    HWND Handle() const { return FWindow; }

    // The object's children are simple elements, ids 1 to ChildCount().
    virtual long ChildCount() const { return 0; }
    virtual LONG Role(long AChild) const = 0;
    virtual LONG State(const Window& AWindow, long AChild) const = 0;
    virtual AccText Name(const Window& AWindow, long AChild) const = 0;
    virtual AccText Value(const Window&, long) const { return AccText::Unsupported(); }
    // Screen coordinates; empty for a part that has no place on the screen.
    virtual RECT Location(const Window& AWindow, long AChild) const = 0;
    virtual AccText DefaultAction(const Window&, long) const { return AccText::Unsupported(); }
    virtual HRESULT DoDefaultAction(const Window&, long) const { return DISP_E_MEMBERNOTFOUND; }
    // The child at a screen point that lies in the object's own location.
    virtual long ChildAt(const Window&, POINT) const { return CHILDID_SELF; }
    // The child ANavDir leads to from AStart, 0 for none; ANavDir is valid, and the first and
    // last child are asked from CHILDID_SELF only.
    virtual long Neighbour(const Window&, long /*ANavDir*/, long /*AStart*/) const { return 0; }
    // The standard object of the same window that is this one's parent, or none.
    virtual bool HasParent() const { return false; }
    virtual LONG ParentObject() const { return OBJID_WINDOW; }

private:
    // The window, and the child id varChild names; null with the error to answer otherwise.
    const Window* Checked(const VARIANT& AChild, long& AId, HRESULT& AError) const;
    const Window* Connected(HRESULT& AError) const;
    HRESULT TextProperty(const VARIANT& AChild, BSTR* AOut,
                         AccText (StdAccessible::*AGetter)(const Window&, long) const) const;

    HWND FWindow;
    ULONG FReferences = 1;
};

// New standard objects, with one reference for the caller.
StdAccessible* NewWindowObject(HWND AWindow);
StdAccessible* NewClientObject(HWND AWindow);
StdAccessible* NewTitleBarObject(HWND AWindow);

// A BSTR of AText (a null BSTR for no text at all is the caller's choice).
BSTR MakeBstr(const std::u16string& AText);

} // namespace winapi::detail
