// Active Accessibility: BSTR and VARIANT, the references a server hands back from WM_GETOBJECT,
// AccessibleObjectFromWindow with a window that answers and one that does not, the standard
// title bar in every look (its parts against the frame's own caption buttons), its navigation,
// default actions and the object outliving its window, and NotifyWinEvent.
#include "frame_fixture.h"

#include "frame/frame.h"
#include "gdi/rect_math.h"
#include "winapi/oleacc.h"
#include "winutil/Accessibility.h"

#include <array>
#include <string>
#include <vector>

using namespace kivo::test;
namespace wd = winapi::detail;

namespace {

// ---- Helpers --------------------------------------------------------------------------------

// An interface pointer released when it goes.
template <class T> class Com {
public:
    Com() = default;
    ~Com() {
        if (FPtr)
            FPtr->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return FPtr; }
    T* get() const { return FPtr; }
    void** out() { return reinterpret_cast<void**>(&FPtr); }

private:
    T* FPtr = nullptr;
};

// x, y, width, height: what accLocation answers.
using Box = std::array<long, 4>;

Box BoxOf(const RECT& ARect) {
    if (ARect.right <= ARect.left || ARect.bottom <= ARect.top)
        return {0, 0, 0, 0};
    return {ARect.left, ARect.top, ARect.right - ARect.left, ARect.bottom - ARect.top};
}

Box Location(IAccessible* AObject, long AChild) {
    Box b{-1, -1, -1, -1};
    EXPECT_EQ(AObject->accLocation(&b[0], &b[1], &b[2], &b[3], winutil::ChildVariant(AChild)),
              S_OK);
    return b;
}

// A text property: its result and its text ("" for none).
struct Text {
    HRESULT Result;
    std::u16string Value;
};

Text TextOf(HRESULT (IAccessible::*AGetter)(VARIANT, BSTR*), IAccessible* AObject, long AChild) {
    BSTR text = reinterpret_cast<BSTR>(1); // must be cleared whatever the answer
    const HRESULT result = (AObject->*AGetter)(winutil::ChildVariant(AChild), &text);
    Text out{result, text ? std::u16string(text, SysStringLen(text)) : u""};
    SysFreeString(text);
    return out;
}

LONG I4Of(HRESULT (IAccessible::*AGetter)(VARIANT, VARIANT*), IAccessible* AObject, long AChild) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ((AObject->*AGetter)(winutil::ChildVariant(AChild), &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    return v.lVal;
}

LONG RoleOf(IAccessible* AObject, long AChild = CHILDID_SELF) {
    return I4Of(&IAccessible::get_accRole, AObject, AChild);
}
LONG StateOf(IAccessible* AObject, long AChild = CHILDID_SELF) {
    return I4Of(&IAccessible::get_accState, AObject, AChild);
}

// An accessible object of a test's own that counts its references; it lives on the stack.
class CountingObject final : public IAccessible {
public:
    ULONG References = 1;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *ppvObject = static_cast<IAccessible*>(this);
            ++References;
            return S_OK;
        }
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++References; }
    ULONG Release() override { return --References; }

    HRESULT get_accRole(VARIANT, VARIANT* pvarRole) override {
        pvarRole->vt = VT_I4;
        pvarRole->lVal = ROLE_SYSTEM_TOOLBAR;
        return S_OK;
    }
    // Nothing else is asked of it.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT get_accParent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_accChildCount(long*) override { return E_NOTIMPL; }
    HRESULT get_accChild(VARIANT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_accName(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accValue(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accState(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accHelpTopic(BSTR*, VARIANT, long*) override { return E_NOTIMPL; }
    HRESULT get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_accFocus(VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_accSelection(VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_accDefaultAction(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT accLocation(long*, long*, long*, long*, VARIANT) override { return E_NOTIMPL; }
    HRESULT accNavigate(long, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT accHitTest(long, long, VARIANT*) override { return E_NOTIMPL; }
    HRESULT accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
    HRESULT put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }
};

// An interface nobody here implements.
constexpr IID IID_Unknown{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

class Accessibility : public FrameDesktop {
protected:
    void SetUp() override {
        FrameDesktop::SetUp();
        FStartObjects = sim::LiveAccessibleObjects();
        FStartBstrs = sim::LiveBstrs();
    }
    void TearDown() override {
        EXPECT_EQ(sim::LiveAccessibleObjects(), FStartObjects) << "a standard object leaked";
        EXPECT_EQ(sim::LiveBstrs(), FStartBstrs) << "a BSTR leaked";
        FrameDesktop::TearDown();
    }

    static void TitleBarOf(HWND AWindow, Com<IAccessible>& AOut) {
        ASSERT_EQ(AccessibleObjectFromWindow(AWindow, OBJID_TITLEBAR, IID_IAccessible, AOut.out()),
                  S_OK);
    }

    // The frame's own rectangle of a caption button, on the screen.
    static RECT FrameButton(HWND AWindow, LRESULT AHit) {
        const wd::Window& window = *wd::WindowManager::Instance().Get(AWindow);
        const RECT slot = wd::CaptionButtonRect(wd::FrameLayoutOf(window), AHit);
        return wd::Empty(slot) ? RECT{} : wd::Offset(slot, window.Rect.left, window.Rect.top);
    }

    std::size_t FStartObjects = 0, FStartBstrs = 0;
};

// ---- BSTR and VARIANT -----------------------------------------------------------------------

TEST_F(Accessibility, BstrKeepsItsLengthThroughAZeroCharacter) {
    BSTR close = SysAllocString(u"Close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(SysStringLen(close), 5u);
    EXPECT_EQ(close[5], 0) << "terminated like a C string";
    const WCHAR inner[] = {u'a', 0, u'b'};
    BSTR zero = SysAllocStringLen(inner, 3);
    EXPECT_EQ(SysStringLen(zero), 3u);
    EXPECT_EQ(std::u16string(zero, 3), std::u16string(inner, 3));
    BSTR blank = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(SysStringLen(blank), 4u);
    EXPECT_EQ(std::u16string(blank, 5), std::u16string(5, u'\0'));
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr) << "an empty string is still a string";
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(sim::LiveBstrs(), FStartBstrs + 4);
    for (BSTR s : {close, zero, blank, empty})
        SysFreeString(s);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST_F(Accessibility, VariantClearFreesWhatTheVariantOwns) {
    VARIANT v;
    v.vt = VT_I4;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);

    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"Restore");
    ASSERT_EQ(sim::LiveBstrs(), FStartBstrs + 1);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(sim::LiveBstrs(), FStartBstrs);
    EXPECT_EQ(v.vt, VT_EMPTY);

    CountingObject object;
    object.AddRef();
    v.vt = VT_DISPATCH;
    v.pdispVal = &object;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(object.References, 1u);
    EXPECT_EQ(v.vt, VT_EMPTY);

    // Held by reference, nothing is the variant's to free.
    BSTR kept = SysAllocString(u"kept");
    v.vt = VT_BSTR | VT_BYREF;
    v.byref = &kept;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(SysStringLen(kept), 4u);
    SysFreeString(kept);
}

// ---- References ------------------------------------------------------------------------------

TEST_F(Accessibility, AReferenceHoldsItsObjectUntilTakenOnce) {
    CountingObject object;
    const LRESULT first = LresultFromObject(IID_IAccessible, 0, &object);
    const LRESULT second = LresultFromObject(IID_IAccessible, 0, &object);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(object.References, 3u) << "each reference holds the object";

    // Taken as another of the object's interfaces: the caller's reference replaces the
    // reference's own.
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(ObjectFromLresult(first, IID_IDispatch, 0, reinterpret_cast<void**>(&dispatch)),
              S_OK);
    EXPECT_EQ(dispatch, static_cast<IDispatch*>(&object));
    EXPECT_EQ(object.References, 3u);
    dispatch->Release();
    EXPECT_EQ(object.References, 2u);

    // A reference is taken once; a value that never was one is refused the same way.
    void* again = &object;
    EXPECT_EQ(ObjectFromLresult(first, IID_IAccessible, 0, &again), E_INVALIDARG);
    EXPECT_EQ(again, nullptr);
    for (const LRESULT bogus : {LRESULT(0), LRESULT(-1), LRESULT(first + 1000)}) {
        void* out = &object;
        EXPECT_EQ(ObjectFromLresult(bogus, IID_IAccessible, 0, &out), E_INVALIDARG) << bogus;
        EXPECT_EQ(out, nullptr);
    }

    // Asked for an interface the object lacks, the reference is spent all the same.
    void* none = nullptr;
    EXPECT_EQ(ObjectFromLresult(second, IID_Unknown, 0, &none), E_NOINTERFACE);
    EXPECT_EQ(object.References, 1u);
    EXPECT_EQ(ObjectFromLresult(second, IID_IAccessible, 0, &none), E_INVALIDARG);

    // A server offering an interface its object lacks gets the object's answer, and no
    // reference is made.
    EXPECT_EQ(LresultFromObject(IID_Unknown, 0, &object), E_NOINTERFACE);
    EXPECT_EQ(LresultFromObject(IID_IAccessible, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(object.References, 1u);
}

// ---- AccessibleObjectFromWindow ---------------------------------------------------------------

TEST_F(Accessibility, AWindowThatAnswersGivesItsOwnObject) {
    HWND h = MakeWindow(100, 100, 400, 300);
    CountingObject own;
    std::vector<std::pair<WPARAM, LPARAM>> asked;
    Overrides()[h] = [&](HWND, UINT AMsg, WPARAM AWParam,
                         LPARAM ALParam) -> std::optional<LRESULT> {
        if (AMsg != WM_GETOBJECT)
            return std::nullopt;
        asked.emplace_back(AWParam, ALParam);
        if (static_cast<DWORD>(ALParam) == static_cast<DWORD>(OBJID_TITLEBAR))
            return LresultFromObject(IID_IAccessible, AWParam, &own);
        return std::nullopt; // the rest to DefWindowProcW
    };

    {
        Com<IAccessible> object;
        ASSERT_EQ(AccessibleObjectFromWindow(h, OBJID_TITLEBAR, IID_IAccessible, object.out()),
                  S_OK);
        EXPECT_EQ(object.get(), &own);
        EXPECT_EQ(RoleOf(object.get()), ROLE_SYSTEM_TOOLBAR);
        EXPECT_EQ(own.References, 2u);
    }
    EXPECT_EQ(own.References, 1u);
    // The id arrives as the DWORD it is, not sign-extended: only a comparison of the low 32
    // bits finds OBJID_TITLEBAR in it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, 0u);
    EXPECT_EQ(asked[0].second, LPARAM(0xFFFFFFFE));
    EXPECT_NE(asked[0].second, LPARAM(OBJID_TITLEBAR));

    // What the window leaves to DefWindowProcW is the system's own object.
    EXPECT_EQ(DefWindowProcW(h, WM_GETOBJECT, 0, LPARAM(DWORD(OBJID_CLIENT))), 0);
    {
        Com<IAccessible> client;
        ASSERT_EQ(AccessibleObjectFromWindow(h, OBJID_CLIENT, IID_IAccessible, client.out()), S_OK);
        EXPECT_EQ(RoleOf(client.get()), ROLE_SYSTEM_CLIENT);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].second, LPARAM(0xFFFFFFFC));
}

TEST_F(Accessibility, AWindowThatDoesNotAnswerGetsTheStandardObjects) {
    HWND h = MakeWindow(100, 100, 400, 300);
    Com<IAccessible> titleBar;
    TitleBarOf(h, titleBar);
    EXPECT_EQ(RoleOf(titleBar.get()), ROLE_SYSTEM_TITLEBAR);
    EXPECT_EQ(StateOf(titleBar.get()), STATE_SYSTEM_FOCUSABLE);
    // The title bar has no name of its own: its value is the window's text.
    EXPECT_EQ(TextOf(&IAccessible::get_accName, titleBar.get(), CHILDID_SELF).Result,
              DISP_E_MEMBERNOTFOUND);
    const Text value = TextOf(&IAccessible::get_accValue, titleBar.get(), CHILDID_SELF);
    EXPECT_EQ(value.Result, S_OK);
    EXPECT_EQ(value.Value, u"Frame Test");
    SetWindowTextW(h, u"Renamed");
    EXPECT_EQ(TextOf(&IAccessible::get_accValue, titleBar.get(), CHILDID_SELF).Value, u"Renamed");
    EXPECT_EQ(TextOf(&IAccessible::get_accDefaultAction, titleBar.get(), CHILDID_SELF).Result,
              DISP_E_MEMBERNOTFOUND);

    long count = 0;
    EXPECT_EQ(titleBar->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 5);
    IDispatch* element = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(titleBar->get_accChild(winutil::ChildVariant(INDEX_TITLEBAR_CLOSEBUTTON), &element),
              S_FALSE);
    EXPECT_EQ(element, nullptr) << "the buttons are elements, not objects";
    EXPECT_EQ(titleBar->get_accChild(winutil::ChildVariant(CHILDID_SELF), &element), E_INVALIDARG);

    // Its parent is the window's object, whose own parent, the desktop, is not modelled.
    Com<IDispatch> parentDispatch;
    ASSERT_EQ(titleBar->get_accParent(reinterpret_cast<IDispatch**>(parentDispatch.out())), S_OK);
    Com<IAccessible> window;
    ASSERT_EQ(parentDispatch->QueryInterface(IID_IAccessible, window.out()), S_OK);
    EXPECT_EQ(RoleOf(window.get()), ROLE_SYSTEM_WINDOW);
    EXPECT_EQ(TextOf(&IAccessible::get_accName, window.get(), CHILDID_SELF).Value, u"Renamed");
    RECT rect;
    GetWindowRect(h, &rect);
    EXPECT_EQ(Location(window.get(), CHILDID_SELF), BoxOf(rect));
    IDispatch* desktop = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(window->get_accParent(&desktop), S_FALSE);
    EXPECT_EQ(desktop, nullptr);
    EXPECT_EQ(window->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    // The client area: its rectangle on the screen, a hit inside it is the object itself.
    Com<IAccessible> client;
    ASSERT_EQ(AccessibleObjectFromWindow(h, OBJID_CLIENT, IID_IAccessible, client.out()), S_OK);
    EXPECT_EQ(RoleOf(client.get()), ROLE_SYSTEM_CLIENT);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    GetClientRect(h, &rect);
    const Box clientBox = Location(client.get(), CHILDID_SELF);
    EXPECT_EQ(clientBox, BoxOf(wd::Offset(rect, origin)));
    VARIANT hit;
    EXPECT_EQ(client->accHitTest(origin.x + 5, origin.y + 5, &hit), S_OK);
    EXPECT_EQ(hit.vt, VT_I4);
    EXPECT_EQ(hit.lVal, CHILDID_SELF);
    EXPECT_EQ(client->accHitTest(origin.x - 1, origin.y + 5, &hit), S_FALSE);
    EXPECT_EQ(hit.vt, VT_EMPTY);
}

TEST_F(Accessibility, WhatIsNotAnObjectOrNotAChildIsRefused) {
    HWND h = MakeWindow(100, 100, 400, 300);
    for (const LONG id : {OBJID_SYSMENU, OBJID_MENU, OBJID_VSCROLL, OBJID_SIZEGRIP, LONG(7)}) {
        void* out = &h;
        EXPECT_EQ(CreateStdAccessibleObject(h, id, IID_IAccessible, &out), E_INVALIDARG) << id;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(AccessibleObjectFromWindow(h, DWORD(id), IID_IAccessible, &out), E_INVALIDARG);
    }
    void* out = nullptr;
    EXPECT_EQ(CreateStdAccessibleObject(nullptr, OBJID_TITLEBAR, IID_IAccessible, &out),
              E_INVALIDARG);
    EXPECT_EQ(AccessibleObjectFromWindow(nullptr, DWORD(OBJID_CARET), IID_IAccessible, &out),
              E_INVALIDARG);
    EXPECT_EQ(CreateStdAccessibleObject(h, OBJID_TITLEBAR, IID_Unknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // Children are VT_I4 ids from CHILDID_SELF to the count.
    Com<IAccessible> titleBar;
    TitleBarOf(h, titleBar);
    VARIANT role;
    VARIANT named;
    VariantInit(&named);
    named.vt = VT_BSTR;
    named.bstrVal = nullptr;
    for (const VARIANT& child : {winutil::ChildVariant(6), winutil::ChildVariant(-1), named}) {
        EXPECT_EQ(titleBar->get_accRole(child, &role), E_INVALIDARG);
        EXPECT_EQ(role.vt, VT_EMPTY);
        EXPECT_EQ(titleBar->accDoDefaultAction(child), E_INVALIDARG);
    }
    EXPECT_EQ(titleBar->get_accRole(winutil::ChildVariant(CHILDID_SELF), nullptr), E_INVALIDARG);
}

// ---- The standard title bar in every look ----------------------------------------------------

enum class Scene { Classic, Themed, Glass, Windows10, Windows11 };

struct SceneCase {
    const char* Name;
    Scene Kind;
};

void PrintTo(const SceneCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

const SceneCase kScenes[] = {
    {"Classic", Scene::Classic},     {"Themed", Scene::Themed},       {"Glass", Scene::Glass},
    {"Windows10", Scene::Windows10}, {"Windows11", Scene::Windows11},
};

class TitleBarInEveryLook : public Accessibility, public ::testing::WithParamInterface<SceneCase> {
protected:
    // Every part's location, state, name and hit test against the frame's, restored and
    // maximised.
    void CheckTitleBarParts(HWND h, bool AMirrored);

    void SetUp() override {
        Accessibility::SetUp();
        switch (GetParam().Kind) {
        case Scene::Classic:
            SetLook(Look::Classic);
            break;
        case Scene::Themed:
            SetLook(Look::Themed);
            break;
        case Scene::Glass:
            SetLook(Look::Composited);
            break;
        case Scene::Windows10:
            sim::SelectRelease(10, 0, 19045);
            break;
        case Scene::Windows11:
            sim::SelectRelease(10, 0, 22631);
            break;
        }
    }
};

TEST_P(TitleBarInEveryLook, PartsLieWhereTheFrameDrawsThem) {
    // Left to right, and mirrored: there the icon is at the right end of the caption and the
    // buttons at the left, and the parts say so on the screen.
    for (const DWORD direction : {DWORD(0), WS_EX_LAYOUTRTL}) {
        SCOPED_TRACE(direction ? "mirrored" : "left to right");
        HWND h = MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE, direction);
        CheckTitleBarParts(h, direction != 0);
        DestroyWindow(h);
    }
}

void TitleBarInEveryLook::CheckTitleBarParts(HWND h, bool AMirrored) {
    Com<IAccessible> titleBar;
    TitleBarOf(h, titleBar);
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        ShowWindow(h, maximised ? SW_MAXIMIZE : SW_RESTORE);
        sim::PumpMessages();
        ASSERT_EQ(IsZoomed(h) != FALSE, maximised);

        // The title bar: the caption band but for the icon, which is the system menu's.
        const Box bar = Location(titleBar.get(), CHILDID_SELF);
        ASSERT_GT(bar[2], 0);
        ASSERT_GT(bar[3], 0);
        const LONG middle = bar[1] + bar[3] / 2;
        // The bar's last column beside the icon, and the icon's first.
        const LONG inside = AMirrored ? bar[0] + bar[2] - 1 : bar[0];
        const LONG icon = AMirrored ? bar[0] + bar[2] : bar[0] - 1;
        EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, Pt(inside, middle)), HTCAPTION);
        EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, Pt(icon, middle)), HTSYSMENU);
        VARIANT at;
        EXPECT_EQ(titleBar->accHitTest(inside, middle, &at), S_OK);
        EXPECT_EQ(at.vt, VT_I4);
        EXPECT_EQ(at.lVal, CHILDID_SELF);
        EXPECT_EQ(titleBar->accHitTest(icon, middle, &at), S_FALSE);
        EXPECT_EQ(at.vt, VT_EMPTY);
        // Close at the outer end of the row of buttons: the right, or the left mirrored.
        const Box close = Location(titleBar.get(), INDEX_TITLEBAR_CLOSEBUTTON);
        const Box minimise = Location(titleBar.get(), INDEX_TITLEBAR_MINBUTTON);
        EXPECT_EQ(close[0] < minimise[0], AMirrored);
        if (AMirrored)
            EXPECT_EQ(close[0], bar[0]);
        else
            EXPECT_EQ(close[0] + close[2], bar[0] + bar[2]);

        const struct {
            long Id;
            LRESULT Hit; // 0: a part this frame never shows
            const char16_t* Name;
        } parts[] = {
            {INDEX_TITLEBAR_IMEBUTTON, 0, u"IME"},
            {INDEX_TITLEBAR_MINBUTTON, HTMINBUTTON, u"Minimize"},
            {INDEX_TITLEBAR_MAXBUTTON, HTMAXBUTTON, maximised ? u"Restore" : u"Maximize"},
            {INDEX_TITLEBAR_HELPBUTTON, 0, u"Context help"},
            {INDEX_TITLEBAR_CLOSEBUTTON, HTCLOSE, u"Close"},
        };
        for (const auto& part : parts) {
            SCOPED_TRACE(part.Id);
            const Text name = TextOf(&IAccessible::get_accName, titleBar.get(), part.Id);
            EXPECT_EQ(name.Result, S_OK);
            EXPECT_EQ(name.Value, part.Name);
            EXPECT_EQ(RoleOf(titleBar.get(), part.Id), ROLE_SYSTEM_PUSHBUTTON);
            const Text action = TextOf(&IAccessible::get_accDefaultAction, titleBar.get(), part.Id);
            const Box box = Location(titleBar.get(), part.Id);
            if (!part.Hit) {
                EXPECT_EQ(StateOf(titleBar.get(), part.Id), STATE_SYSTEM_INVISIBLE);
                EXPECT_EQ(box, (Box{0, 0, 0, 0}));
                EXPECT_EQ(action.Result, S_FALSE);
                continue;
            }
            EXPECT_EQ(StateOf(titleBar.get(), part.Id), STATE_SYSTEM_NORMAL);
            EXPECT_EQ(action.Value, u"Press");
            const RECT frame = FrameButton(h, part.Hit);
            ASSERT_FALSE(wd::Empty(frame));
            EXPECT_EQ(box, BoxOf(frame));
            // The frame's hit test and the object's agree inside the button (the top rows of a
            // flat frame's caption are its resize border to the frame).
            const POINT centre{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
            EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, Pt(centre.x, centre.y)), part.Hit);
            for (const POINT p :
                 {POINT{frame.left, frame.top}, centre, POINT{frame.right - 1, frame.bottom - 1}}) {
                EXPECT_EQ(titleBar->accHitTest(p.x, p.y, &at), S_OK);
                EXPECT_EQ(at.lVal, part.Id);
            }
        }

        // The button the frame shows pushed is pressed.
        wd::SetPushedCaptionButton(h, HTCLOSE);
        EXPECT_EQ(StateOf(titleBar.get(), INDEX_TITLEBAR_CLOSEBUTTON), STATE_SYSTEM_PRESSED);
        wd::SetPushedCaptionButton(h, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, TitleBarInEveryLook, ::testing::ValuesIn(kScenes),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// ---- Windows with fewer buttons, navigation
// -------------------------------------------------------

TEST_F(Accessibility, ButtonsAWindowDoesNotShowOrCannotUse) {
    // Minimise box only: maximise shows, disabled, as the frame draws it.
    HWND noMax = MakeWindow(100, 100, 400, 300,
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE);
    Com<IAccessible> titleBar;
    TitleBarOf(noMax, titleBar);
    EXPECT_EQ(StateOf(titleBar.get(), INDEX_TITLEBAR_MINBUTTON), STATE_SYSTEM_NORMAL);
    EXPECT_EQ(StateOf(titleBar.get(), INDEX_TITLEBAR_MAXBUTTON), STATE_SYSTEM_UNAVAILABLE);
    EXPECT_EQ(Location(titleBar.get(), INDEX_TITLEBAR_MAXBUTTON),
              BoxOf(FrameButton(noMax, HTMAXBUTTON)));
    EXPECT_EQ(
        TextOf(&IAccessible::get_accDefaultAction, titleBar.get(), INDEX_TITLEBAR_MAXBUTTON).Result,
        S_FALSE);
    ClearLog();
    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_MAXBUTTON)),
              DISP_E_MEMBERNOTFOUND);
    sim::PumpMessages();
    EXPECT_TRUE(Seen({WM_SYSCOMMAND}).empty());
    EXPECT_FALSE(IsZoomed(noMax));

    // No box at all: close alone.
    HWND dialog =
        MakeWindow(150, 150, 300, 200, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    Com<IAccessible> dialogBar;
    TitleBarOf(dialog, dialogBar);
    for (const long id : {INDEX_TITLEBAR_MINBUTTON, INDEX_TITLEBAR_MAXBUTTON})
        EXPECT_EQ(StateOf(dialogBar.get(), id), STATE_SYSTEM_INVISIBLE) << id;
    EXPECT_EQ(StateOf(dialogBar.get(), INDEX_TITLEBAR_CLOSEBUTTON), STATE_SYSTEM_NORMAL);
    VARIANT end;
    EXPECT_EQ(dialogBar->accNavigate(NAVDIR_FIRSTCHILD, winutil::ChildVariant(CHILDID_SELF), &end),
              S_OK);
    EXPECT_EQ(end.lVal, INDEX_TITLEBAR_CLOSEBUTTON);
    EXPECT_EQ(dialogBar->accNavigate(NAVDIR_PREVIOUS,
                                     winutil::ChildVariant(INDEX_TITLEBAR_CLOSEBUTTON), &end),
              S_FALSE);
    EXPECT_EQ(end.vt, VT_EMPTY);

    // Hidden, the whole title bar is.
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(StateOf(dialogBar.get()), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE);
    EXPECT_EQ(StateOf(dialogBar.get(), INDEX_TITLEBAR_CLOSEBUTTON), STATE_SYSTEM_INVISIBLE);
}

TEST_F(Accessibility, NavigationWalksTheShownButtonsInARow) {
    HWND h = MakeWindow(100, 100, 400, 300);
    Com<IAccessible> titleBar;
    TitleBarOf(h, titleBar);
    const long self = CHILDID_SELF, min = INDEX_TITLEBAR_MINBUTTON, max = INDEX_TITLEBAR_MAXBUTTON,
               close = INDEX_TITLEBAR_CLOSEBUTTON;
    const struct {
        LONG Dir;
        long Start;
        HRESULT Result;
        long End; // 0: VT_EMPTY
    } cases[] = {
        {NAVDIR_FIRSTCHILD, self, S_OK, min},
        {NAVDIR_LASTCHILD, self, S_OK, close},
        {NAVDIR_NEXT, min, S_OK, max},
        {NAVDIR_RIGHT, max, S_OK, close}, // past the help button, which is not shown
        {NAVDIR_LEFT, close, S_OK, max},
        {NAVDIR_PREVIOUS, max, S_OK, min},
        {NAVDIR_PREVIOUS, min, S_FALSE, 0},
        {NAVDIR_NEXT, close, S_FALSE, 0},
        {NAVDIR_UP, min, S_FALSE, 0},
        {NAVDIR_DOWN, close, S_FALSE, 0},
        {NAVDIR_NEXT, self, S_FALSE, 0}, // the title bar's siblings are the window's business
        {NAVDIR_FIRSTCHILD, min, E_INVALIDARG, 0},
        {NAVDIR_MIN, min, E_INVALIDARG, 0},
        {NAVDIR_MAX, min, E_INVALIDARG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.Dir) + " from " + std::to_string(c.Start));
        VARIANT end;
        end.vt = VT_BSTR;
        EXPECT_EQ(titleBar->accNavigate(c.Dir, winutil::ChildVariant(c.Start), &end), c.Result);
        if (c.End) {
            EXPECT_EQ(end.vt, VT_I4);
            EXPECT_EQ(end.lVal, c.End);
        } else {
            EXPECT_EQ(end.vt, VT_EMPTY);
        }
    }

    // Mirrored, the row runs close, maximise, minimise from the left: left and right follow
    // the screen, next and previous the ids.
    HWND mirrored =
        MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_LAYOUTRTL);
    Com<IAccessible> mirroredBar;
    TitleBarOf(mirrored, mirroredBar);
    const struct {
        LONG Dir;
        long Start, End;
    } mirroredCases[] = {
        {NAVDIR_RIGHT, close, max}, {NAVDIR_RIGHT, max, min},      {NAVDIR_LEFT, min, max},
        {NAVDIR_NEXT, min, max},    {NAVDIR_PREVIOUS, close, max},
    };
    for (const auto& c : mirroredCases) {
        SCOPED_TRACE("mirrored, direction " + std::to_string(c.Dir) + " from " +
                     std::to_string(c.Start));
        VARIANT end;
        EXPECT_EQ(mirroredBar->accNavigate(c.Dir, winutil::ChildVariant(c.Start), &end), S_OK);
        EXPECT_EQ(end.lVal, c.End);
    }
    VARIANT end;
    EXPECT_EQ(mirroredBar->accNavigate(NAVDIR_LEFT, winutil::ChildVariant(close), &end), S_FALSE);
}

// ---- Default actions and an object outliving its window ---------------------------------------

TEST_F(Accessibility, DefaultActionsPostTheButtonsCommands) {
    HWND h = MakeWindow(100, 100, 400, 300);
    Com<IAccessible> titleBar;
    TitleBarOf(h, titleBar);

    // Posted: nothing happens until the queue is pumped.
    ClearLog();
    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_MINBUTTON)), S_OK);
    EXPECT_TRUE(Seen({WM_SYSCOMMAND}).empty());
    EXPECT_FALSE(IsIconic(h));
    sim::PumpMessages();
    EXPECT_EQ(Seen({WM_SYSCOMMAND}), (std::vector<Msg>{{h, WM_SYSCOMMAND, SC_MINIMIZE, 0}}));
    EXPECT_TRUE(IsIconic(h));

    ShowWindow(h, SW_RESTORE);
    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_MAXBUTTON)), S_OK);
    sim::PumpMessages();
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_EQ(TextOf(&IAccessible::get_accName, titleBar.get(), INDEX_TITLEBAR_MAXBUTTON).Value,
              u"Restore");
    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_MAXBUTTON)), S_OK);
    sim::PumpMessages();
    EXPECT_FALSE(IsZoomed(h));

    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_HELPBUTTON)),
              DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(CHILDID_SELF)),
              DISP_E_MEMBERNOTFOUND);

    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_CLOSEBUTTON)),
              S_OK);
    EXPECT_TRUE(IsWindow(h));
    sim::PumpMessages();
    EXPECT_FALSE(IsWindow(h));

    // The client still holds the object; it answers that its window is gone.
    VARIANT v;
    EXPECT_EQ(titleBar->get_accRole(winutil::ChildVariant(CHILDID_SELF), &v), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(v.vt, VT_EMPTY);
    long count = -1, x, y, cx, cy;
    EXPECT_EQ(titleBar->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(titleBar->accLocation(&x, &y, &cx, &cy, winutil::ChildVariant(CHILDID_SELF)),
              CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(TextOf(&IAccessible::get_accName, titleBar.get(), INDEX_TITLEBAR_CLOSEBUTTON).Result,
              CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(titleBar->accHitTest(200, 110, &v), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(titleBar->accDoDefaultAction(winutil::ChildVariant(INDEX_TITLEBAR_CLOSEBUTTON)),
              CO_E_OBJNOTCONNECTED);
    IDispatch* parent = nullptr;
    EXPECT_EQ(titleBar->get_accParent(&parent), CO_E_OBJNOTCONNECTED);
    Com<IUnknown> unknown;
    EXPECT_EQ(titleBar->QueryInterface(IID_IUnknown, unknown.out()), S_OK)
        << "COM itself still works";
}

// ---- Events -------------------------------------------------------------------------------------

TEST_F(Accessibility, NotifyWinEventReachesTheSinkUntilTheDesktopIsReset) {
    HWND h = MakeWindow(100, 100, 400, 300);
    struct Event {
        DWORD Id;
        HWND Window;
        LONG Object, Child;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;
    sim::SetWinEventSink([&](DWORD AEvent, HWND AWindow, LONG AObject, LONG AChild) {
        events.push_back({AEvent, AWindow, AObject, AChild});
    });
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, h, OBJID_TITLEBAR, INDEX_TITLEBAR_MINBUTTON);
    NotifyWinEvent(EVENT_OBJECT_FOCUS, h, OBJID_CLIENT, CHILDID_SELF);
    EXPECT_EQ(events, (std::vector<Event>{
                          {EVENT_OBJECT_STATECHANGE, h, OBJID_TITLEBAR, INDEX_TITLEBAR_MINBUTTON},
                          {EVENT_OBJECT_FOCUS, h, OBJID_CLIENT, CHILDID_SELF},
                      }));
    sim::ResetDesktop();
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, nullptr, OBJID_WINDOW, CHILDID_SELF);
    EXPECT_EQ(events.size(), 2u);
}

} // namespace
