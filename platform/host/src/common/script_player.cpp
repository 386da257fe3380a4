// One script command, on either platform.
#include "common/script_player.h"

#include "winutil/Dpi.h"
#include "winutil/WindowsVersion.h"

namespace host::detail {

bool IsMainFormCandidate(HWND AWnd) {
    if (!IsWindowVisible(AWnd))
        return false;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(AWnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(AWnd, GWL_EXSTYLE));
    // Message boxes and tool windows are never a program's main form.
    return (style & WS_CAPTION) == WS_CAPTION &&
           !(exStyle & (WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME));
}

bool ScriptTarget::CloseMainForm() {
    FCloseRequested = true;
    HWND main = MainForm();
    if (!main)
        return false;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return true;
}

namespace {

// "stats: gdi G user U rss R peak P", a count the system cannot give written as "-".
std::string StatsLine(const ProcessStats& AStats) {
    auto count = [](const std::optional<std::size_t>& ACount) {
        return ACount ? std::to_string(*ACount) : std::string("-");
    };
    return "stats: gdi " + count(AStats.GdiObjects) + " user " + count(AStats.UserObjects) +
           " rss " + std::to_string(AStats.ResidentKb) + " peak " + std::to_string(AStats.PeakKb);
}

std::string Numbers(const RECT& ARect) {
    return std::to_string(ARect.left) + " " + std::to_string(ARect.top) + " " +
           std::to_string(ARect.right) + " " + std::to_string(ARect.bottom);
}

// The "layout" lines, all in the main form's window rectangle:
//   layout: window W H client L T R B caption L T R B
//   button: L T R B command|menu|separator     (each caption-bar button, in the bar's order:
//                                              left to right, right to left when mirrored)
// The caption band runs from the frame to the system's caption buttons, as the system metrics
// at the window's DPI place them (three buttons, SM_CXSIZE each, at the client area's right
// edge, its left edge in a mirrored window), or on Windows 10 and 11 where the compositor says
// they are.
void ReportLayout(ScriptTarget& ATarget, HWND AMain) {
    RECT window{}, inWindow{};
    GetWindowRect(AMain, &window);
    winutil::ClientRectInWindow(AMain, inWindow);
    const bool mirrored = (GetWindowLongPtrW(AMain, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    const UINT dpi = winutil::DpiForWindow(AMain);
    const int buttonsWidth = 3 * winutil::MetricForDpi(SM_CXSIZE, dpi);
    RECT caption{inWindow.left, inWindow.top - winutil::MetricForDpi(SM_CYCAPTION, dpi),
                 inWindow.right, inWindow.top};
    RECT buttons{};
    const bool flat = winutil::FlatFrameCaptionButtons(AMain, buttons);
    if (mirrored)
        caption.left = flat ? buttons.right : caption.left + buttonsWidth;
    else
        caption.right = flat ? buttons.left : caption.right - buttonsWidth;
    ATarget.Emit("layout: window " + std::to_string(window.right - window.left) + " " +
                 std::to_string(window.bottom - window.top) + " client " + Numbers(inWindow) +
                 " caption " + Numbers(caption));
    if (!ATarget.RunningProgram().CaptionButtons)
        return;
    using ButtonKind = CaptionButton::Kind;
    for (const CaptionButton& button : ATarget.RunningProgram().CaptionButtons()) {
        const char* kind = button.Type == ButtonKind::Menu        ? "menu"
                           : button.Type == ButtonKind::Separator ? "separator"
                                                                  : "command";
        ATarget.Emit("button: " + Numbers(button.Rect) + " " + kind);
    }
}

} // namespace

bool RunScriptCommand(ScriptTarget& ATarget, const ScriptCommand& ACommand,
                      const std::string& AOutDir, std::string& AError) {
    using Kind = ScriptCommand::Kind;
    auto fail = [&](const std::string& AWhat) {
        AError = "line " + std::to_string(ACommand.Line) + ": " + AWhat;
        return false;
    };
    switch (ACommand.Type) {
    case Kind::Move:
    case Kind::Click:
        ATarget.MoveTo(ACommand.X, ACommand.Y);
        if (ACommand.Type == Kind::Click) {
            ATarget.Press();
            ATarget.Release();
        }
        return true;
    case Kind::Press:
        ATarget.Press();
        return true;
    case Kind::Release:
        ATarget.Release();
        return true;
    case Kind::DblClick:
        ATarget.DoubleClick();
        return true;
    case Kind::Wait:
        ATarget.Wait(ACommand.Milliseconds);
        return true;
    case Kind::Key:
        ATarget.Keys(ACommand.Keys);
        return true;
    case Kind::Stats:
        // For long runs: whether objects or memory pile up (the soak reads these lines).
        ATarget.Emit(StatsLine(ATarget.Stats()));
        return true;
    case Kind::Setting: {
        std::string reason;
        if (!ATarget.ChangeSetting(ACommand, reason))
            return fail("cannot change " + ACommand.Text + ": " + reason);
        return true;
    }
    case Kind::Snap:
        if (!ATarget.Snap(ACommand.Text))
            return fail("cannot write the picture '" + ACommand.Text + "' into '" + AOutDir + "'");
        return true;
    case Kind::Choose:
        if (!ATarget.MenuOpen())
            return fail("no menu is open to choose '" + ACommand.Text + "' from");
        if (!ATarget.ChooseMenuItem(ACommand.Text))
            return fail("the open menu has no enabled item '" + ACommand.Text + "'");
        return true;
    case Kind::Dismiss:
        if (!ATarget.MenuOpen())
            return fail("no menu is open to dismiss");
        ATarget.DismissMenu();
        return true;
    case Kind::WMove:
    case Kind::WClick:
    case Kind::Activate:
    case Kind::Deactivate:
    case Kind::Maximize:
    case Kind::Restore:
    case Kind::Close:
    case Kind::Layout:
        break; // these need the main form
    }

    HWND main = ATarget.MainForm();
    if (!main)
        return fail("there is no main form");
    switch (ACommand.Type) {
    case Kind::WMove:
    case Kind::WClick: {
        RECT r{};
        GetWindowRect(main, &r);
        // The caption starts at the right of a mirrored window: the pixel column X from there.
        const bool mirrored = ACommand.FromCaptionStart &&
                              (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        const int x = mirrored ? r.right - 1 - ACommand.X : r.left + ACommand.X;
        ATarget.MoveTo(x, r.top + ACommand.Y);
        if (ACommand.Type == Kind::WClick) {
            ATarget.Press();
            ATarget.Release();
        }
        break;
    }
    case Kind::Activate:
        SetForegroundWindow(main);
        break;
    case Kind::Deactivate:
        SetForegroundWindow(ATarget.OtherWindow());
        break;
    case Kind::Close:
        ATarget.CloseMainForm();
        break;
    case Kind::Maximize:
    case Kind::Restore:
        PostMessageW(main, WM_SYSCOMMAND,
                     ACommand.Type == Kind::Maximize ? SC_MAXIMIZE : SC_RESTORE, 0);
        break;
    case Kind::Layout:
        ReportLayout(ATarget, main);
        break;
    default:
        break;
    }
    return true;
}

} // namespace host::detail
