// Popup menus: the menu objects, the menu loop driven by mouse, keyboard and the simulation
// calls, the message box and the hint window.
#include "popups_fixture.h"

#include "winapi/commctrl.h"
#include "winutil/Dib32.h"

#include <gtest/gtest.h>

using namespace kivo::test;

namespace {

constexpr UINT IdNew = 100, IdOpen = 101, IdSave = 102, IdExit = 103;

// New, Open (checked, shortcut), Save, a separator, Exit (disabled).
HMENU MakeFileMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, IdNew, u"&New");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, IdOpen, u"&Open...\tCtrl+O");
    AppendMenuW(menu, MF_STRING, IdSave, u"&Save\tCtrl+S");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, IdExit, u"E&xit");
    return menu;
}

// A 16 × 16 premultiplied image: an opaque blue disc on transparent ground.
HBITMAP MakeDiscImage() {
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = winutil::CreateDib32(16, 16, &pixels);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            pixels[y * 16 + x] = dx * dx + dy * dy <= 14 * 14 ? 0xFF2050E0u : 0u;
        }
    return bitmap;
}

// The centre of row ARow of the open file menu, in screen coordinates: a 3-pixel inset,
// 22-pixel items and a 7-pixel separator (row 3).
POINT ItemCenter(HWND AMenuWindow, int ARow) {
    static constexpr int Centers[] = {14, 36, 58, 72, 87};
    RECT r{};
    GetWindowRect(AMenuWindow, &r);
    return POINT{(r.left + r.right) / 2, r.top + Centers[ARow]};
}

} // namespace

// ---- Menu objects --------------------------------------------------------------------------

TEST_F(PopupDesktop, MenuObjectsRefuseStaleHandlesAndInsertWhereAsked) {
    HMENU menu = MakeFileMenu();
    EXPECT_EQ(GetMenuItemCount(menu), 5);

    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_STRING;
    mii.wID = 200;
    WCHAR text[] = u"Inserted";
    mii.dwTypeData = text;
    EXPECT_TRUE(InsertMenuItemW(menu, 0, TRUE, &mii));       // by position
    EXPECT_TRUE(InsertMenuItemW(menu, IdExit, FALSE, &mii)); // before the Exit command
    EXPECT_FALSE(InsertMenuItemW(menu, 9999, FALSE, &mii));  // no such command
    mii.cbSize = 12;
    EXPECT_FALSE(InsertMenuItemW(menu, 0, TRUE, &mii)); // a record of the wrong size
    EXPECT_EQ(GetMenuItemCount(menu), 7);

    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(AppendMenuW(menu, MF_STRING, 1, u"late"));
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, Owner, nullptr));
    EXPECT_TRUE(Events.empty());
}

// ---- The menu loop ---------------------------------------------------------------------------

TEST_F(PopupDesktop, ChoosingByTextReturnsTheCommandAndClosesTheMenu) {
    HMENU menu = MakeFileMenu();
    bool openDuringLoop = false;
    std::size_t windowsDuringLoop = 0;
    const std::size_t windowsBefore = sim::WindowsInZOrder().size();
    Then([&] {
        openDuringLoop = sim::MenuOpen();
        windowsDuringLoop = sim::WindowsInZOrder().size();
        EXPECT_FALSE(sim::ChooseMenuItem(u"Exit")); // disabled
        EXPECT_FALSE(sim::ChooseMenuItem(u"Nothing"));
        EXPECT_TRUE(sim::ChooseMenuItem(u"Open...")); // '&' markers do not count
    });
    const BOOL result = TrackPopupMenu(menu, TPM_RETURNCMD, 100, 120, 0, Owner, nullptr);
    EXPECT_EQ(result, BOOL(IdOpen));
    EXPECT_TRUE(openDuringLoop);
    EXPECT_EQ(windowsDuringLoop, windowsBefore + 1);
    EXPECT_FALSE(sim::MenuOpen());
    EXPECT_EQ(sim::WindowsInZOrder().size(), windowsBefore);
    EXPECT_EQ(Events, std::vector<std::string>{"menu: 100 120"});
    sim::PumpMessages();
    EXPECT_TRUE(Commands().empty()); // TPM_RETURNCMD posts nothing
    DestroyMenu(menu);
}

TEST_F(PopupDesktop, WithoutReturnCmdTheChoiceArrivesAsWmCommand) {
    HMENU menu = MakeFileMenu();
    Then([] { EXPECT_TRUE(sim::ChooseMenuItem(u"&Save")); });
    EXPECT_EQ(TrackPopupMenu(menu, 0, 10, 10, 0, Owner, nullptr), TRUE);
    sim::PumpMessages();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{IdSave});

    Commands().clear();
    Then([] { EXPECT_TRUE(sim::DismissMenu()); });
    EXPECT_EQ(TrackPopupMenu(menu, 0, 10, 10, 0, Owner, nullptr), FALSE);
    sim::PumpMessages();
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(sim::DismissMenu()); // nothing open any more
    DestroyMenu(menu);
}

struct MenuInputCase {
    const char* Name;
    std::vector<std::function<void(HWND)>> Input; // each gets the menu window
    UINT Expected;
};

TEST_F(PopupDesktop, MouseAndKeyboardDriveTheMenu) {
    auto key = [](int AVk) {
        return [AVk](HWND) {
            sim::KeyDown(AVk);
            sim::KeyUp(AVk);
        };
    };
    auto clickItem = [](int AIndex) {
        return [AIndex](HWND AMenu) {
            const POINT p = ItemCenter(AMenu, AIndex);
            sim::MouseMove(p.x, p.y);
            sim::MouseDown();
            sim::MouseUp();
        };
    };
    auto clickAt = [](int AX, int AY) {
        return [AX, AY](HWND) {
            sim::MouseMove(AX, AY);
            sim::MouseDown();
            sim::MouseUp();
        };
    };
    const std::vector<MenuInputCase> cases = {
        {"down enter", {key(VK_DOWN), key(VK_RETURN)}, IdNew},
        {"down down enter", {key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)}, IdOpen},
        // Up from nothing wraps to the last item, which is disabled: Enter does nothing.
        {"up enter escape", {key(VK_UP), key(VK_RETURN), key(VK_ESCAPE)}, 0},
        // Down skips the separator: New, Open, Save, Exit, then round to New.
        {"down x5 enter",
         {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_RETURN)},
         IdNew},
        {"mnemonic", {key('S')}, IdSave},
        {"escape", {key(VK_ESCAPE)}, 0},
        {"click item", {clickItem(2)}, IdSave},
        {"click disabled then escape", {clickItem(4), key(VK_ESCAPE)}, 0},
        {"click separator then item", {clickItem(3), clickItem(0)}, IdNew},
        {"click far outside", {clickAt(0, 0)}, 0},
        {"press in, release on item",
         {[](HWND AMenu) {
             const POINT a = ItemCenter(AMenu, 0), b = ItemCenter(AMenu, 1);
             sim::MouseMove(a.x, a.y);
             sim::MouseDown();
             sim::MouseMove(b.x, b.y);
             sim::MouseUp();
         }},
         IdOpen},
    };
    HMENU menu = MakeFileMenu();
    for (const MenuInputCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& input : c.Input)
            Then([input] { input(TopWindow()); });
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, Owner, nullptr),
                  BOOL(c.Expected));
        EXPECT_FALSE(StepsLeft());
        while (StepsLeft()) // keep the next case clean when this one failed
            Then([] {});
        sim::PumpMessages(); // a dismissing press goes on to the windows, not to the next menu
    }
    DestroyMenu(menu);
}

// As on the real system: the press that closes the menu is then delivered to the window under
// it, after TrackPopupMenu has returned.
TEST_F(PopupDesktop, APressOutsideDismissesAndIsThenDeliveredToTheWindowUnderIt) {
    HMENU menu = MakeFileMenu();
    int ownerPresses = 0;
    Then([&] {
        sim::MouseMove(200, 200); // the owner's client area
        sim::MouseDown();
        sim::MouseUp();
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 500, 100, 0, Owner, nullptr), 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ownerPresses += msg.hwnd == Owner && msg.message == WM_LBUTTONDOWN;
    EXPECT_EQ(ownerPresses, 1);
    DestroyMenu(menu);
}

TEST_F(PopupDesktop, TheMenuStaysOnTheScreen) {
    HMENU menu = MakeFileMenu();
    RECT shown{};
    Then([&] {
        shown = RectOf(TopWindow());
        sim::DismissMenu();
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 1270, 790, 0, Owner, nullptr);
    // It opens to the left of and above the point, where it fits.
    EXPECT_EQ(shown.right, 1270);
    EXPECT_EQ(shown.bottom, 790);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0], "menu: " + std::to_string(shown.left) + " " + std::to_string(shown.top));
    DestroyMenu(menu);
}

TEST_F(PopupDesktop, AQuitOrADestroyedOwnerEndsTheMenu) {
    HMENU menu = MakeFileMenu();
    Then([] { PostQuitMessage(3); });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, Owner, nullptr), 0);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT); // passed on to the outer loop
    EXPECT_EQ(msg.wParam, 3u);

    // Input that ends (no steps left) closes the menu without a choice.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, Owner, nullptr), 0);
    EXPECT_FALSE(sim::MenuOpen());

    Then([this] { DestroyWindow(Owner); });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, Owner, nullptr), 0);
    EXPECT_FALSE(sim::MenuOpen());
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, Owner, nullptr), FALSE); // no owner
    EXPECT_EQ(Events.size(), 3u); // the last call showed nothing
    DestroyMenu(menu);
}

TEST_F(PopupDesktop, TheMenuPaintsItemsImagesChecksAndTheHotItem) {
    HMENU menu = MakeFileMenu();
    HBITMAP disc = MakeDiscImage();
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP;
    mii.wID = 300;
    WCHAR text[] = u"&Print\tCtrl+P";
    mii.dwTypeData = text;
    mii.hbmpItem = disc;
    ASSERT_TRUE(InsertMenuItemW(menu, 3, TRUE, &mii));

    Image shot;
    RECT where{};
    Then([&] {
        const POINT p = ItemCenter(TopWindow(), 2);
        sim::MouseMove(p.x, p.y); // Save is hot
    });
    Then([&] {
        where = RectOf(TopWindow());
        shot = Crop(Screen(), where);
        sim::DismissMenu();
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 60, 80, 0, Owner, nullptr);
    ASSERT_FALSE(shot.Empty());
    WritePng(shot, OutputPath("popups/menu.png"));

    const auto menuBk = Rgb(GetSysColor(COLOR_MENU)), hot = Rgb(GetSysColor(COLOR_MENUHILIGHT));
    EXPECT_EQ(shot.At(shot.Width - 6, 3 + 11) & 0xFFFFFF, menuBk);          // New, plain
    EXPECT_EQ(shot.At(shot.Width - 6, 3 + 22 * 2 + 2) & 0xFFFFFF, hot);     // Save, hot
    EXPECT_EQ(shot.At(0, 0) & 0xFFFFFF, Rgb(GetSysColor(COLOR_BTNSHADOW))); // the border
    // The disc of Print (item 3) sits centred in the image column.
    const std::uint32_t discCentre = shot.At(3 + 2 + 12, 3 + 22 * 3 + 11) & 0xFFFFFF;
    EXPECT_EQ(discCentre, 0x2050E0u);
    // The check mark of Open draws in the menu text colour somewhere in its image column.
    bool checkDrawn = false;
    for (int y = 3 + 22; y < 3 + 44; ++y)
        for (int x = 3; x < 3 + 28; ++x)
            checkDrawn |= (shot.At(x, y) & 0xFFFFFF) == Rgb(GetSysColor(COLOR_MENUTEXT));
    EXPECT_TRUE(checkDrawn);
    DestroyMenu(menu);
    DeleteObject(disc);
}

TEST_F(PopupDesktop, TpmLayoutRtlMakesARightToLeftMenuWhateverTheOwner) {
    // TPM_LAYOUTRTL exchanges the alignment flags' sides, as Wine does: left alignment puts a
    // right-to-left menu's right side at x. The flag alone turns the menu round: check column at
    // the right, captions right-aligned beside it; a mirrored owner does not.
    HWND mirroredOwner =
        CreateWindowExW(WS_EX_LAYOUTRTL, OwnerClass, u"Mirrored", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        500, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mirroredOwner, nullptr);
    const struct {
        const char* Name;
        UINT Flags;
        bool MirroredOwner;
        bool RightEdgeAtX;
        bool RightToLeft;
    } cases[] = {
        {"left", TPM_LEFTALIGN, false, false, false},
        {"left, mirrored owner", TPM_LEFTALIGN, true, false, false},
        {"right, mirrored owner", TPM_RIGHTALIGN, true, true, false},
        {"left, rtl", TPM_LEFTALIGN | TPM_LAYOUTRTL, false, true, true},
        {"right, rtl", TPM_RIGHTALIGN | TPM_LAYOUTRTL, false, false, true},
        {"left, rtl, mirrored owner", TPM_LEFTALIGN | TPM_LAYOUTRTL, true, true, true},
    };
    HMENU menu = MakeFileMenu();
    ASSERT_GT((Rgb(GetSysColor(COLOR_MENU)) >> 8) & 0xFF, 200u);
    ASSERT_LT((Rgb(GetSysColor(COLOR_MENUTEXT)) >> 8) & 0xFF, 100u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RECT where{};
        Image shot;
        Then([&] {
            where = RectOf(TopWindow());
            shot = Crop(Screen(), where);
            sim::DismissMenu();
        });
        EXPECT_EQ(TrackPopupMenu(menu, c.Flags | TPM_RETURNCMD, 400, 200, 0,
                                 c.MirroredOwner ? mirroredOwner : Owner, nullptr),
                  0);
        ASSERT_FALSE(shot.Empty());
        EXPECT_EQ(c.RightEdgeAtX ? where.right : where.left, 400);
        EXPECT_EQ(where.top, 200);
        if (c.Flags == (TPM_LEFTALIGN | TPM_LAYOUTRTL))
            WritePng(shot, OutputPath("popups/menu_rtl.png"));
        // The text of New (row 0) and the check of Open (row 1): the columns they ink, dark
        // on the light menu (antialiased edges included).
        const auto inked = [&](int ATop, int ABottom) {
            int first = shot.Width, last = -1;
            for (int y = ATop; y < ABottom; ++y)
                for (int x = 1; x < shot.Width - 1; ++x)
                    if (((shot.At(x, y) >> 8) & 0xFF) < 160) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            return std::pair{first, last};
        };
        const auto [newFirst, newLast] = inked(3, 3 + 22);
        ASSERT_GE(newLast, 0);
        const int gutter = 28; // the 16-pixel image column and its padding
        if (c.RightToLeft) {
            EXPECT_GT(newFirst, shot.Width / 2) << "the caption at the right";
            EXPECT_LT(newLast, shot.Width - gutter);
            EXPECT_GT(newLast, shot.Width - gutter - 12) << "beside the check column";
        } else {
            EXPECT_LT(newLast, shot.Width / 2);
            EXPECT_GE(newFirst, gutter);
            EXPECT_LT(newFirst, gutter + 12);
        }
        const auto [checkFirst, checkLast] = inked(3 + 22, 3 + 44);
        ASSERT_GE(checkLast, 0);
        // Open's check mark, and its shortcut at the other end of the item.
        if (c.RightToLeft) {
            EXPECT_GE(checkLast, shot.Width - gutter);
            EXPECT_LT(checkFirst, shot.Width / 2) << "the shortcut at the left";
        } else {
            EXPECT_LT(checkFirst, gutter);
            EXPECT_GT(checkLast, shot.Width / 2) << "the shortcut at the right";
        }
    }
    DestroyMenu(menu);
    DestroyWindow(mirroredOwner);
}

TEST_F(PopupDesktop, SystemMenuFollowsTheWindowState) {
    HMENU sys = GetSystemMenu(Owner, FALSE);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(GetMenuItemCount(sys), 7);
    EXPECT_EQ(GetSystemMenu(Owner, FALSE), sys); // one per window

    auto choosable = [&](const std::u16string& AText) {
        bool chosen = false;
        Then([&] {
            chosen = sim::ChooseMenuItem(AText);
            if (!chosen)
                sim::DismissMenu();
        });
        const BOOL command =
            TrackPopupMenu(GetSystemMenu(Owner, FALSE), TPM_RETURNCMD, 50, 50, 0, Owner, nullptr);
        return chosen ? command : BOOL(-1);
    };
    EXPECT_EQ(choosable(u"Restore"), -1);
    EXPECT_EQ(choosable(u"Maximize"), BOOL(SC_MAXIMIZE));
    EXPECT_EQ(choosable(u"Close"), BOOL(SC_CLOSE));
    ShowWindow(Owner, SW_MAXIMIZE);
    EXPECT_EQ(choosable(u"Restore"), BOOL(SC_RESTORE));
    EXPECT_EQ(choosable(u"Maximize"), -1);
    EXPECT_EQ(choosable(u"Move"), -1);

    EXPECT_EQ(GetSystemMenu(Owner, TRUE), nullptr);
    EXPECT_EQ(GetMenuItemCount(sys), -1); // reverted: the old menu is gone
    EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);
}

// ---- Message boxes ---------------------------------------------------------------------------

TEST_F(PopupDesktop, MessageBoxHeadlessIsConfirmedAtOnce) {
    EXPECT_EQ(MessageBoxW(Owner, u"Button \"New\" clicked!", u"Demo", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, u"two\nlines", nullptr, MB_OK), IDOK);
    EXPECT_EQ(Events,
              (std::vector<std::string>{"message: Button \"New\" clicked!", "message: two lines"}));
    EXPECT_EQ(TopWindow(), Owner); // nothing was shown
}

TEST_F(PopupDesktop, ModalMessageBoxClosesOnOkEnterOrEscape) {
    sim::SetMessageBoxMode(sim::MessageBoxMode::Modal);
    const std::vector<std::pair<const char*, std::function<void(HWND)>>> answers = {
        {"enter", [](HWND) { sim::KeyDown(VK_RETURN); }},
        {"escape", [](HWND) { sim::KeyDown(VK_ESCAPE); }},
        {"click OK",
         [](HWND ABox) {
             RECT r = RectOf(ABox);
             // OK: 75 × 23, 12 from the right of the client, centred in the 42-pixel band.
             const int x = r.right - 4 - 12 - 37, y = r.bottom - 4 - 21;
             sim::MouseMove(x, y);
             sim::MouseDown();
             sim::MouseUp();
         }},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        Events.clear();
        HWND box = nullptr;
        bool ownerEnabled = true;
        Then([&] {
            box = TopWindow();
            ownerEnabled = IsWindowEnabled(Owner);
            // A press outside OK (on the owner) does nothing while the box is up.
            sim::MouseMove(200, 200);
            sim::MouseDown();
            sim::MouseUp();
        });
        Then([&, answer] { answer(box); });
        EXPECT_EQ(MessageBoxW(Owner, u"Saved.", u"Demo", MB_OK), IDOK);
        EXPECT_NE(box, Owner);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(Owner));
        EXPECT_FALSE(IsWindow(box));
        EXPECT_EQ(Events, std::vector<std::string>{"message: Saved."});
        EXPECT_FALSE(StepsLeft());
    }
}

TEST_F(PopupDesktop, ModalMessageBoxPicture) {
    sim::SetMessageBoxMode(sim::MessageBoxMode::Modal);
    Image shot;
    Then([&] {
        const RECT r = RectOf(TopWindow());
        shot = Crop(Screen(), r);
        sim::KeyDown(VK_RETURN);
    });
    MessageBoxW(Owner, u"Button \"New\" has been clicked!", u"Toolbar Demo", MB_OK);
    ASSERT_FALSE(shot.Empty());
    WritePng(shot, OutputPath("popups/message_box.png"));
    // The text area is the window colour, the band below it the button face.
    EXPECT_EQ(shot.At(shot.Width / 2, shot.Height - 4 - 42 - 4) & 0xFFFFFF,
              Rgb(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(shot.At(8, shot.Height - 4 - 10) & 0xFFFFFF, Rgb(GetSysColor(COLOR_BTNFACE)));
}

// A per-monitor aware owner on a 150 % monitor: its menu and its message box are laid out at
// that DPI, every measure of the 96 DPI layout scaled (the inset 5, a separator 11, items of the
// larger font's 22-pixel line and 12 of padding; the box's OK button 113 × 35, 18 from the
// right, centred in a band of 63), and both stay on the owner's monitor.
TEST_F(PopupDesktop, MenusAndMessageBoxesAreLaidOutAtTheirOwnersDpi) {
    sim::GetSettings().Second = {1280, 800, 144};
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    SetWindowPos(Owner, nullptr, 1400, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_EQ(GetDpiForWindow(Owner), 144u);

    HMENU menu = MakeFileMenu();
    RECT shown{};
    POINT save{};
    Then([&] {
        shown = RectOf(TopWindow());
        save = POINT{(shown.left + shown.right) / 2, shown.top + 5 + 2 * 34 + 17};
        sim::MouseMove(save.x, save.y);
        sim::MouseDown();
        sim::MouseUp();
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 1500, 200, 0, Owner, nullptr), BOOL(IdSave));
    EXPECT_EQ(shown.bottom - shown.top, 5 + 4 * 34 + 11 + 5);
    EXPECT_GE(shown.right - shown.left, 180); // the minimum width, 120 at 96
    DestroyMenu(menu);

    sim::SetMessageBoxMode(sim::MessageBoxMode::Modal);
    HWND box = nullptr;
    RECT client{};
    Then([&] {
        box = TopWindow();
        GetClientRect(box, &client);
        POINT ok{client.right - 18 - 113 / 2, client.bottom - 14 - 35 / 2};
        ClientToScreen(box, &ok);
        sim::MouseMove(ok.x, ok.y);
        sim::MouseDown();
        sim::MouseUp();
    });
    EXPECT_EQ(MessageBoxW(Owner, u"Saved.", u"Demo", MB_OK), IDOK);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_FALSE(StepsLeft());
    EXPECT_EQ(client.right, 270); // the minimum width, 180 at 96

    // Near the second monitor's right edge the menu opens leftwards, still on that monitor.
    menu = MakeFileMenu();
    Then([&] {
        shown = RectOf(TopWindow());
        sim::DismissMenu();
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 2550, 790, 0, Owner, nullptr);
    EXPECT_EQ(shown.right, 2550);
    EXPECT_EQ(shown.bottom, 790);
    DestroyMenu(menu);
}

// ---- Hint windows ----------------------------------------------------------------------------

TEST_F(PopupDesktop, HintWindowReportsEachShowAndPaintsInfoColours) {
    InitCommonControls();
    HWND hint = CreateWindowExW(0, TOOLTIPS_CLASSW, u"Open a file", WS_POPUP, 0, 0, 90, 20, Owner,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(GetWindowLongPtrW(hint, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(Events.empty()); // created hidden

    SetWindowPos(hint, HWND_TOPMOST, 300, 250, 90, 20, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(GetForegroundWindow(), Owner); // showing a hint activates nothing
    SetWindowPos(hint, HWND_TOPMOST, 310, 250, 90, 20, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ShowWindow(hint, SW_HIDE);
    SetWindowTextW(hint, u"Save");
    ShowWindow(hint, SW_SHOWNOACTIVATE);
    EXPECT_EQ(Events,
              (std::vector<std::string>{"hint: 300 250 Open a file", "hint: 310 250 Save"}));
    // As the common controls' tooltip, which answers with its (absent) tools' text.
    char16_t text[16] = u"unchanged";
    EXPECT_EQ(GetWindowTextLengthW(hint), 0);
    EXPECT_EQ(GetWindowTextW(hint, text, 16), 0);
    EXPECT_EQ(std::u16string(text), u"");

    const Image shot = Crop(Screen(), RectOf(hint));
    WritePng(shot, OutputPath("popups/hint.png"));
    EXPECT_EQ(shot.At(0, 0) & 0xFFFFFF, Rgb(GetSysColor(COLOR_INFOTEXT)));
    EXPECT_EQ(shot.At(89, 10) & 0xFFFFFF, Rgb(GetSysColor(COLOR_INFOTEXT)));
    EXPECT_EQ(shot.At(80, 10) & 0xFFFFFF, Rgb(GetSysColor(COLOR_INFOBK)));
    bool textDrawn = false;
    for (int x = 4; x < 40; ++x)
        textDrawn |= (shot.At(x, 10) & 0xFFFFFF) != Rgb(GetSysColor(COLOR_INFOBK));
    EXPECT_TRUE(textDrawn);

    // The mouse passes through a hint to the window below it.
    EXPECT_EQ(SendMessageW(hint, WM_NCHITTEST, 0, MAKELPARAM(320, 255)), HTTRANSPARENT);
}
