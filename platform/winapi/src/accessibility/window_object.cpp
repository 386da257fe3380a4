// The standard objects of a window as a whole (OBJID_WINDOW) and of its client area
// (OBJID_CLIENT), as far as they serve as parents here: role, the window's text as the name,
// the rectangle on the screen, the states of the window. The real window object's children
// (system menu, title bar, menu bar, client area, scroll bars, size grip) are not listed: a
// client reaches the title bar through its own id.
#include "accessibility/std_accessible.h"

namespace winapi::detail {

namespace {

// What the window and its client area share: a name, states and no children.
class WindowPartObject : public StdAccessible {
public:
    using StdAccessible::StdAccessible;

protected:
    // The window's text, read as the system keeps it (InternalGetWindowText), without asking
    // the window procedure.
    AccText Name(const Window& AWindow, long) const override { return AccText::Of(AWindow.Text); }

    LONG State(const Window& AWindow, long) const override {
        LONG state = STATE_SYSTEM_FOCUSABLE;
        if (!AWindow.Visible())
            state |= STATE_SYSTEM_INVISIBLE;
        if (!AWindow.Enabled())
            state |= STATE_SYSTEM_UNAVAILABLE;
        if (WindowManager::Instance().Focus() == AWindow.Handle)
            state |= STATE_SYSTEM_FOCUSED;
        return state;
    }
};

class WindowObject final : public WindowPartObject {
public:
    using WindowPartObject::WindowPartObject;

protected:
    LONG Role(long) const override { return ROLE_SYSTEM_WINDOW; }
    RECT Location(const Window& AWindow, long) const override { return AWindow.Rect; }
};

class ClientObject final : public WindowPartObject {
public:
    using WindowPartObject::WindowPartObject;

protected:
    LONG Role(long) const override { return ROLE_SYSTEM_CLIENT; }
    RECT Location(const Window& AWindow, long) const override { return AWindow.Client; }
    bool HasParent() const override { return true; }
};

} // namespace

StdAccessible* NewWindowObject(HWND AWindow) {
    return new WindowObject(AWindow);
}

StdAccessible* NewClientObject(HWND AWindow) {
    return new ClientObject(AWindow);
}

} // namespace winapi::detail
