// The caption bar for screen readers. A screen reader looks for a window's title bar through
// WM_GETOBJECT with OBJID_TITLEBAR; the system's own object lists only its caption buttons, and
// the components' buttons, painted into the frame, would not exist for it. The engine answers
// with this object instead (Active Accessibility, IAccessible): its children are the
// component's buttons, then the system's own parts, as they stand on the screen left to right.
//
// Children are simple elements, numbered from 1:
//   1 .. k      the component's visible buttons, in the bar's order (a separator included, as a
//               separator: no name, no action, not focusable)
//   k+1 .. n    the parts of the system's standard title-bar object that are not invisible
//               (minimise, maximise or restore, close), answered by that object
// For a button: its name (the caption, else the hint, else what it is), its role (a push button,
// or a button that drops a menu down), its states (unavailable, pressed, hot, focused, has a
// popup), its place on the screen and its default action ("Press", or "Open" for a menu), which
// is posted to the form and runs there as a click would: a screen reader's call never waits on
// a menu's loop.
//
// The object may outlive the component or the window (a client keeps its reference): it then
// answers CO_E_OBJNOTCONNECTED.

#include "KivoCaptionBar.h"

#include "winutil/Accessibility.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

// The child ids of the standard title-bar object's parts (TITLEBARINFO's indices).
constexpr LONG kStdFirstChild = 1, kStdLastChild = 5;

BSTR NewBstr(const String& AText) {
    return SysAllocStringLen(winutil::Wide(AText.c_str()), static_cast<UINT>(AText.size()));
}

// A button the title bar lists: one with a place on the screen. Its child id is its place
// among the listed buttons, from 1.
bool Listed(const TKivoCaptionButton& AButton) {
    return AButton.Visible && !AButton.Bounds.IsEmpty();
}

using winutil::ChildVariant;

} // namespace

class TKivoCaptionAccessible final : public IAccessible {
public:
    TKivoCaptionAccessible(TKivoCaptionBar* ABar, HWND AWindow)
        : FBar(ABar), FAlive(ABar->Alive()), FWindow(AWindow) {
        void* standard = nullptr;
        if (SUCCEEDED(CreateStdAccessibleObject(AWindow, OBJID_TITLEBAR, winutil::IidAccessible,
                                                &standard)))
            FStandard = static_cast<IAccessible*>(standard);
    }
    TKivoCaptionAccessible(const TKivoCaptionAccessible&) = delete;
    TKivoCaptionAccessible& operator=(const TKivoCaptionAccessible&) = delete;

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID AIid, void** AObject) override {
        if (AObject == nullptr)
            return E_POINTER;
        if (IsEqualIID(AIid, IID_IUnknown) || IsEqualIID(AIid, IID_IDispatch) ||
            IsEqualIID(AIid, winutil::IidAccessible)) {
            *AObject = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *AObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --FReferences;
        if (left == 0)
            delete this;
        return left;
    }

    // ---- IDispatch: the object is used through its interface only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* ACount) override {
        if (ACount == nullptr)
            return E_POINTER;
        *ACount = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // ---- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** AParent) override {
        if (AParent == nullptr)
            return E_POINTER;
        *AParent = nullptr;
        if (!Connected())
            return CO_E_OBJNOTCONNECTED;
        void* parent = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(FWindow, static_cast<DWORD>(OBJID_WINDOW),
                                                      IID_IDispatch, &parent);
        *AParent = static_cast<IDispatch*>(parent);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* ACount) override {
        if (ACount == nullptr)
            return E_POINTER;
        if (!Connected())
            return CO_E_OBJNOTCONNECTED;
        *ACount = static_cast<long>(Children().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT AChild, IDispatch** AObject) override {
        if (AObject == nullptr)
            return E_POINTER;
        *AObject = nullptr;
        Child c;
        const HRESULT hr = Find(AChild, c);
        if (hr != S_OK)
            return hr;
        // The children are elements, not objects of their own.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT AChild, BSTR* AName) override {
        return Text(AChild, AName, &IAccessible::get_accName, [&](const Child& C) {
            if (C.Button.Separator)
                return String();
            if (!C.Button.Caption.empty())
                return C.Button.Caption;
            if (!C.Button.Hint.empty())
                return C.Button.Hint;
            return String(C.Button.HasDropDown ? u"Menu" : u"Button");
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT AChild, BSTR* AValue) override {
        return Text(AChild, AValue, &IAccessible::get_accValue,
                    [](const Child&) { return String(); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT AChild, BSTR* ADescription) override {
        // The hint, where the name is the caption.
        return Text(AChild, ADescription, &IAccessible::get_accDescription, [](const Child& C) {
            return C.Button.Separator || C.Button.Caption.empty() ? String() : C.Button.Hint;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT AChild, VARIANT* ARole) override {
        return Ordinal(AChild, ARole, &IAccessible::get_accRole, ROLE_SYSTEM_TITLEBAR,
                       [](const Child& C) -> long {
                           if (C.Button.Separator)
                               return ROLE_SYSTEM_SEPARATOR;
                           return C.Button.HasDropDown ? ROLE_SYSTEM_BUTTONMENU
                                                       : ROLE_SYSTEM_PUSHBUTTON;
                       });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT AChild, VARIANT* AState) override {
        return Ordinal(AChild, AState, &IAccessible::get_accState, 0, [this](const Child& C) {
            const TKivoCaptionButton& b = C.Button;
            long state = 0;
            if (!b.Enabled)
                state |= STATE_SYSTEM_UNAVAILABLE;
            if (!b.Separator) {
                if (b.Enabled)
                    state |= STATE_SYSTEM_FOCUSABLE;
                if (b.Down)
                    state |= STATE_SYSTEM_PRESSED;
                if (b.Hot)
                    state |= STATE_SYSTEM_HOTTRACKED;
                if (b.HasDropDown)
                    state |= STATE_SYSTEM_HASPOPUP;
                if (FBar->KeyboardFocus() == C.Index)
                    state |= STATE_SYSTEM_FOCUSED;
            }
            return state;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT AChild, BSTR* AHelp) override {
        return Text(AChild, AHelp, &IAccessible::get_accHelp,
                    [](const Child&) { return String(); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* AFile, VARIANT, long* ATopic) override {
        if (AFile != nullptr)
            *AFile = nullptr;
        if (ATopic != nullptr)
            *ATopic = 0;
        return Connected() ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT AChild, BSTR* AShortcut) override {
        return Text(AChild, AShortcut, &IAccessible::get_accKeyboardShortcut,
                    [](const Child&) { return String(); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* AChild) override {
        if (AChild == nullptr)
            return E_POINTER;
        VariantInit(AChild);
        if (!Connected())
            return CO_E_OBJNOTCONNECTED;
        // The button the keyboard is on, in keyboard mode; otherwise none here.
        const std::vector<Child> children = Children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i].Kind == ChildKind::Button &&
                children[i].Index == FBar->KeyboardFocus()) {
                *AChild = ChildVariant(static_cast<LONG>(i + 1));
                return S_OK;
            }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* AChildren) override {
        if (AChildren == nullptr)
            return E_POINTER;
        VariantInit(AChildren);
        return Connected() ? S_FALSE : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT AChild, BSTR* AAction) override {
        return Text(AChild, AAction, &IAccessible::get_accDefaultAction, [](const Child& C) {
            if (C.Button.Separator)
                return String();
            return String(C.Button.HasDropDown ? u"Open" : u"Press");
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override {
        return Connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* ALeft, long* ATop, long* AWidth, long* AHeight,
                                          VARIANT AChild) override {
        if (ALeft == nullptr || ATop == nullptr || AWidth == nullptr || AHeight == nullptr)
            return E_POINTER;
        *ALeft = *ATop = *AWidth = *AHeight = 0;
        Child c;
        const HRESULT hr = Find(AChild, c);
        if (hr != S_OK)
            return hr;
        if (c.Kind == ChildKind::Standard)
            return FStandard->accLocation(ALeft, ATop, AWidth, AHeight, ChildVariant(c.StandardId));
        if (c.Kind == ChildKind::Self && FStandard != nullptr)
            return FStandard->accLocation(ALeft, ATop, AWidth, AHeight, ChildVariant(CHILDID_SELF));
        const TRect r = ScreenRect(c.Button.Bounds);
        *ALeft = r.Left;
        *ATop = r.Top;
        *AWidth = r.Width();
        *AHeight = r.Height();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long ADirection, VARIANT AStart, VARIANT* AEnd) override {
        if (AEnd == nullptr)
            return E_POINTER;
        VariantInit(AEnd);
        Child start;
        const HRESULT hr = Find(AStart, start);
        if (hr != S_OK)
            return hr;
        const auto count = static_cast<LONG>(Children().size());
        const LONG from = AStart.lVal;
        LONG to = 0;
        if (start.Kind == ChildKind::Self) {
            if (ADirection == NAVDIR_FIRSTCHILD)
                to = count > 0 ? 1 : 0;
            else if (ADirection == NAVDIR_LASTCHILD)
                to = count;
        } else {
            // The children stand in reading order; left and right are where they point, so a
            // mirrored caption swaps them.
            long direction = ADirection;
            if (FBar->Metrics().RightToLeft &&
                (direction == NAVDIR_LEFT || direction == NAVDIR_RIGHT))
                direction = direction == NAVDIR_LEFT ? NAVDIR_RIGHT : NAVDIR_LEFT;
            if (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT)
                to = from < count ? from + 1 : 0;
            else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT)
                to = from > 1 ? from - 1 : 0;
        }
        if (to == 0)
            return S_FALSE;
        *AEnd = ChildVariant(to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long AX, long AY, VARIANT* AChild) override {
        if (AChild == nullptr)
            return E_POINTER;
        VariantInit(AChild);
        if (!Connected())
            return CO_E_OBJNOTCONNECTED;
        const POINT p{static_cast<LONG>(AX), static_cast<LONG>(AY)};
        const std::vector<Child> children = Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            long l = 0, t = 0, w = 0, h = 0;
            if (accLocation(&l, &t, &w, &h, ChildVariant(static_cast<LONG>(i + 1))) == S_OK &&
                p.x >= l && p.x < l + w && p.y >= t && p.y < t + h) {
                *AChild = ChildVariant(static_cast<LONG>(i + 1));
                return S_OK;
            }
        }
        long l = 0, t = 0, w = 0, h = 0;
        if (accLocation(&l, &t, &w, &h, ChildVariant(CHILDID_SELF)) == S_OK && p.x >= l &&
            p.x < l + w && p.y >= t && p.y < t + h) {
            *AChild = ChildVariant(CHILDID_SELF);
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT AChild) override {
        Child c;
        const HRESULT hr = Find(AChild, c);
        if (hr != S_OK)
            return hr;
        if (c.Kind == ChildKind::Standard)
            return FStandard->accDoDefaultAction(ChildVariant(c.StandardId));
        if (c.Kind == ChildKind::Self || c.Button.Separator || !c.Button.Enabled)
            return DISP_E_MEMBERNOTFOUND;
        FBar->PostDefaultAction(c.Index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override {
        return Connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override {
        return Connected() ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }

private:
    enum class ChildKind { Self, Button, Standard };
    struct Child {
        ChildKind Kind = ChildKind::Self;
        int Index = -1;      // Button: the component's index
        LONG StandardId = 0; // Standard: the standard object's child id
        TKivoCaptionButton Button;
    };

    ~TKivoCaptionAccessible() {
        if (FStandard != nullptr)
            FStandard->Release();
    }

    bool Connected() const {
        return *FAlive && FBar->FormWithHandle() != nullptr &&
               FBar->FormWithHandle()->Handle() == FWindow && IsWindow(FWindow);
    }

    // The children as they stand now, left to right.
    std::vector<Child> Children() const {
        std::vector<Child> children;
        for (int i = 0; i < FBar->FClient->CaptionButtonCount(); ++i) {
            const TKivoCaptionButton b = FBar->FClient->CaptionButton(i);
            if (Listed(b))
                children.push_back(Child{ChildKind::Button, i, 0, b});
        }
        if (FStandard == nullptr)
            return children;
        for (LONG id = kStdFirstChild; id <= kStdLastChild; ++id) {
            VARIANT state;
            VariantInit(&state);
            if (FStandard->get_accState(ChildVariant(id), &state) == S_OK && state.vt == VT_I4 &&
                (state.lVal & STATE_SYSTEM_INVISIBLE) == 0)
                children.push_back(Child{ChildKind::Standard, -1, id, {}});
            VariantClear(&state);
        }
        return children;
    }

    // The child AId names: S_OK and ATarget, E_INVALIDARG for no such child.
    HRESULT Find(const VARIANT& AId, Child& ATarget) const {
        if (!Connected())
            return CO_E_OBJNOTCONNECTED;
        if (AId.vt != VT_I4)
            return E_INVALIDARG;
        if (AId.lVal == CHILDID_SELF) {
            ATarget = Child{};
            return S_OK;
        }
        const std::vector<Child> children = Children();
        if (AId.lVal < 1 || AId.lVal > static_cast<LONG>(children.size()))
            return E_INVALIDARG;
        ATarget = children[static_cast<std::size_t>(AId.lVal - 1)];
        return S_OK;
    }

    // An ordinal property (the role, the state): the standard object's for its parts and for the
    // title bar itself, ASelf for the title bar where there is no standard object (Wine), AOwn's
    // for the component's buttons.
    template <class F>
    HRESULT Ordinal(const VARIANT& AChild, VARIANT* AValue,
                    HRESULT (STDMETHODCALLTYPE IAccessible::*AStandard)(VARIANT, VARIANT*),
                    long ASelf, F AOwn) {
        if (AValue == nullptr)
            return E_POINTER;
        VariantInit(AValue);
        Child c;
        const HRESULT hr = Find(AChild, c);
        if (hr != S_OK)
            return hr;
        if (c.Kind == ChildKind::Standard)
            return (FStandard->*AStandard)(ChildVariant(c.StandardId), AValue);
        if (c.Kind == ChildKind::Self && FStandard != nullptr)
            return (FStandard->*AStandard)(ChildVariant(CHILDID_SELF), AValue);
        AValue->vt = VT_I4;
        AValue->lVal = c.Kind == ChildKind::Self ? ASelf : AOwn(c);
        return S_OK;
    }

    // A text property: the standard object's for its parts and (AStandardSelf) for the title
    // bar itself, AOwn's for the component's buttons; S_FALSE where there is none.
    template <class F>
    HRESULT Text(const VARIANT& AChild, BSTR* AText,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*AStandard)(VARIANT, BSTR*), F AOwn) {
        if (AText == nullptr)
            return E_POINTER;
        *AText = nullptr;
        Child c;
        const HRESULT hr = Find(AChild, c);
        if (hr != S_OK)
            return hr;
        if (c.Kind == ChildKind::Standard)
            return (FStandard->*AStandard)(ChildVariant(c.StandardId), AText);
        String text;
        if (c.Kind == ChildKind::Self) {
            // The title bar's value is the form's caption (Microsoft documents it so for the
            // system's own), also while the component keeps it out of the window's text; the
            // rest is the system's.
            if (AStandard == &IAccessible::get_accValue)
                text = FBar->FormCaption();
            else if (FStandard != nullptr)
                return (FStandard->*AStandard)(ChildVariant(CHILDID_SELF), AText);
            else
                return DISP_E_MEMBERNOTFOUND;
        } else {
            text = AOwn(c);
        }
        if (text.empty())
            return S_FALSE;
        *AText = NewBstr(text);
        return *AText != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    TRect ScreenRect(const TRect& AWindowRect) const {
        RECT window{};
        GetWindowRect(FWindow, &window);
        return AWindowRect.Offset(window.left, window.top);
    }

    TKivoCaptionBar* FBar;
    std::shared_ptr<const bool> FAlive;
    HWND FWindow;
    IAccessible* FStandard = nullptr;
    std::atomic<ULONG> FReferences{1};
};

// ---- The engine's side ---------------------------------------------------------------------

bool TKivoCaptionBar::AnswerGetObject(TMessage& AMessage, TCustomForm* AForm) {
    // The object id travels in lParam as a DWORD; OBJID_TITLEBAR is negative.
    if (static_cast<DWORD>(AMessage.LParam) != static_cast<DWORD>(OBJID_TITLEBAR) || Designing() ||
        !AForm->HandleAllocated())
        return false;
    if (!winutil::EnsureComApartment())
        return false;
    auto* object = new TKivoCaptionAccessible(this, AForm->Handle());
    AMessage.Result = LresultFromObject(winutil::IidAccessible, AMessage.WParam, object);
    object->Release();
    return true;
}

void TKivoCaptionBar::PostDefaultAction(int AIndex) {
    if (TCustomForm* form = FormWithHandle())
        PostMessageW(form->Handle(), kDefaultActionMessage, static_cast<WPARAM>(AIndex), 0);
}

void TKivoCaptionBar::RunDefaultAction(int AIndex, TCustomForm* AForm) {
    if (AIndex < 0 || AIndex >= FClient->CaptionButtonCount())
        return;
    const TKivoCaptionButton b = FClient->CaptionButton(AIndex);
    if (!b.Visible || !b.Enabled || b.Separator)
        return;
    ActivateButton(AIndex, AForm);
}

void TKivoCaptionBar::NotifyButtonChanges() {
    TCustomForm* form = FormWithHandle();
    if (form == nullptr)
        return;
    const HWND window = form->Handle();
    // Child ids as the title-bar object numbers them: the visible buttons from 1.
    std::vector<TKivoCaptionButton> now;
    for (int i = 0; i < FClient->CaptionButtonCount(); ++i) {
        const TKivoCaptionButton b = FClient->CaptionButton(i);
        if (Listed(b))
            now.push_back(b);
    }
    if (now.size() == FAccessibleSeen.size()) {
        for (std::size_t i = 0; i < now.size(); ++i) {
            const TKivoCaptionButton& a = FAccessibleSeen[i];
            const TKivoCaptionButton& b = now[i];
            const auto child = static_cast<LONG>(i + 1);
            if (a.Caption != b.Caption || a.Hint != b.Hint)
                NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_TITLEBAR, child);
            if (a.Enabled != b.Enabled || a.Hot != b.Hot || a.Down != b.Down ||
                a.HasDropDown != b.HasDropDown)
                NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_TITLEBAR, child);
            if (a.Bounds != b.Bounds)
                NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, window, OBJID_TITLEBAR, child);
        }
    } else {
        // Buttons came or went: the title bar's children changed as a whole.
        NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_TITLEBAR, CHILDID_SELF);
    }
    FAccessibleSeen = std::move(now);
}

void TKivoCaptionBar::NotifyKeyboardFocus() {
    TCustomForm* form = FormWithHandle();
    if (form == nullptr || FKeyFocus < 0)
        return;
    LONG child = 0;
    for (int i = 0; i <= FKeyFocus && i < FClient->CaptionButtonCount(); ++i) {
        const TKivoCaptionButton b = FClient->CaptionButton(i);
        if (Listed(b))
            ++child;
    }
    NotifyWinEvent(EVENT_OBJECT_FOCUS, form->Handle(), OBJID_TITLEBAR, child);
}
