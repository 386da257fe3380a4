// Sending, posting and retrieving messages; timers; the window manager's default handling.
//
// Retrieval order, as on the real platform: posted messages, a posted quit, input (translated
// only when it is next), WM_PAINT for a visible window with an update region (a pending
// WM_NCPAINT is sent first), then WM_TIMER for a due timer. WM_PAINT is never queued: it is
// generated as long as the window stays invalid.
#include "windows/window_manager.h"

#include <algorithm>
#include <stdexcept>

namespace winapi::detail {

namespace {

// Filter bounds of 0 and 0 mean no filter, following GetMessageW; otherwise both ends belong to
// the range. A minimum of 0 with a nonzero maximum is an ordinary range.
bool InRange(UINT AMsg, UINT AMin, UINT AMax) {
    return (AMin == 0 && AMax == 0) || (AMsg >= AMin && AMsg <= AMax);
}

// A null window filter takes messages of every window and thread messages too; a given handle must
// be equal, so a message posted with a null window fails it.
bool Matches(const MSG& AMsg, HWND AFilter, UINT AMin, UINT AMax) {
    return (!AFilter || AMsg.hwnd == AFilter) && InRange(AMsg.message, AMin, AMax);
}

bool Overlaps(UINT AMin, UINT AMax, UINT AFirst, UINT ALast) {
    return AMin <= ALast && AMax >= AFirst;
}

// Translating input sends messages (hit tests, activation), so it happens only for a
// retrieval that could take an input message.
bool WantsInput(UINT AMin, UINT AMax) {
    // This must come before the range tests: read as a range, 0 to 0 overlaps none of the input
    // ranges and an unfiltered retrieval would never see input.
    if (AMin == 0 && AMax == 0)
        return true;
    // A filter for WM_TIMER alone (0x0113) lies between the keyboard range, which ends at 0x0109,
    // and the mouse range, which starts at 0x0200, so it leaves the input untranslated.
    return Overlaps(AMin, AMax, WM_NCMOUSEMOVE, 0x00AD) ||
           Overlaps(AMin, AMax, WM_KEYDOWN, 0x0109) || Overlaps(AMin, AMax, WM_MOUSEMOVE, 0x020E);
}

constexpr UINT MinimumTimerElapse = 10; // USER_TIMER_MINIMUM

} // namespace

LRESULT WindowManager::Deliver(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    auto window = Find(AHandle); // keeps the record alive while its procedure runs
    if (!window || !window->WndProc)
        return 0;
    // Read before the watcher and the hook run: if either replaces the window's procedure, this
    // message still goes to the one that was current when delivery began.
    const WNDPROC proc = window->WndProc;
    // Counted before the procedure runs, so messages it sends in turn are counted as well.
    // Messages to unknown windows or windows without a procedure have already returned and are not
    // counted.
    ++FDelivered;
    if (FShellWatch)
        FShellWatch(AHandle, AMsg);
    if (FHook) {
        const sim::MessageHook hook = FHook; // the hook may replace itself
        hook(AHandle, AMsg, AWParam, ALParam);
    }
    return proc(AHandle, AMsg, AWParam, ALParam);
}

void WindowManager::Post(const MSG& AMsg) {
    FPosted.push_back(AMsg);
}

// A quit is a pending state and not a queue entry: a second call before retrieval replaces the
// exit code, and TakeMessage reports it only once no posted message matches.
void WindowManager::PostQuit(int AExitCode) {
    FQuit = AExitCode;
}

void WindowManager::QueueInput(const InputEvent& AEvent) {
    FInput.push_back(AEvent);
}

// Goes to the front, so an event taken and handed back is the next one out and the input order is
// kept.
void WindowManager::RequeueInput(const InputEvent& AEvent) {
    FInput.push_front(AEvent);
}

// A fake move at the end of the queue already covers the request, so repeated calls add one entry.
// A real event queued after it allows another fake move.
void WindowManager::QueueFakeMove() {
    if (!FInput.empty() && FInput.back().Fake)
        return;
    InputEvent move{InputEvent::Kind::MouseMove, FCursorPos, 0, sim::Ticks()};
    move.Fake = true;
    FInput.push_back(move);
}

// The pointer refers into FInput and is good only until that event is taken.
const InputEvent* WindowManager::PeekInput() const {
    return FInput.empty() ? nullptr : &FInput.front();
}

std::optional<InputEvent> WindowManager::TakeInput() {
    if (FInput.empty())
        return std::nullopt;
    // Copied out first, because popping destroys the queue's element.
    InputEvent event = FInput.front();
    FInput.pop_front();
    // Taken raw by a modal loop, the event still changes the key and button state.
    ApplyKeyState(event);
    return event;
}

// Leaves the event in the queue for PeekInput or TakeInput. The loop asks again because a provider
// may return true without having queued anything; false means there is no provider or it has no
// more to give.
bool WindowManager::WaitInput() {
    while (FInput.empty()) {
        if (!FProvider)
            return false;
        const sim::InputProvider provider = FProvider; // it may replace itself
        if (!provider())
            return false;
    }
    return true;
}

bool WindowManager::TakePaint(MSG& AMsg, HWND AFilter) {
    // A copy, because PaintDueFrame can send WM_NCPAINT, whose handler may reorder, create or
    // destroy windows. Each handle is looked up again for the same reason.
    const std::vector<HWND> order = FZOrder;
    for (HWND handle : order) {
        auto window = Find(handle);
        if (!window || !window->Visible() || (AFilter && AFilter != handle))
            continue;
        if (!PaintDueFrame(handle))
            continue;
        // Tested after the frame is painted, so an update region changed by that handler counts.
        // The region is not cleared here; the same window is reported again until it is validated.
        if (!window->Update.Empty()) {
            AMsg = MSG{handle, WM_PAINT, 0, 0, sim::Ticks(), FCursorPos};
            return true;
        }
    }
    return false;
}

bool WindowManager::TakeTimer(MSG& AMsg, HWND AFilter) {
    const DWORD now = sim::Ticks();
    for (Timer& timer : FTimers) {
        if (AFilter && timer.Window != AFilter)
            continue;
        // The signed difference survives the wrap of the 32-bit tick count: with Due at 0xFFFFFFFB
        // and now at 5 it is 10, so the timer is due, while a plain comparison would say it is
        // not. It holds for distances below 2^31 milliseconds.
        if (static_cast<std::int32_t>(now - timer.Due) < 0)
            continue;
        AMsg = MSG{timer.Window, WM_TIMER,  timer.Id, reinterpret_cast<LPARAM>(timer.Proc),
                   now,          FCursorPos};
        return true;
    }
    return false;
}

// With ARemove false the message found stays where it is, so the next call with the same filter
// can return it again.
bool WindowManager::TakeMessage(MSG& AMsg, HWND AFilter, UINT AMin, UINT AMax, bool ARemove) {
    for (auto it = FPosted.begin(); it != FPosted.end(); ++it) {
        if (Matches(*it, AFilter, AMin, AMax)) {
            AMsg = *it;
            if (ARemove)
                FPosted.erase(it);
            return true;
        }
    }
    // The quit ignores both filters. A filtered retrieval can therefore receive WM_QUIT while
    // posted messages that did not match are still waiting.
    if (FQuit) {
        AMsg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*FQuit), 0, sim::Ticks(), FCursorPos};
        if (ARemove)
            FQuit.reset();
        return true;
    }
    if (WantsInput(AMin, AMax)) {
        // Input is translated one step at a time until a message matches or TranslateInput has
        // nothing more. Results that don't match stay in FReady: with a keyboard filter, a mouse
        // move ahead of a key press is translated, kept for a later call, and the search goes on
        // to the key.
        for (;;) {
            auto it = std::find_if(FReady.begin(), FReady.end(),
                                   [&](const MSG& m) { return Matches(m, AFilter, AMin, AMax); });
            if (it != FReady.end()) {
                AMsg = *it;
                if (ARemove)
                    FReady.erase(it);
                return true;
            }
            MSG translated{};
            if (!TranslateInput(translated))
                break;
            FReady.push_back(translated);
        }
    }
    if (InRange(WM_PAINT, AMin, AMax) && TakePaint(AMsg, AFilter))
        return true;
    if (InRange(WM_TIMER, AMin, AMax) && TakeTimer(AMsg, AFilter)) {
        // Rescheduled from now and not from the old due time, so missed ticks are not made up: a
        // 50 ms timer due at 1000 and taken at 1180 is next due at 1230. A peek skips this and
        // leaves the timer due.
        if (ARemove)
            for (Timer& timer : FTimers)
                if (timer.Window == AMsg.hwnd && timer.Id == AMsg.wParam)
                    timer.Due = sim::Ticks() + timer.Elapse;
        return true;
    }
    return false;
}

// Returns false exactly when AMsg holds WM_QUIT. The provider is asked only when nothing can be
// retrieved, and the whole search is repeated after it, since what it brought may not pass the
// filter.
bool WindowManager::WaitMessage(MSG& AMsg, HWND AFilter, UINT AMin, UINT AMax) {
    for (;;) {
        if (TakeMessage(AMsg, AFilter, AMin, AMax, true))
            return AMsg.message != WM_QUIT;
        const sim::InputProvider provider = FProvider; // it may replace itself
        if (!provider || !provider()) {
            // Input has ended: every loop, modal or not, winds down as on a quit.
            AMsg = MSG{nullptr, WM_QUIT, 0, 0, sim::Ticks(), FCursorPos};
            return false;
        }
    }
}

// A timer is identified by its window and id together; thread timers have a null window. Returns 0
// when the window does not exist.
UINT_PTR WindowManager::AddTimer(HWND AHandle, UINT_PTR AId, UINT AElapse, TIMERPROC AProc) {
    if (AHandle && !Find(AHandle))
        return 0;
    const UINT elapse = std::max(AElapse, MinimumTimerElapse);
    if (!AHandle) {
        // A thread timer gets an id of the system's choosing unless it names one it owns.
        auto own = std::find_if(FTimers.begin(), FTimers.end(),
                                [&](const Timer& t) { return !t.Window && AId && t.Id == AId; });
        // Takes the lowest id free among the thread timers: with 1 and 2 in use the new one is 3,
        // whatever unknown id the caller passed.
        if (own == FTimers.end()) {
            UINT_PTR id = 1;
            while (std::any_of(FTimers.begin(), FTimers.end(),
                               [&](const Timer& t) { return !t.Window && t.Id == id; }))
                ++id;
            AId = id;
        }
    }
    for (Timer& timer : FTimers)
        if (timer.Window == AHandle && timer.Id == AId) {
            // Setting an existing timer again changes it in place and restarts its interval, so a
            // pair of window and id never has two entries.
            timer.Elapse = elapse;
            timer.Proc = AProc;
            timer.Due = sim::Ticks() + elapse;
            return AHandle ? (AId ? AId : 1) : AId;
        }
    FTimers.push_back(Timer{AHandle, AId, elapse, AProc, sim::Ticks() + elapse});
    // A result of 0 would mean failure, so a window timer with id 0 is reported as 1. It is stored
    // as 0, and both WM_TIMER and RemoveTimer use that 0.
    return AHandle ? (AId ? AId : 1) : AId;
}

// Gives the shortest wait, 0 for an overdue timer: one due in 40 ms and one 5 ms late give 0.
// Without timers it returns false and leaves AMilliseconds untouched, which is why the first timer
// is taken without comparing.
bool WindowManager::NextTimerDue(DWORD& AMilliseconds) const {
    const DWORD now = sim::Ticks();
    bool any = false;
    for (const Timer& timer : FTimers) {
        const auto left = static_cast<std::int32_t>(timer.Due - now);
        const DWORD wait = left > 0 ? static_cast<DWORD>(left) : 0;
        if (!any || wait < AMilliseconds)
            AMilliseconds = wait;
        any = true;
    }
    return any;
}

bool WindowManager::RemoveTimer(HWND AHandle, UINT_PTR AId) {
    auto it = std::find_if(FTimers.begin(), FTimers.end(),
                           [&](const Timer& t) { return t.Window == AHandle && t.Id == AId; });
    if (it == FTimers.end())
        return false;
    // WM_TIMER is made at retrieval, so erasing the entry leaves no stale message behind in a
    // queue.
    FTimers.erase(it);
    return true;
}

HBRUSH ClassBackgroundBrush(const WindowClass& AClass) {
    const auto value = reinterpret_cast<std::uintptr_t>(AClass.Background);
    if (value == 0)
        return nullptr;
    // A class may name a system colour plus one in place of a brush, the one keeping colour 0
    // apart from "no brush": COLOR_WINDOW + 1 is 6 and gives the brush of colour 5.
    if (value <= COLOR_MENUBAR + 1)
        return GetSysColorBrush(static_cast<int>(value) - 1);
    return AClass.Background;
}

LRESULT WindowManagerDefault(HWND AHandle, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    WindowManager& wm = WindowManager::Instance();
    // A plain pointer that does not keep the record alive; the cases below don't read it after a
    // call that could destroy the window, and new ones must not either.
    Window* window = wm.Get(AHandle);
    if (!window)
        return 0;
    switch (AMsg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(ALParam);
        StoreWindowText(AHandle, cs ? cs->lpszName : nullptr);
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // WM_NCCALCSIZE comes in two forms: with a nonzero wParam the rectangle is the first of
        // NCCALCSIZE_PARAMS, otherwise lParam points at it directly. Either way the window
        // rectangle is turned into the client rectangle in place.
        RECT* r = AWParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(ALParam)->rgrc[0]
                          : reinterpret_cast<RECT*>(ALParam);
        if (!r)
            return 0;
        const FrameInsets in = FrameInsetsFor(window->Style, window->ExStyle, window->Dpi);
        r->left += in.Left;
        r->top += in.Top;
        // Relies on left having been moved already. A window from 100 to 110 with insets of 8 gets
        // left 108 and right max(108, 102) = 108: an empty client area, not an inverted one.
        r->right = std::max(r->left, r->right - in.Right);
        r->bottom = std::max(r->top, r->bottom - in.Bottom);
        return 0;
    }
    case WM_SETTEXT:
        return StoreWindowText(AHandle, reinterpret_cast<LPCWSTR>(ALParam)) ? TRUE : FALSE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(ALParam);
        if (!buffer || AWParam == 0)
            return 0;
        // The buffer size includes the terminator: with a size of 5, "Window" is cut to four
        // characters plus the null, and 4 is returned. The check for 0 above keeps the subtraction
        // from wrapping.
        const std::size_t n = std::min<std::size_t>(window->Text.size(), AWParam - 1);
        std::copy_n(window->Text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->Text.size());
    case WM_CLOSE:
        DestroyWindow(AHandle);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = window->Class ? ClassBackgroundBrush(*window->Class) : nullptr;
        // Returning 0 tells the sender that the background was not erased.
        if (!brush)
            return 0;
        RECT rc;
        GetClientRect(AHandle, &rc);
        FillRect(reinterpret_cast<HDC>(AWParam), &rc, brush);
        return 1;
    }
    case WM_MOUSEACTIVATE:
        // A left press on the caption activates later, from DefWindowProcW's WM_NCLBUTTONDOWN,
        // as on the real system: a window that keeps such a press to itself stays inactive.
        return LOWORD(ALParam) == HTCAPTION && HIWORD(ALParam) == WM_LBUTTONDOWN ? MA_NOACTIVATE
                                                                                 : MA_ACTIVATE;
    // TRUE lets the change of activation go ahead; for a window being deactivated, FALSE would
    // refuse it.
    case WM_NCACTIVATE:
        return TRUE;
    case WM_ACTIVATE:
        // The high word is nonzero for a minimized window, which must not receive the focus.
        if (LOWORD(AWParam) != WA_INACTIVE && !HIWORD(AWParam))
            SetFocus(AHandle);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty paint validates the window. Without it the update region would remain and
        // TakePaint would produce WM_PAINT without end.
        if (BeginPaint(AHandle, &ps))
            EndPaint(AHandle, &ps);
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace winapi::detail

using winapi::detail::WindowManager;

namespace {
WindowManager& WM() {
    return WindowManager::Instance();
}
constexpr int PumpLimit = 100000;
} // namespace

// Runs the procedure before returning and passes no queue, so it overtakes everything posted.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return WM().Deliver(hWnd, Msg, wParam, lParam);
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // A null window posts to the thread; a stale one is refused.
    if (hWnd && !WM().Get(hWnd))
        return FALSE;
    // Time and cursor position are those of posting, not of retrieval.
    WM().Post(MSG{hWnd, Msg, wParam, lParam, sim::Ticks(), WM().CursorPos()});
    return TRUE;
}

// Calls the procedure directly, without Deliver, so a message passed on to a subclassed procedure
// is neither counted nor shown to the hook a second time.
LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// Has three results: -1 for a null pointer or a stale window, 0 for WM_QUIT, 1 otherwise. A loop
// that only tests for nonzero keeps running on -1.
BOOL GetMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg || (hWnd && !WM().Get(hWnd)))
        return -1;
    return WM().WaitMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax) ? TRUE : FALSE;
}

// Does not wait. WM_QUIT is returned with TRUE like any other message, so the caller has to check
// for it.
BOOL PeekMessageW(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg || (hWnd && !WM().Get(hWnd)))
        return FALSE;
    return WM().TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax,
                            (wRemoveMsg & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

BOOL TranslateMessage(const MSG* lpMsg) {
    // A key pressed with Alt gives WM_SYSCHAR (Alt+Space asks for the system menu), others
    // WM_CHAR.
    const bool sys = lpMsg && lpMsg->message == WM_SYSKEYDOWN && (lpMsg->lParam & (1 << 29));
    // The result tells whether this was a key message, not whether a character came of it: key
    // releases, and F10 pressed without Alt, give TRUE and post nothing.
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && !sys))
        return lpMsg && (lpMsg->message >= WM_KEYDOWN && lpMsg->message <= WM_SYSKEYUP) ? TRUE
                                                                                        : FALSE;
    const int vk = static_cast<int>(lpMsg->wParam);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // Stays 0 for keys that give no character. Control wins over Shift for letters: Ctrl+C gives
    // 3, Shift+C gives 'C', C alone gives 'c'.
    WCHAR ch = 0;
    if (vk >= 'A' && vk <= 'Z')
        ch = control ? WCHAR(vk - 'A' + 1) : shift ? WCHAR(vk) : WCHAR(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !control)
        ch = WCHAR(vk);
    else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB)
        ch = WCHAR(vk);
    // Posted messages are retrieved ahead of input, so the character arrives before the next key
    // is translated.
    if (ch)
        PostMessageW(lpMsg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, ch, lpMsg->lParam);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
    if (!lpMsg)
        return 0;
    // A timer with a callback bypasses Deliver, and with it the window procedure, the hook and the
    // count; this also lets a thread timer work without a window.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam,
                                                   lpMsg->time);
        return 0;
    }
    return WM().Deliver(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void PostQuitMessage(int nExitCode) {
    WM().PostQuit(nExitCode);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    return WM().AddTimer(hWnd, nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    return WM().RemoveTimer(hWnd, uIDEvent) ? TRUE : FALSE;
}

// ---- Simulation ------------------------------------------------------------------------

void sim::SetInputProvider(InputProvider AProvider) {
    WM().SetProvider(std::move(AProvider));
}

std::uint64_t sim::DeliveredMessages() {
    return WM().Delivered();
}

bool sim::NextTimerDue(DWORD& AMilliseconds) {
    return WM().NextTimerDue(AMilliseconds);
}

void sim::SetMessageHook(MessageHook AHook) {
    WM().SetHook(std::move(AHook));
}

// Runs until nothing is retrievable, without asking for more input in this loop; timers not yet
// due are left alone. Returns true when idle and false once WM_QUIT has been taken.
bool sim::PumpMessages() {
    for (int count = 0;; ++count) {
        if (count > PumpLimit)
            throw std::runtime_error("PumpMessages: the queues never became idle (a window "
                                     "that is never validated keeps asking for WM_PAINT)");
        MSG msg;
        if (!WM().TakeMessage(msg, nullptr, 0, 0, true))
            return true;
        if (msg.message == WM_QUIT)
            return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
