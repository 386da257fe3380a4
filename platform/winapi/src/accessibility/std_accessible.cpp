// What the standard accessible objects share: COM's boilerplate, the checks of every method
// and the answers built from each kind's hooks.
#include "accessibility/std_accessible.h"

namespace winapi::detail {

namespace {

std::size_t& LiveObjects() {
    static std::size_t count = 0;
    return count;
}

void SetI4(VARIANT* AOut, LONG AValue) {
    AOut->vt = VT_I4;
    AOut->lVal = AValue;
}

HRESULT Empty(VARIANT* AOut, HRESULT AResult) {
    AOut->vt = VT_EMPTY;
    return AResult;
}

} // namespace

BSTR MakeBstr(const std::u16string& AText) {
    return SysAllocStringLen(AText.data(), static_cast<UINT>(AText.size()));
}

StdAccessible::StdAccessible(HWND AWindow) : FWindow(AWindow) {
    ++LiveObjects();
}

StdAccessible::~StdAccessible() {
    --LiveObjects();
}

std::size_t StdAccessible::LiveCount() {
    return LiveObjects();
}

// ---- IUnknown -------------------------------------------------------------------------------

HRESULT StdAccessible::QueryInterface(REFIID riid, void** ppvObject) {
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
        *ppvObject = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

ULONG StdAccessible::AddRef() {
    return ++FReferences;
}

ULONG StdAccessible::Release() {
    const ULONG left = --FReferences;
    if (left == 0)
        delete this;
    return left;
}

// ---- IDispatch: no type information ---------------------------------------------------------

HRESULT StdAccessible::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo)
        return E_INVALIDARG;
    *pctinfo = 0;
    return S_OK;
}

HRESULT StdAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT StdAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT StdAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                              UINT*) {
    return E_NOTIMPL;
}

// ---- Checks ---------------------------------------------------------------------------------

const Window* StdAccessible::Connected(HRESULT& AError) const {
    const Window* window = WindowManager::Instance().Get(FWindow);
    AError = window ? S_OK : CO_E_OBJNOTCONNECTED;
    return window;
}

const Window* StdAccessible::Checked(const VARIANT& AChild, long& AId, HRESULT& AError) const {
    const Window* window = Connected(AError);
    if (!window)
        return nullptr;
    if (AChild.vt != VT_I4 || AChild.lVal < CHILDID_SELF || AChild.lVal > ChildCount()) {
        AError = E_INVALIDARG;
        return nullptr;
    }
    AId = AChild.lVal;
    return window;
}

HRESULT StdAccessible::TextProperty(const VARIANT& AChild, BSTR* AOut,
                                    AccText (StdAccessible::*AGetter)(const Window&, long)
                                        const) const {
    if (!AOut)
        return E_INVALIDARG;
    *AOut = nullptr;
    HRESULT error;
    long id = 0;
    const Window* window = Checked(AChild, id, error);
    if (!window)
        return error;
    // No getter: a property no standard object here has.
    const AccText text = AGetter ? (this->*AGetter)(*window, id) : AccText::Unsupported();
    if (text.Result == S_OK)
        *AOut = MakeBstr(text.Text);
    return text.Result;
}

// ---- IAccessible ----------------------------------------------------------------------------

HRESULT StdAccessible::get_accParent(IDispatch** ppdispParent) {
    if (!ppdispParent)
        return E_INVALIDARG;
    *ppdispParent = nullptr;
    HRESULT error;
    if (!Connected(error))
        return error;
    // The desktop's own object, the window's parent on the real system, is not modelled.
    if (!HasParent())
        return S_FALSE;
    return CreateStdAccessibleObject(FWindow, ParentObject(), IID_IDispatch,
                                     reinterpret_cast<void**>(ppdispParent));
}

HRESULT StdAccessible::get_accChildCount(long* pcountChildren) {
    if (!pcountChildren)
        return E_INVALIDARG;
    *pcountChildren = 0;
    HRESULT error;
    if (!Connected(error))
        return error;
    *pcountChildren = ChildCount();
    return S_OK;
}

HRESULT StdAccessible::get_accChild(VARIANT varChild, IDispatch** ppdispChild) {
    if (!ppdispChild)
        return E_INVALIDARG;
    *ppdispChild = nullptr;
    HRESULT error;
    long id = 0;
    if (!Checked(varChild, id, error))
        return error;
    // The children are simple elements, reached through their ids, not objects of their own.
    return id == CHILDID_SELF ? E_INVALIDARG : S_FALSE;
}

HRESULT StdAccessible::get_accName(VARIANT varChild, BSTR* pszName) {
    return TextProperty(varChild, pszName, &StdAccessible::Name);
}

HRESULT StdAccessible::get_accValue(VARIANT varChild, BSTR* pszValue) {
    return TextProperty(varChild, pszValue, &StdAccessible::Value);
}

HRESULT StdAccessible::get_accDescription(VARIANT varChild, BSTR* pszDescription) {
    return TextProperty(varChild, pszDescription, nullptr);
}

HRESULT StdAccessible::get_accRole(VARIANT varChild, VARIANT* pvarRole) {
    if (!pvarRole)
        return E_INVALIDARG;
    HRESULT error;
    long id = 0;
    if (!Checked(varChild, id, error))
        return Empty(pvarRole, error);
    SetI4(pvarRole, Role(id));
    return S_OK;
}

HRESULT StdAccessible::get_accState(VARIANT varChild, VARIANT* pvarState) {
    if (!pvarState)
        return E_INVALIDARG;
    HRESULT error;
    long id = 0;
    const Window* window = Checked(varChild, id, error);
    if (!window)
        return Empty(pvarState, error);
    SetI4(pvarState, State(*window, id));
    return S_OK;
}

HRESULT StdAccessible::get_accHelp(VARIANT varChild, BSTR* pszHelp) {
    return TextProperty(varChild, pszHelp, nullptr);
}

HRESULT StdAccessible::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) {
    if (!pidTopic)
        return E_INVALIDARG;
    *pidTopic = 0;
    return TextProperty(varChild, pszHelpFile, nullptr);
}

HRESULT StdAccessible::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) {
    return TextProperty(varChild, pszKeyboardShortcut, nullptr);
}

HRESULT StdAccessible::get_accFocus(VARIANT* pvarChild) {
    if (!pvarChild)
        return E_INVALIDARG;
    HRESULT error;
    const Window* window = Connected(error);
    if (!window)
        return Empty(pvarChild, error);
    if (!(State(*window, CHILDID_SELF) & STATE_SYSTEM_FOCUSED))
        return Empty(pvarChild, S_FALSE);
    SetI4(pvarChild, CHILDID_SELF);
    return S_OK;
}

HRESULT StdAccessible::get_accSelection(VARIANT* pvarChildren) {
    if (!pvarChildren)
        return E_INVALIDARG;
    HRESULT error;
    if (!Connected(error))
        return Empty(pvarChildren, error);
    return Empty(pvarChildren, DISP_E_MEMBERNOTFOUND);
}

HRESULT StdAccessible::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) {
    return TextProperty(varChild, pszDefaultAction, &StdAccessible::DefaultAction);
}

HRESULT StdAccessible::accSelect(long, VARIANT varChild) {
    HRESULT error;
    long id = 0;
    if (!Checked(varChild, id, error))
        return error;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT StdAccessible::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                   VARIANT varChild) {
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight)
        return E_INVALIDARG;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    HRESULT error;
    long id = 0;
    const Window* window = Checked(varChild, id, error);
    if (!window)
        return error;
    const RECT r = Location(*window, id);
    if (r.right > r.left && r.bottom > r.top) {
        *pxLeft = r.left;
        *pyTop = r.top;
        *pcxWidth = r.right - r.left;
        *pcyHeight = r.bottom - r.top;
    }
    return S_OK;
}

HRESULT StdAccessible::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) {
    if (!pvarEndUpAt)
        return E_INVALIDARG;
    HRESULT error;
    long start = 0;
    const Window* window = Checked(varStart, start, error);
    if (!window)
        return Empty(pvarEndUpAt, error);
    if (navDir <= NAVDIR_MIN || navDir >= NAVDIR_MAX)
        return Empty(pvarEndUpAt, E_INVALIDARG);
    const bool intoChildren = navDir == NAVDIR_FIRSTCHILD || navDir == NAVDIR_LASTCHILD;
    if (intoChildren && start != CHILDID_SELF)
        return Empty(pvarEndUpAt, E_INVALIDARG);
    // From the object itself the spatial and logical directions lead to its siblings in the
    // window's object, which is not modelled: nothing is there.
    const long found =
        intoChildren || start != CHILDID_SELF ? Neighbour(*window, navDir, start) : 0;
    if (found == 0)
        return Empty(pvarEndUpAt, S_FALSE);
    SetI4(pvarEndUpAt, found);
    return S_OK;
}

HRESULT StdAccessible::accHitTest(long xLeft, long yTop, VARIANT* pvarChild) {
    if (!pvarChild)
        return E_INVALIDARG;
    HRESULT error;
    const Window* window = Connected(error);
    if (!window)
        return Empty(pvarChild, error);
    const RECT own = Location(*window, CHILDID_SELF);
    const POINT p{static_cast<LONG>(xLeft), static_cast<LONG>(yTop)};
    if ((State(*window, CHILDID_SELF) & STATE_SYSTEM_INVISIBLE) || !PtInRect(&own, p))
        return Empty(pvarChild, S_FALSE);
    SetI4(pvarChild, ChildAt(*window, p));
    return S_OK;
}

HRESULT StdAccessible::accDoDefaultAction(VARIANT varChild) {
    HRESULT error;
    long id = 0;
    const Window* window = Checked(varChild, id, error);
    if (!window)
        return error;
    return DoDefaultAction(*window, id);
}

HRESULT StdAccessible::put_accName(VARIANT varChild, BSTR) {
    HRESULT error;
    long id = 0;
    if (!Checked(varChild, id, error))
        return error;
    return E_NOTIMPL; // no longer supported by the system, as documented
}

HRESULT StdAccessible::put_accValue(VARIANT varChild, BSTR) {
    HRESULT error;
    long id = 0;
    if (!Checked(varChild, id, error))
        return error;
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace winapi::detail
