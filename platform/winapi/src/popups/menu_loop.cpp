// TrackPopupMenu: the menu window the system paints and the modal loop that runs it.
//
// The loop reads raw input itself, as the real menu loop owns the mouse and keyboard while it
// runs, and dispatches everything else (posted messages, painting, timers), so the owner
// keeps receiving messages. When nothing waits it calls the input provider once and then
// looks at its own state again: a script's "choose" or "dismiss" ends the loop before the
// script's next line runs.
//
//   state    event                              next
//   open     move over an item                  open, that item hot
//   open     move outside                       open, nothing hot
//   open     press outside the menu             closed, no choice; the press then goes to
//                                               the window under it, as on the real system
//   open     release over an enabled item       closed, that item's command
//   open     Up / Down                          open, previous / next item hot (wraps)
//   open     Enter                              closed, the hot item's command if enabled
//   open     Escape, Alt, EndMenu, dismiss      closed, no choice
//   open     the mnemonic key of one item       closed, that item's command
//   open     quit, input ended, menu window     closed, no choice (a quit is posted again)
//            destroyed
//
// TPM_LAYOUTRTL makes a right-to-left menu: its window is a mirrored one (WS_EX_LAYOUTRTL), so
// the same painting puts the check and image column at the right, the captions right-aligned
// beside it, the shortcuts at the left and the submenu arrow at the left, pointing left; the
// item images keep their orientation. The owner's direction does not matter, only the flag (as
// on Wine). Microsoft's TrackPopupMenuEx reference says of TPM_LAYOUTRTL only that it is "for
// right-to-left text layout"; Wine 8, which implements it, also exchanges the two alignments
// (probed: tools/probes/rtl_frame_probe.cpp), and the stand-in follows it: a right-to-left menu
// with TPM_LEFTALIGN, where its reader starts, has its right side at x, and with TPM_RIGHTALIGN
// its left side.
#include "popups/menu_model.h"
#include "popups/popup_support.h"
#include "winapi/popups.h"
#include "windows/window_manager.h"
#include "winutil/Dpi.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace winapi::detail {

namespace {

constexpr const WCHAR* MenuClassName = u"#32768";

// Geometry of the menu window at 96 DPI, client coordinates; at another DPI every measure but
// the one-pixel lines scales with it. The client is the whole window: the menu draws its own
// one-pixel border.
constexpr int Inset = 3;           // the border and the padding inside it
constexpr int MinItemHeight = 22;  // the height of an item of the default profile
constexpr int SeparatorHeight = 7; // a separator line with space above and below
constexpr int ShortcutGap = 32;    // between the longest caption and the longest shortcut
constexpr int ArrowRoom = 22;      // right of the shortcuts, where a submenu arrow goes
constexpr int MinWidth = 120;

struct MenuLayout {
    UINT Dpi = USER_DEFAULT_SCREEN_DPI;
    std::vector<RECT> Items; // one rectangle per item
    int GutterWidth = 0;     // the image and check mark column at the left of each item
    int TextLeft = 0;        // captions start here (item-relative)
    int ShortcutRight = 0;   // shortcuts end here (item-relative)
    SIZE Size{};
};

MenuLayout ComputeLayout(const std::vector<MenuItem>& AItems, UINT ADpi) {
    const auto scaled = [ADpi](int AValue) { return winutil::ScaleForDpi(AValue, ADpi); };
    MeasureDC measure(SystemFont::Menu, ADpi);
    int imageWidth = scaled(16), imageHeight = scaled(16);
    for (const MenuItem& item : AItems) {
        BITMAP bm{};
        if (item.Image && GetObjectW(item.Image, sizeof(bm), &bm)) {
            imageWidth = std::max<int>(imageWidth, bm.bmWidth);
            imageHeight = std::max<int>(imageHeight, std::abs(bm.bmHeight));
        }
    }
    int captionWidth = 0, shortcutWidth = 0, textHeight = 0;
    for (const MenuItem& item : AItems) {
        if (item.Separator)
            continue;
        const SIZE caption = measure.Measure(item.Caption());
        const SIZE shortcut = measure.Measure(item.Shortcut(), DT_SINGLELINE | DT_NOPREFIX);
        captionWidth = std::max<int>(captionWidth, caption.cx);
        shortcutWidth = std::max<int>(shortcutWidth, shortcut.cx);
        textHeight = std::max<int>(textHeight, std::max(caption.cy, shortcut.cy));
    }

    MenuLayout layout;
    layout.Dpi = ADpi;
    const int inset = scaled(Inset), arrowRoom = scaled(ArrowRoom);
    layout.GutterWidth = imageWidth + scaled(12);
    layout.TextLeft = layout.GutterWidth + scaled(6);
    int itemWidth = layout.TextLeft + captionWidth +
                    (shortcutWidth ? scaled(ShortcutGap) + shortcutWidth : 0) + arrowRoom;
    itemWidth = std::max(itemWidth, scaled(MinWidth) - 2 * inset);
    layout.ShortcutRight = itemWidth - arrowRoom;
    const int itemHeight =
        std::max({scaled(MinItemHeight), textHeight + scaled(8), imageHeight + scaled(6)});

    int y = inset;
    for (const MenuItem& item : AItems) {
        const int h = item.Separator ? scaled(SeparatorHeight) : itemHeight;
        layout.Items.push_back(RECT{inset, y, inset + itemWidth, y + h});
        y += h;
    }
    layout.Size = SIZE{itemWidth + 2 * inset, y + inset};
    return layout;
}

struct Tracker {
    HWND Window = nullptr;
    HWND Owner = nullptr;
    UINT Flags = 0;
    std::vector<MenuItem> Items;
    MenuLayout Layout;
    int Hot = -1;
    bool Done = false;
    bool Chosen = false;
    UINT Command = 0;
    std::optional<InputEvent> Dismissing; // the press outside that closed the menu
};

Tracker* gTracker = nullptr; // the open menu; the real system runs one menu loop at a time

bool Choosable(const MenuItem& AItem) {
    return !AItem.Separator && !AItem.Disabled() && !AItem.SubMenu;
}

void Choose(Tracker& ATracker, int AIndex) {
    ATracker.Command = ATracker.Items[static_cast<std::size_t>(AIndex)].Id;
    ATracker.Chosen = true;
    ATracker.Done = true;
}

// The item under a screen point, -1 for none or a separator.
int ItemAt(const Tracker& ATracker, POINT AScreen) {
    RECT window{};
    if (!GetWindowRect(ATracker.Window, &window))
        return -1;
    const POINT local{AScreen.x - window.left, AScreen.y - window.top};
    for (std::size_t i = 0; i < ATracker.Items.size(); ++i)
        if (PtInRect(&ATracker.Layout.Items[i], local))
            return ATracker.Items[i].Separator ? -1 : static_cast<int>(i);
    return -1;
}

void SetHot(Tracker& ATracker, int AIndex) {
    if (ATracker.Hot == AIndex)
        return;
    ATracker.Hot = AIndex;
    InvalidateRect(ATracker.Window, nullptr, FALSE);
    UpdateWindow(ATracker.Window);
}

void StepHot(Tracker& ATracker, int ADirection) {
    const int count = static_cast<int>(ATracker.Items.size());
    int index = ATracker.Hot;
    for (int step = 0; step < count; ++step) {
        if (index < 0)
            index = ADirection > 0 ? 0 : count - 1;
        else
            index = (index + ADirection + count) % count;
        if (!ATracker.Items[static_cast<std::size_t>(index)].Separator) {
            SetHot(ATracker, index);
            return;
        }
    }
}

void ChooseByMnemonic(Tracker& ATracker, int AKey) {
    char16_t key = static_cast<char16_t>(AKey);
    if (key >= u'A' && key <= u'Z')
        key = static_cast<char16_t>(key - u'A' + u'a');
    int found = -1;
    for (std::size_t i = 0; i < ATracker.Items.size(); ++i) {
        const MenuItem& item = ATracker.Items[i];
        if (item.Separator || MnemonicOf(item.Caption()) != key)
            continue;
        if (found >= 0) { // shared by several items: only moves the highlight, as the real menu
            SetHot(ATracker, static_cast<int>(i));
            return;
        }
        found = static_cast<int>(i);
    }
    if (found >= 0 && Choosable(ATracker.Items[static_cast<std::size_t>(found)]))
        Choose(ATracker, found);
    else if (found >= 0)
        SetHot(ATracker, found);
}

void HandleInput(Tracker& ATracker, const InputEvent& AEvent) {
    BYTE* keys = WindowManager::Instance().KeyState();
    const int vk = AEvent.Key & 0xFF;
    switch (AEvent.Type) {
    case InputEvent::Kind::MouseMove:
        SetHot(ATracker, ItemAt(ATracker, AEvent.Point));
        break;
    case InputEvent::Kind::ButtonDown: {
        keys[vk] = BYTE((keys[vk] ^ 0x01) | 0x80);
        RECT window{};
        GetWindowRect(ATracker.Window, &window);
        if (!PtInRect(&window, AEvent.Point)) {
            ATracker.Done = true;
            ATracker.Dismissing = AEvent;
        } else
            SetHot(ATracker, ItemAt(ATracker, AEvent.Point));
        break;
    }
    case InputEvent::Kind::ButtonUp: {
        keys[vk] &= BYTE(~0x80);
        const bool selects = vk == VK_LBUTTON || (ATracker.Flags & TPM_RIGHTBUTTON);
        const int index = ItemAt(ATracker, AEvent.Point);
        if (selects && index >= 0 && Choosable(ATracker.Items[static_cast<std::size_t>(index)]))
            Choose(ATracker, index);
        break;
    }
    case InputEvent::Kind::KeyDown:
        keys[vk] = BYTE(((keys[vk] & 0x80) ? keys[vk] : keys[vk] ^ 0x01) | 0x80);
        if (vk == VK_UP || vk == VK_DOWN) {
            StepHot(ATracker, vk == VK_UP ? -1 : 1);
        } else if (vk == VK_RETURN) {
            if (ATracker.Hot >= 0 &&
                Choosable(ATracker.Items[static_cast<std::size_t>(ATracker.Hot)]))
                Choose(ATracker, ATracker.Hot);
        } else if (vk == VK_ESCAPE || vk == VK_MENU) {
            ATracker.Done = true;
        } else if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
            ChooseByMnemonic(ATracker, vk);
        }
        break;
    case InputEvent::Kind::KeyUp:
        keys[vk] &= BYTE(~0x80);
        break;
    }
}

// ---- Painting ----------------------------------------------------------------------------

void DrawCheckMark(HDC ADC, int ACx, int ACy, COLORREF AColor) {
    const winutil::BrushObject guard(CreateSolidBrush(AColor));
    const HBRUSH brush = guard.Get();
    // A tick two pixels thick: a short stroke down to the right, a long one up to the right.
    for (int i = 0; i < 3; ++i) {
        const RECT r{ACx - 4 + i, ACy - 1 + i, ACx - 3 + i, ACy + 2 + i};
        FillRect(ADC, &r, brush);
    }
    for (int i = 0; i < 5; ++i) {
        const RECT r{ACx - 1 + i, ACy + 1 - i, ACx + i, ACy + 4 - i};
        FillRect(ADC, &r, brush);
    }
}

void DrawSubmenuArrow(HDC ADC, int ARight, int ACy, COLORREF AColor) {
    const winutil::BrushObject guard(CreateSolidBrush(AColor));
    for (int i = 0; i < 4; ++i) {
        const RECT r{ARight - 14 + i, ACy - 3 + i, ARight - 13 + i, ACy + 4 - i};
        FillRect(ADC, &r, guard.Get());
    }
}

void DrawItemImage(HDC ADC, HBITMAP AImage, const RECT& ASlot, bool ADisabled) {
    BITMAP bm{};
    if (!GetObjectW(AImage, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return;
    const int width = bm.bmWidth, height = std::abs(bm.bmHeight);
    HDC source = CreateCompatibleDC(ADC);
    if (!source)
        return;
    {
        winutil::SelectedObject select(source, AImage);
        if (select.Selected()) {
            const int x = ASlot.left + (ASlot.right - ASlot.left - width) / 2;
            const int y = ASlot.top + (ASlot.bottom - ASlot.top - height) / 2;
            // A disabled item's image shows faded, as the system greys a menu bitmap.
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(ADisabled ? 96 : 255), AC_SRC_ALPHA};
            AlphaBlend(ADC, x, y, width, height, source, 0, 0, width, height, blend);
        }
    }
    DeleteDC(source);
}

void PaintMenu(HDC ADC, const Tracker& ATracker) {
    const MenuLayout& layout = ATracker.Layout;
    const RECT whole{0, 0, layout.Size.cx, layout.Size.cy};
    FillSolid(ADC, whole, GetSysColor(COLOR_MENU));
    OutlineRect(ADC, whole, GetSysColor(COLOR_BTNSHADOW));

    HFONT font = CreateSystemFont(SystemFont::Menu, layout.Dpi);
    const winutil::FontObject fontGuard(font);
    const winutil::SelectedObject selectFont(ADC, font);
    SetBkMode(ADC, TRANSPARENT);

    for (std::size_t i = 0; i < ATracker.Items.size(); ++i) {
        const MenuItem& item = ATracker.Items[i];
        const RECT& r = layout.Items[i];
        const int cy = (r.top + r.bottom) / 2;
        if (item.Separator) {
            FillSolid(ADC, RECT{r.left + layout.GutterWidth, cy - 1, r.right - 1, cy},
                      GetSysColor(COLOR_BTNSHADOW));
            FillSolid(ADC, RECT{r.left + layout.GutterWidth, cy, r.right - 1, cy + 1},
                      GetSysColor(COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool hot = static_cast<int>(i) == ATracker.Hot;
        if (hot)
            FillSolid(ADC, r, GetSysColor(COLOR_MENUHILIGHT));
        const COLORREF text = item.Disabled() ? GetSysColor(COLOR_GRAYTEXT)
                              : hot           ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                              : GetSysColor(COLOR_MENUTEXT);
        const RECT slot{r.left + 2, r.top + 1, r.left + layout.GutterWidth - 2, r.bottom - 1};
        if (item.Image) {
            if (item.Checked())
                OutlineRect(ADC, slot, GetSysColor(COLOR_HIGHLIGHT));
            DrawItemImage(ADC, item.Image, slot, item.Disabled());
        } else if (item.Checked()) {
            DrawCheckMark(ADC, (slot.left + slot.right) / 2, cy - 1, text);
        }
        SetTextColor(ADC, text);
        RECT captionRect{r.left + layout.TextLeft, r.top, r.left + layout.ShortcutRight, r.bottom};
        const std::u16string caption = item.Caption();
        const UINT reading = (ATracker.Flags & TPM_LAYOUTRTL) ? DT_RTLREADING : 0;
        DrawTextW(ADC, caption.c_str(), static_cast<int>(caption.size()), &captionRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | reading);
        const std::u16string shortcut = item.Shortcut();
        if (!shortcut.empty()) {
            RECT shortcutRect{r.left + layout.TextLeft, r.top, r.left + layout.ShortcutRight,
                              r.bottom};
            DrawTextW(ADC, shortcut.c_str(), static_cast<int>(shortcut.size()), &shortcutRect,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | reading);
        }
        if (item.SubMenu)
            DrawSubmenuArrow(ADC, r.right, cy, text);
    }
}

LRESULT MenuWindowProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    switch (AMsg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(AWnd, &ps);
        // A right-to-left menu's DC is mirrored; its item images keep their orientation.
        if (dc && GetLayout(dc) & LAYOUT_RTL)
            SetLayout(dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
        if (dc && gTracker && gTracker->Window == AWnd)
            PaintMenu(dc, *gTracker);
        EndPaint(AWnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }
}

// Where the menu goes: aligned to (x, y) as the flags ask, then kept on the screen. A menu
// that does not fit on one side opens to the other side of the point when it fits there.
POINT PlaceMenu(int AX, int AY, SIZE ASize, UINT AFlags) {
    const RECT screen = sim::MonitorAt(POINT{AX, AY}).Rect;
    int x = AX, y = AY;
    // Left and right alignment exchanged for a right-to-left menu (see the top).
    const bool rightSide = (AFlags & TPM_CENTERALIGN) == 0 &&
                           ((AFlags & TPM_RIGHTALIGN) != 0) != ((AFlags & TPM_LAYOUTRTL) != 0);
    if (rightSide)
        x -= ASize.cx;
    else if (AFlags & TPM_CENTERALIGN)
        x -= ASize.cx / 2;
    if (AFlags & TPM_BOTTOMALIGN)
        y -= ASize.cy;
    else if (AFlags & TPM_VCENTERALIGN)
        y -= ASize.cy / 2;
    if (x + ASize.cx > screen.right)
        x = AX - ASize.cx >= screen.left ? AX - ASize.cx : screen.right - ASize.cx;
    if (y + ASize.cy > screen.bottom)
        y = AY - ASize.cy >= screen.top ? AY - ASize.cy : screen.bottom - ASize.cy;
    return POINT{std::max<int>(x, screen.left), std::max<int>(y, screen.top)};
}

// Runs the loop until the tracker is done; returns the exit code of a quit it took.
std::optional<WPARAM> RunMenuLoop(Tracker& ATracker) {
    WindowManager& wm = WindowManager::Instance();
    while (!ATracker.Done) {
        if (!wm.Find(ATracker.Window))
            break;
        if (wm.PeekInput()) {
            const std::optional<InputEvent> event = wm.TakeInput();
            if (event)
                HandleInput(ATracker, *event);
            continue;
        }
        MSG msg{};
        if (wm.TakeMessage(msg, nullptr, 0, 0, true)) {
            if (msg.message == WM_QUIT)
                return msg.wParam;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        const sim::InputProvider provider = wm.Provider(); // it may replace itself
        if (!provider || !provider())
            break; // input has ended: the outer loop learns it from the provider too
    }
    return std::nullopt;
}

} // namespace

} // namespace winapi::detail

using namespace winapi::detail;

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    if (!FindMenu(hMenu) || !IsWindow(hWnd) || gTracker)
        return FALSE;
    const bool notify = !(uFlags & TPM_NONOTIFY);
    if (notify) {
        SendMessageW(hWnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu),
                     MAKELPARAM(0, FindMenu(hMenu) && FindMenu(hMenu)->System ? 1 : 0));
    }
    auto exitLoop = [&] {
        if (notify && IsWindow(hWnd))
            SendMessageW(hWnd, WM_EXITMENULOOP, TRUE, 0);
    };
    // The owner may have destroyed the menu or itself while it was being prepared.
    const Menu* menu = FindMenu(hMenu);
    if (!menu || menu->Items.empty() || !IsWindow(hWnd)) {
        exitLoop();
        return FALSE;
    }

    Tracker tracker;
    tracker.Owner = hWnd;
    tracker.Flags = uFlags;
    tracker.Items = menu->Items; // the loop shows what the menu held when it opened
    tracker.Layout = ComputeLayout(tracker.Items, PopupDpi(hWnd));
    const POINT at = PlaceMenu(x, y, tracker.Layout.Size, uFlags);

    EnsureSystemClass(MenuClassName, MenuWindowProc, CS_DROPSHADOW);
    const DWORD direction = (uFlags & TPM_LAYOUTRTL) ? WS_EX_LAYOUTRTL : 0;
    tracker.Window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | direction, MenuClassName,
                                     u"", WS_POPUP, at.x, at.y, tracker.Layout.Size.cx,
                                     tracker.Layout.Size.cy, hWnd, nullptr, nullptr, nullptr);
    if (!tracker.Window) {
        exitLoop();
        return FALSE;
    }
    gTracker = &tracker;
    SetWindowPos(tracker.Window, HWND_TOPMOST, at.x, at.y, tracker.Layout.Size.cx,
                 tracker.Layout.Size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    sim::EmitEvent("menu: " + std::to_string(at.x) + " " + std::to_string(at.y));
    UpdateWindow(tracker.Window);

    const std::optional<WPARAM> quit = RunMenuLoop(tracker);

    gTracker = nullptr;
    if (IsWindow(tracker.Window))
        DestroyWindow(tracker.Window);
    // Ahead of anything queued since: the window under the press hears it once the menu is
    // gone, through the ordinary translation (hit test, activation, button message).
    if (tracker.Dismissing)
        WindowManager::Instance().RequeueInput(*tracker.Dismissing);
    exitLoop();
    if (quit)
        PostQuitMessage(static_cast<int>(*quit));

    if (uFlags & TPM_RETURNCMD)
        return tracker.Chosen ? static_cast<BOOL>(tracker.Command) : 0;
    if (!tracker.Chosen)
        return FALSE;
    if (IsWindow(hWnd))
        PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(tracker.Command), 0), 0);
    return TRUE;
}

BOOL EndMenu() {
    if (!gTracker)
        return FALSE;
    gTracker->Done = true;
    return TRUE;
}

namespace sim {

bool MenuOpen() {
    return gTracker && !gTracker->Done;
}

bool ChooseMenuItem(const std::u16string& AText) {
    if (!MenuOpen())
        return false;
    for (std::size_t i = 0; i < gTracker->Items.size(); ++i) {
        const MenuItem& item = gTracker->Items[i];
        if (!Choosable(item))
            continue;
        const std::u16string caption = item.Caption();
        if (caption == AText || StripMnemonic(caption) == AText) {
            Choose(*gTracker, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

bool DismissMenu() {
    return MenuOpen() && EndMenu() != FALSE;
}

} // namespace sim
