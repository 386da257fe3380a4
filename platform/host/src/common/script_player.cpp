// One script command, on either platform.
#include "common/script_player.h"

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
    case Kind::Stats:
        // For long runs: whether GDI objects or memory pile up (the soak reads these lines).
        ATarget.ReportStats();
        return true;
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
        ATarget.MoveTo(r.left + ACommand.X, r.top + ACommand.Y);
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
    default:
        break;
    }
    return true;
}

} // namespace host::detail
