// The caption bar from the keyboard. A form without a menu bar has nothing for the keys that
// enter one; the engine gives them its buttons instead, the same for both components.
//
// The system asks for the menu bar with WM_SYSCOMMAND SC_KEYMENU and lParam 0 when F10, or
// Alt alone, is pressed and released. The engine then runs keyboard mode, a modal loop of its
// own as the system's menu bar runs one, until the mode ends:
//   key or event                          effect
//   Left, Right                           the focus to the enabled button on that side,
//                                         round the ends (in a mirrored window Left is the
//                                         next button)
//   Home, End                             the first or the last enabled button
//   Enter, Space                          a click (a drop-down button opens its menu); ends
//   Down, Alt+Down                        a drop-down button opens its menu; ends
//   Escape, F10, Alt pressed and released ends
//   a press of a mouse button, the wheel  ends; the input goes on as usual
//   any other key (Alt+Space, Alt+F4...)  ends; the key goes on as usual
//   the form inactive, hidden, disabled   ends
// Key releases and characters in the mode are swallowed. The focused button shows a cue over
// its picture, and its hint shows after the pause, under the button, as a hovered button's
// does; a thread timer paces the hint, nothing else. The mouse keeps its own hover meanwhile.

#include "KivoCaptionBar.h"

#include <algorithm>

namespace {

// How often keyboard mode looks at the hint's clock.
constexpr UINT kHintStepMs = 50;

bool IsMousePress(UINT AMessage) {
    switch (AMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

bool IsKeyMessage(UINT AMessage) {
    return AMessage == WM_KEYDOWN || AMessage == WM_SYSKEYDOWN || AMessage == WM_KEYUP ||
           AMessage == WM_SYSKEYUP || AMessage == WM_CHAR || AMessage == WM_SYSCHAR;
}

} // namespace

bool TKivoCaptionBar::TakesKeyMenu(const TMessage& AMessage, TCustomForm* AForm) const {
    return FKeyboardAccess && AMessage.LParam == 0 && FKeyFocus < 0 && !Designing() &&
           AForm->HandleAllocated() && GetMenu(AForm->Handle()) == nullptr &&
           IsWindowEnabled(AForm->Handle()) && NextFocusable(-1, 1) >= 0;
}

int TKivoCaptionBar::NextFocusable(int AFrom, int AStep) const {
    const int count = FClient->CaptionButtonCount();
    if (count <= 0)
        return -1;
    int index = AFrom;
    if (index < 0 || index >= count)
        index = AStep > 0 ? -1 : count;
    for (int step = 0; step < count; ++step) {
        index = ((index + AStep) % count + count) % count;
        const TKivoCaptionButton b = FClient->CaptionButton(index);
        if (b.Visible && b.Enabled && !b.Separator && !b.Bounds.IsEmpty())
            return index;
    }
    return -1;
}

void TKivoCaptionBar::MoveKeyboardFocus(int AIndex) {
    const int old = FKeyFocus;
    if (AIndex == old)
        return;
    const std::shared_ptr<bool> alive = FAlive;
    FKeyFocus = AIndex;
    FKeyHintOver = false;
    // Between two buttons with hints the window stays up for the next pause, as the hover's
    // does; otherwise the hint goes.
    if (AIndex >= 0 && HintShowing() && !FClient->CaptionButton(AIndex).Hint.empty())
        RestartHint();
    else
        ReleaseHint();
    // The cue leaves the old button and lands on the new one; the drawing events may free the
    // component.
    if (old >= 0 && old < FClient->CaptionButtonCount())
        FClient->PaintBar(old, false);
    if (*alive && AIndex >= 0)
        FClient->PaintBar(AIndex, false);
    if (*alive && AIndex >= 0)
        NotifyKeyboardFocus();
    if (*alive && AIndex >= 0)
        StepKeyboardHint();
}

void TKivoCaptionBar::StepKeyboardHint() {
    if (FKeyFocus < 0 || FKeyFocus >= FClient->CaptionButtonCount() || FKeyHintOver)
        return;
    TCustomForm* form = FormWithHandle();
    if (form == nullptr)
        return;
    const TKivoCaptionButton b = FClient->CaptionButton(FKeyFocus);
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    // Under the button's start: its left edge, or its right edge in a mirrored window.
    const int x = FMetrics.RightToLeft ? b.Bounds.Right : b.Bounds.Left;
    const TPoint at(window.left + x, window.top + b.Bounds.Bottom + FMetrics.Scale(2));
    const bool showing = HintShowing();
    StepHint(b.Hint, &at);
    // Once expired the hint stays away until the focus moves, as a hovered one does.
    if (showing && !HintWaiting())
        FKeyHintOver = true;
}

void TKivoCaptionBar::RunKeyboardMode(TCustomForm* AForm) {
    const std::shared_ptr<bool> alive = FAlive;
    const HWND window = AForm->Handle();
    FKeyAltDown = false;
    MoveKeyboardFocus(NextFocusable(-1, 1));
    const UINT_PTR timer = SetTimer(nullptr, 0, kHintStepMs, nullptr);

    auto goesOn = [&] {
        return *alive && FForm == AForm && FKeyFocus >= 0 && IsWindow(window) &&
               IsWindowVisible(window) && IsWindowEnabled(window) &&
               GetForegroundWindow() == window;
    };
    // The message that ended the mode and still goes on to its window.
    MSG passOn{};
    bool pass = false;
    while (goesOn()) {
        MSG msg{};
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A quit is the outer loop's: posted again for it, as a modal loop does.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
            StepKeyboardHint();
            continue;
        }
        if (IsKeyMessage(msg.message)) {
            if (!KeyboardKey(msg, AForm, pass)) {
                passOn = msg;
                break;
            }
            continue;
        }
        if (IsMousePress(msg.message)) {
            pass = true;
            passOn = msg;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (timer != 0)
        KillTimer(nullptr, timer);
    if (*alive && FKeyFocus >= 0) {
        MoveKeyboardFocus(-1);
        ReleaseHint();
    }
    if (pass) {
        TranslateMessage(&passOn);
        DispatchMessageW(&passOn);
    }
}

bool TKivoCaptionBar::KeyboardKey(const MSG& AMsg, TCustomForm* AForm, bool& APass) {
    APass = false;
    const auto key = static_cast<int>(AMsg.wParam);
    const bool alt = (AMsg.lParam & (1 << 29)) != 0;
    if (AMsg.message == WM_CHAR || AMsg.message == WM_SYSCHAR)
        return true;
    if (AMsg.message == WM_KEYUP || AMsg.message == WM_SYSKEYUP) {
        // Alt pressed and released with nothing between leaves, as it leaves a menu bar.
        const bool leave = key == VK_MENU && FKeyAltDown;
        FKeyAltDown = false;
        return !leave;
    }
    FKeyAltDown = key == VK_MENU;
    switch (key) {
    case VK_MENU:
    case VK_SHIFT:
    case VK_CONTROL:
        return true;
    case VK_LEFT:
    case VK_RIGHT: {
        // The arrows go where they point: in a mirrored window the next button is to the left.
        const bool forwards = (key == VK_RIGHT) != FMetrics.RightToLeft;
        MoveKeyboardFocus(NextFocusable(FKeyFocus, forwards ? 1 : -1));
        return true;
    }
    case VK_HOME:
    case VK_END:
        MoveKeyboardFocus(NextFocusable(-1, key == VK_HOME ? 1 : -1));
        return true;
    case VK_UP:
        return true;
    case VK_DOWN:
        if (FClient->CaptionButton(FKeyFocus).HasDropDown)
            KeyboardActivate(FKeyFocus, AForm, true);
        return true;
    case VK_RETURN:
    case VK_SPACE:
        if (!alt) {
            KeyboardActivate(FKeyFocus, AForm, false);
            return true;
        }
        break;
    case VK_ESCAPE:
    case VK_F10:
        return false;
    default:
        break;
    }
    APass = true;
    return false;
}

void TKivoCaptionBar::KeyboardActivate(int AIndex, TCustomForm* AForm, bool AMenuOnly) {
    const std::shared_ptr<bool> alive = FAlive;
    const bool menu = FClient->ButtonDropDownMenu(AIndex) != nullptr;
    if (AMenuOnly && !menu)
        return;
    // The cue goes first: what the button does next (a menu, a dialog) is not keyboard mode.
    MoveKeyboardFocus(-1);
    if (!*alive)
        return;
    ReleaseHint();
    ActivateButton(AIndex, AForm);
}

void TKivoCaptionBar::ActivateButton(int AIndex, TCustomForm* AForm) {
    const std::shared_ptr<bool> alive = FAlive;
    // As a press and a release of the mouse would: down, then its menu or its click.
    if (!FClient->Press(AIndex) || !*alive)
        return;
    if (FClient->ButtonDropDownMenu(AIndex) != nullptr) {
        DropDown(AIndex, AForm);
        return;
    }
    if (!FClient->Click(AIndex) || !*alive || FForm != AForm)
        return;
    // The hover is found again where the cursor really is.
    POINT cursor{};
    GetCursorPos(&cursor);
    AForm->Perform(WM_NCHITTEST, 0,
                   MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)));
}

void TKivoCaptionBar::DrawKeyboardCue(const winutil::Dib32DC& ABuffer, TPoint AOrigin,
                                      const TRect& AClip) const {
    if (FKeyFocus < 0 || FKeyFocus >= FClient->CaptionButtonCount() || !ABuffer.Valid())
        return;
    const TRect r = FClient->CaptionButton(FKeyFocus).Bounds.Offset(-AOrigin.X, -AOrigin.Y);
    // Two rings on the button's edge, dark outside and light inside, opaque (alpha 255, so
    // glass shows them too): one of the two reads on every caption, light or dark.
    GdiFlush();
    auto ring = [&](TRect ARing, std::uint32_t AColor) {
        if (ARing.Width() < 2 || ARing.Height() < 2)
            return;
        auto put = [&](int AX, int AY) {
            if (AClip.Contains(TPoint(AX, AY)) && AX < ABuffer.Width() && AY < ABuffer.Height())
                ABuffer.Row(AY)[AX] = AColor;
        };
        for (int x = ARing.Left; x < ARing.Right; ++x) {
            put(x, ARing.Top);
            put(x, ARing.Bottom - 1);
        }
        for (int y = ARing.Top + 1; y < ARing.Bottom - 1; ++y) {
            put(ARing.Left, y);
            put(ARing.Right - 1, y);
        }
    };
    // Each ring a pixel wide at 96 DPI, wider as the form's scale grows.
    const int width = std::max(1, FMetrics.Scale(1));
    for (int i = 0; i < 2 * width; ++i)
        ring(TRect(r.Left + i, r.Top + i, r.Right - i, r.Bottom - i),
             i < width ? 0xFF000000u : 0xFFFFFFFFu);
}
