// The standard title bar object (OBJID_TITLEBAR), as the system documents its title bar:
//
//   child  part            name                     role          shown by this frame
//   0      the title bar   none; its value is the   TITLEBAR      with a caption
//                          window's text
//   1      IME button      "IME"                    PUSHBUTTON    never
//   2      minimise        "Minimize"               PUSHBUTTON    minimise or maximise box
//   3      maximise        "Maximize", "Restore"    PUSHBUTTON    minimise or maximise box
//   4      context help    "Context help"           PUSHBUTTON    never
//   5      close           "Close"                  PUSHBUTTON    system menu
//
// The count is always five; a part the window does not show is STATE_SYSTEM_INVISIBLE, a
// disabled one STATE_SYSTEM_UNAVAILABLE, the one the frame shows pushed STATE_SYSTEM_PRESSED.
// The title bar covers the caption band but for the window menu's icon. In a mirrored frame
// (WS_EX_LAYOUTRTL) the parts keep their ids and report where they are on the screen: the
// buttons at the left end, the icon at the right. Every rectangle and
// state, and the command a button gives, come from the frame itself (FrameLayoutOf and the
// caption button functions), in whatever look it is drawn. A shown, enabled button's default
// action is "Press", which posts its WM_SYSCOMMAND to the window as a click would send it.
// The title bar itself is focusable but never focused, and has no default action.
#include "accessibility/std_accessible.h"
#include "frame/frame.h"
#include "gdi/rect_math.h"

namespace winapi::detail {

namespace {

// The frame's hit code for a child, 0 for the parts this frame never draws.
LRESULT HitCodeOf(long AChild) {
    switch (AChild) {
    case INDEX_TITLEBAR_MINBUTTON:
        return HTMINBUTTON;
    case INDEX_TITLEBAR_MAXBUTTON:
        return HTMAXBUTTON;
    case INDEX_TITLEBAR_CLOSEBUTTON:
        return HTCLOSE;
    default:
        return 0;
    }
}

class TitleBarObject final : public StdAccessible {
public:
    using StdAccessible::StdAccessible;

protected:
    long ChildCount() const override { return CCHILDREN_TITLEBAR; }

    LONG Role(long AChild) const override {
        return AChild == CHILDID_SELF ? ROLE_SYSTEM_TITLEBAR : ROLE_SYSTEM_PUSHBUTTON;
    }

    LONG State(const Window& AWindow, long AChild) const override {
        const FrameLayout layout = FrameLayoutOf(AWindow);
        if (!AWindow.Visible() || !layout.HasCaption)
            return AChild == CHILDID_SELF ? STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_INVISIBLE
                                          : STATE_SYSTEM_INVISIBLE;
        if (AChild == CHILDID_SELF)
            return STATE_SYSTEM_FOCUSABLE;
        const LRESULT hit = HitCodeOf(AChild);
        if (hit == 0 || Empty(CaptionButtonRect(layout, hit)))
            return STATE_SYSTEM_INVISIBLE;
        LONG state = STATE_SYSTEM_NORMAL;
        if (!CaptionButtonEnabled(layout, hit))
            state |= STATE_SYSTEM_UNAVAILABLE;
        if (PushedCaptionButton(AWindow.Handle) == hit)
            state |= STATE_SYSTEM_PRESSED;
        return state;
    }

    // The English system's names; the maximise button is named for what it does now.
    AccText Name(const Window& AWindow, long AChild) const override {
        switch (AChild) {
        case CHILDID_SELF:
            return AccText::Unsupported();
        case INDEX_TITLEBAR_IMEBUTTON:
            return AccText::Of(u"IME");
        case INDEX_TITLEBAR_HELPBUTTON:
            return AccText::Of(u"Context help");
        default:
            break;
        }
        switch (CaptionButtonCommand(AWindow, HitCodeOf(AChild))) {
        case SC_MINIMIZE:
            return AccText::Of(u"Minimize");
        case SC_MAXIMIZE:
            return AccText::Of(u"Maximize");
        case SC_RESTORE:
            return AccText::Of(u"Restore");
        default:
            return AccText::Of(u"Close");
        }
    }

    AccText Value(const Window& AWindow, long AChild) const override {
        return AChild == CHILDID_SELF ? AccText::Of(AWindow.Text) : AccText::Unsupported();
    }

    RECT Location(const Window& AWindow, long AChild) const override {
        const FrameLayout layout = FrameLayoutOf(AWindow);
        if (!layout.HasCaption)
            return {};
        RECT r{};
        if (AChild == CHILDID_SELF) {
            r = layout.Caption;
            if (layout.HasIcon && layout.Mirrored)
                r.right = layout.Icon.left;
            else if (layout.HasIcon)
                r.left = layout.Icon.right;
        } else if (const LRESULT hit = HitCodeOf(AChild)) {
            r = CaptionButtonRect(layout, hit);
        }
        return Empty(r) ? RECT{} : Offset(r, AWindow.Rect.left, AWindow.Rect.top);
    }

    AccText DefaultAction(const Window& AWindow, long AChild) const override {
        if (AChild == CHILDID_SELF)
            return AccText::Unsupported();
        return Pressable(AWindow, AChild) ? AccText::Of(u"Press") : AccText::None();
    }

    // Posted, not sent: the client's call returns before the window acts, as on the real
    // system, where the client runs in another process.
    HRESULT DoDefaultAction(const Window& AWindow, long AChild) const override {
        if (AChild == CHILDID_SELF || !Pressable(AWindow, AChild))
            return DISP_E_MEMBERNOTFOUND;
        const WPARAM command = CaptionButtonCommand(AWindow, HitCodeOf(AChild));
        return PostMessageW(AWindow.Handle, WM_SYSCOMMAND, command, 0) ? S_OK : E_FAIL;
    }

    long ChildAt(const Window& AWindow, POINT APoint) const override {
        for (long child = 1; child <= CCHILDREN_TITLEBAR; ++child) {
            const RECT r = Location(AWindow, child);
            if (Shown(AWindow, child) && PtInRect(&r, APoint))
                return child;
        }
        return CHILDID_SELF;
    }

    // The buttons lie in a row in the order of their ids, from the left, or from the right in a
    // mirrored frame: next and previous follow the ids, left and right the screen. The parts
    // not shown are passed over.
    long Neighbour(const Window& AWindow, long ANavDir, long AStart) const override {
        const long rightward = FrameLayoutOf(AWindow).Mirrored ? -1 : +1;
        switch (ANavDir) {
        case NAVDIR_FIRSTCHILD:
            return NextShown(AWindow, 0, +1);
        case NAVDIR_LASTCHILD:
            return NextShown(AWindow, CCHILDREN_TITLEBAR + 1, -1);
        case NAVDIR_NEXT:
            return NextShown(AWindow, AStart, +1);
        case NAVDIR_PREVIOUS:
            return NextShown(AWindow, AStart, -1);
        case NAVDIR_RIGHT:
            return NextShown(AWindow, AStart, rightward);
        case NAVDIR_LEFT:
            return NextShown(AWindow, AStart, -rightward);
        default:
            return 0;
        }
    }

    bool HasParent() const override { return true; }

private:
    bool Shown(const Window& AWindow, long AChild) const {
        return !(State(AWindow, AChild) & STATE_SYSTEM_INVISIBLE);
    }
    bool Pressable(const Window& AWindow, long AChild) const {
        return !(State(AWindow, AChild) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE));
    }
    // The first shown child after AFrom in the direction AStep, 0 for none.
    long NextShown(const Window& AWindow, long AFrom, long AStep) const {
        for (long child = AFrom + AStep; child >= 1 && child <= CCHILDREN_TITLEBAR; child += AStep)
            if (Shown(AWindow, child))
                return child;
        return 0;
    }
};

} // namespace

StdAccessible* NewTitleBarObject(HWND AWindow) {
    return new TitleBarObject(AWindow);
}

} // namespace winapi::detail
