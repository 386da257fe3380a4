// Input translation: the message sequences a move, a press and a release produce, activation
// on a click, capture, double clicks, disabled and transparent windows, the cursor, the
// keyboard, and the input provider the loops wait on.
#include "desktop_fixture.h"
#include "input_sequences.h"

// The raw input pump modal loops use is internal to the desktop.
#include "windows/window_manager.h"

#include <string>

using namespace kivo::test;

namespace {

// The tests feed simulated mouse and key events, pump the queue, and compare what the windows'
// procedures logged. Creating the windows logs messages as well, so SetUp pumps and clears the log
// last, and each test starts from silence.
class Input : public Desktop {
protected:
    // Two overlapping captioned windows: A at (100, 100) 400 × 300, B at (600, 100); B was
    // created last, so it is active. A's caption band is y in [104, 126), its client starts
    // at (104, 126).
    void SetUp() override {
        // The base fixture comes first, since the windows are made on the desktop it prepares.
        Desktop::SetUp();
        A = MakeWindow(100, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE, DblClkClass);
        B = MakeWindow(600, 100, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        sim::PumpMessages();
        ClearLog();
    }
    // Everything the mouse produced, without the activation's restacking and focus noise.
    std::vector<Msg> Seen() const {
        // These messages depend on how windows are restacked and repainted. Leaving them out lets
        // the expected lists hold the input messages and the activation messages alone.
        return Log({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_KILLFOCUS, WM_SETFOCUS, WM_PAINT,
                    WM_ERASEBKGND, WM_NCPAINT});
    }
    // Both handles are replaced whenever SetUp runs, so a test that calls it again must not keep
    // old copies.
    HWND A = nullptr, B = nullptr;
};

// The expected list is a function of the handles because each case runs with newly made windows,
// whose handles are unknown while the table is built.
struct SequenceCase {
    const char* Name;
    std::vector<InputStep> Steps;
    // Built once the windows exist.
    std::function<std::vector<Msg>(HWND A, HWND B)> Expected;
};

TEST_F(Input, MessageSequencesMatchTheRealSystem) {
    // The functions in the table capture this by reference, which works because they are called
    // before the test body ends.
    const LPARAM caption = Pt(200, 110);
    const std::vector<SequenceCase> cases = {
        {"move over the caption",
         {{InputStep::Move, 200, 110}},
         [&](HWND a, HWND) { return MoveOverFrame(a, caption, HTCAPTION); }},
        {"move over the client",
         {{InputStep::Move, 150, 200}},
         [&](HWND a, HWND) {
             // The hit test carries screen coordinates and the move carries client ones: the
             // client starts at (104, 126), so (150, 200) becomes (46, 74).
             return std::vector<Msg>{
                 {a, WM_NCHITTEST, 0, Pt(150, 200)},
                 {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                 {a, WM_MOUSEMOVE, 0, Pt(46, 74)},
             };
         }},
        // A left press on the caption activates only from DefWindowProc's WM_NCLBUTTONDOWN,
        // which these windows' procedure never calls: they stay inactive, as a window that
        // keeps such a press to itself does on Wine (tools/probes).
        {"press and release on the caption of an inactive window that keeps the press",
         {{InputStep::Move, 200, 110}, {InputStep::Down}, {InputStep::Up}},
         [&](HWND a, HWND) {
             // The press and the release each repeat the hit test and WM_SETCURSOR at the
             // unchanged point. WM_MOUSEACTIVATE comes with the press because A is inactive, but
             // no WM_NCACTIVATE or WM_ACTIVATE follows.
             return Join(MoveOverFrame(a, caption, HTCAPTION),
                         {
                             {a, WM_NCHITTEST, 0, caption},
                             {a, WM_MOUSEACTIVATE, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                             {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                             {a, WM_NCLBUTTONDOWN, HTCAPTION, caption},
                             {a, WM_NCHITTEST, 0, caption},
                             {a, WM_SETCURSOR, W(a), MAKELPARAM(HTCAPTION, WM_LBUTTONUP)},
                             {a, WM_NCLBUTTONUP, HTCAPTION, caption},
                         });
         }},
        {"press and release on the caption of the active window",
         {{InputStep::Move, 700, 110}, {InputStep::Down}, {InputStep::Up}},
         [&](HWND, HWND b) {
             // B is already active, so compared with the case above there is no WM_MOUSEACTIVATE.
             const LPARAM p = Pt(700, 110);
             return Join(MoveOverFrame(b, p, HTCAPTION),
                         {
                             {b, WM_NCHITTEST, 0, p},
                             {b, WM_SETCURSOR, W(b), MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)},
                             {b, WM_NCLBUTTONDOWN, HTCAPTION, p},
                             {b, WM_NCHITTEST, 0, p},
                             {b, WM_SETCURSOR, W(b), MAKELPARAM(HTCAPTION, WM_LBUTTONUP)},
                             {b, WM_NCLBUTTONUP, HTCAPTION, p},
                         });
         }},
        {"press in the client of the active window carries MK_LBUTTON",
         {{InputStep::Move, 650, 200},
          {InputStep::Down},
          {InputStep::Move, 660, 210},
          {InputStep::Up}},
         [&](HWND, HWND b) {
             // B's client starts at (604, 126), so (660, 210) becomes (56, 84). MK_LBUTTON is set
             // from the press through the move, and clear in the release, which reports the state
             // after the button went up.
             return std::vector<Msg>{
                 {b, WM_NCHITTEST, 0, Pt(650, 200)},
                 {b, WM_SETCURSOR, W(b), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                 {b, WM_MOUSEMOVE, 0, Pt(46, 74)},
                 {b, WM_NCHITTEST, 0, Pt(650, 200)},
                 {b, WM_SETCURSOR, W(b), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
                 {b, WM_LBUTTONDOWN, MK_LBUTTON, Pt(46, 74)},
                 {b, WM_NCHITTEST, 0, Pt(660, 210)},
                 {b, WM_SETCURSOR, W(b), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
                 {b, WM_MOUSEMOVE, MK_LBUTTON, Pt(56, 84)},
                 {b, WM_NCHITTEST, 0, Pt(660, 210)},
                 {b, WM_SETCURSOR, W(b), MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
                 {b, WM_LBUTTONUP, 0, Pt(56, 84)},
             };
         }},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The test framework has already run SetUp once before the body and runs TearDown once
        // more after it, so both must tolerate these extra calls.
        SetUp(); // a fresh pair of windows for every case
        Play(c.Steps);
        EXPECT_TRUE(sim::PumpMessages());
        // Expected is called only now, with the handles that this round's SetUp stored.
        EXPECT_EQ(Seen(), c.Expected(A, B));
        TearDown();
    }
}

TEST_F(Input, ClickActivationBringsTheWindowToTheTopAndMouseActivateCanRefuse) {
    // B overlaps nothing; put A under B first so the click must restack it.
    SetWindowPos(A, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // This point is in A's client area, so the press should activate A, unlike the caption press
    // in the sequence test.
    sim::MouseMove(200, 200);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), A);
    EXPECT_EQ(GetFocus(), A);
    EXPECT_EQ(sim::WindowsInZOrder().front(), A);

    // The override answers WM_MOUSEACTIVATE alone and gives no value for any other message, so B
    // otherwise behaves as usual.
    Overrides()[B] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE)
            return MA_NOACTIVATE;
        return std::nullopt;
    };
    ClearLog();
    sim::MouseMove(700, 200);
    sim::MouseDown();
    sim::PumpMessages();
    // MA_NOACTIVATE refuses the activation but not the click, so A stays in the foreground while B
    // still gets the button message.
    EXPECT_EQ(GetForegroundWindow(), A);
    EXPECT_EQ(Messages(B).back(), WM_LBUTTONDOWN); // the click still arrives

    Overrides()[B] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_MOUSEACTIVATE)
            return MA_ACTIVATEANDEAT;
        return std::nullopt;
    };
    // The button is still down from the press above. It is released and pumped before the log is
    // cleared, so that what follows is a new press.
    sim::MouseUp();
    sim::PumpMessages();
    ClearLog();
    sim::MouseDown();
    sim::PumpMessages();
    // MA_ACTIVATEANDEAT is the opposite answer: B becomes active, and the press that caused it is
    // dropped.
    EXPECT_EQ(GetForegroundWindow(), B);
    const std::vector<UINT> seen = Messages(B);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), WM_LBUTTONDOWN), seen.end()); // eaten
}

TEST_F(Input, CaptureRoutesEveryMouseMessageToItsWindowInClientCoordinates) {
    // SetCapture returns the window that had the capture before, and here there was none.
    ASSERT_EQ(SetCapture(A), nullptr);
    EXPECT_EQ(GetCapture(), A);
    // Over B, and left of A's client area: A gets client messages with negative coordinates.
    sim::MouseMove(700, 110);
    // This point is outside both windows. Relative to A's client origin (104, 126) it is (-54,
    // -36); the point before it, on B's caption, is (596, -16).
    sim::MouseMove(50, 90);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    const std::vector<Msg> expected = {
        {A, WM_MOUSEMOVE, 0, Pt(596, -16)},
        {A, WM_MOUSEMOVE, 0, Pt(-54, -36)},
        {A, WM_LBUTTONDOWN, MK_LBUTTON, Pt(-54, -36)},
        {A, WM_LBUTTONUP, 0, Pt(-54, -36)},
    };
    // The complete log is compared, so this also shows that no hit test, WM_SETCURSOR or
    // non-client message is produced during capture, not even over B's caption.
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(GetForegroundWindow(), B); // no activation while captured

    ClearLog();
    EXPECT_EQ(SetCapture(B), A);
    // The log is read without pumping: the loser is told during the SetCapture call itself, and
    // the message names the new owner.
    EXPECT_EQ(Log(), (std::vector<Msg>{{A, WM_CAPTURECHANGED, 0, L(B)}}));
    ClearLog();
    EXPECT_TRUE(ReleaseCapture());
    // With no new owner the window parameter is 0.
    EXPECT_EQ(Log(), (std::vector<Msg>{{B, WM_CAPTURECHANGED, 0, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    ClearLog();
    EXPECT_TRUE(ReleaseCapture()); // nothing to release: no message
    EXPECT_TRUE(Log().empty());
}

// Each case makes two clicks and looks at the kind of the second press. Time, distance and hit
// area are varied one at a time, so a failing case points at the condition that broke.
TEST_F(Input, DoubleClicksNeedTimePlaceWindowAndForTheClientCsDblClks) {
    struct Case {
        const char* Name;
        int X, Y;    // where the first press is
        int DX;      // how far the second press moves
        DWORD Pause; // milliseconds between the two clicks
        UINT Second; // the second press's message
    };
    // The pauses 499 and 500 and the shifts 2 and 3 sit on either side of the limits. In the
    // caption a double click is reported even for B, whose class lacks CS_DBLCLKS; in the client
    // that style is needed.
    const Case cases[] = {
        {"caption", 200, 110, 0, 0, WM_NCLBUTTONDBLCLK},
        {"client with CS_DBLCLKS", 200, 200, 0, 0, WM_LBUTTONDBLCLK},
        {"client without CS_DBLCLKS", 700, 200, 0, 0, WM_LBUTTONDOWN},
        {"caption without CS_DBLCLKS", 700, 110, 0, 0, WM_NCLBUTTONDBLCLK},
        {"within the rectangle", 200, 200, 2, 499, WM_LBUTTONDBLCLK},
        {"too slow", 200, 200, 0, 500, WM_LBUTTONDOWN},
        {"too far", 200, 200, 3, 0, WM_LBUTTONDOWN},
        {"first in the caption, then in the client", 200, 125, 0, 0, WM_LBUTTONDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        sim::MouseMove(c.X, c.Y);
        sim::MouseDown();
        sim::MouseUp();
        sim::AdvanceClock(c.Pause);
        // Only the case at y = 125 moves down as well. That is the last caption row, and 127 is in
        // the client; a shift of 2 is still near enough, so it is the change of area that prevents
        // the double click.
        sim::MouseMove(c.X + c.DX, c.Y + (c.Y == 125 ? 2 : 0));
        sim::MouseDown();
        sim::MouseUp();
        sim::PumpMessages();
        std::vector<UINT> presses;
        // Client and non-client presses are collected together, because the two presses of one
        // case may land in different areas.
        for (UINT m : Messages())
            if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_NCLBUTTONDOWN ||
                m == WM_NCLBUTTONDBLCLK)
                presses.push_back(m);
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[1], c.Second);
        TearDown();
    }
    // sim::DoubleClick is one double click; a third press starts over.
    SetUp();
    sim::MouseMove(200, 200);
    sim::DoubleClick();
    // The third press follows at once and at the same place, but the double click has used up the
    // earlier ones, so it counts as a first press.
    sim::MouseDown();
    sim::PumpMessages();
    std::vector<UINT> presses;
    for (UINT m : Messages(A))
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK)
            presses.push_back(m);
    EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

TEST_F(Input, DisabledWindowsGetNoMouseInputAndHideWhatIsBelow) {
    // A popup over A's client area, disabled.
    HWND popup = MakeWindow(150, 150, 100, 100, WS_POPUP | WS_VISIBLE, PlainClass, 0);
    // Disabled after creation, and then pumped and cleared, so the messages of the change itself
    // do not count as input.
    EnableWindow(popup, FALSE);
    sim::PumpMessages();
    ClearLog();
    sim::MouseMove(200, 200);
    sim::MouseDown();
    sim::MouseUp();
    sim::PumpMessages();
    // Nothing at all is logged: the popup gets not even a hit test, and the press does not fall
    // through to A underneath.
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), popup);
}

TEST_F(Input, TransparentWindowsLetTheInputThrough) {
    HWND hint = MakeWindow(150, 150, 100, 100, WS_POPUP | WS_VISIBLE, PlainClass, WS_EX_TOPMOST);
    Overrides()[hint] = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST)
            return HTTRANSPARENT;
        return std::nullopt;
    };
    sim::PumpMessages();
    ClearLog();
    sim::MouseMove(200, 200);
    sim::PumpMessages();
    // The popup is asked once and answers HTTRANSPARENT. A is then hit-tested in turn and gets the
    // cursor message and the move.
    EXPECT_EQ(Messages(hint), (std::vector<UINT>{WM_NCHITTEST}));
    EXPECT_EQ(Messages(A), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}));
    // WindowFromPoint follows the same answer and skips the popup; where there is no window it
    // returns null.
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), A);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
}

// After a window changes under a still cursor the system queues a move at the cursor, so the
// window now under it is hit-tested again; several changes before the next input share it.
TEST_F(Input, WindowChangesUnderAStillCursorBringAMoveAtTheCursor) {
    sim::MouseMove(300, 200); // A's client
    sim::PumpMessages();
    // Created without WS_VISIBLE, so it lies over the cursor position but changes nothing until
    // the first case shows it.
    HWND cover = MakeWindow(250, 150, 100, 100, WS_POPUP, PlainClass, WS_EX_TOPMOST);
    sim::PumpMessages();
    struct Case {
        const char* Name;
        std::function<void()> Change;
        HWND* Under; // the window that hears the move
        POINT Client;
    };
    // The cases run in order on the same windows and build on each other. A's client starts at x =
    // 104, so the cursor is at 300 - 104 = 196; after the move to x = 80 it starts at 84, and the
    // later cases expect 216.
    const Case cases[] = {
        {"a window shown under the cursor",
         [&] { ShowWindow(cover, SW_SHOWNA); },
         &cover,
         {50, 50}},
        {"that window hidden again", [&] { ShowWindow(cover, SW_HIDE); }, &A, {196, 74}},
        {"moved twice, one move",
         [&] {
             SetWindowPos(A, nullptr, 90, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             SetWindowPos(A, nullptr, 80, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         },
         &A,
         {216, 74}},
        {"sized",
         [&] { SetWindowPos(A, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER); },
         &A,
         {216, 74}},
        {"a shown window destroyed",
         [&] {
             ShowWindow(cover, SW_SHOWNA);
             DestroyWindow(cover);
         },
         &A,
         {216, 74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearLog();
        c.Change();
        // The move is queued as soon as the change is made, before anything is pumped.
        EXPECT_TRUE(sim::InputPending());
        sim::PumpMessages();
        // The base class is named because Seen in this fixture hides the one that takes a list of
        // messages to keep.
        const std::vector<Msg> moves =
            LoggedDesktop::Seen({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE});
        // One hit test, one WM_SETCURSOR and one move. The cases that make two changes would have
        // six messages if each change queued its own move.
        ASSERT_EQ(moves.size(), 3u);
        EXPECT_EQ(moves.back(), (Msg{*c.Under, WM_MOUSEMOVE, 0, Pt(c.Client.x, c.Client.y)}));
    }
    // Pumping used up the queued move and did not cause another, so the effect does not feed
    // itself.
    EXPECT_FALSE(sim::InputPending());
}

// TrackMouseEvent's leave tracking: one leave message when the cursor leaves the tracked area
// of the window, at once when it is outside already, none after a cancel.
TEST_F(Input, LeaveTrackingPostsOneLeaveWhenTheCursorLeavesTheArea) {
    struct Case {
        const char* Name;
        POINT Start;
        DWORD Flags;
        POINT Then;
        UINT Expected; // 0: no leave
    };
    // For A, y = 110 is the caption and y = 200 the client. The point (650, 200) is in B's client,
    // and the points at x = 50 are on the bare desktop.
    const Case cases[] = {
        {"caption to client", {200, 110}, TME_LEAVE | TME_NONCLIENT, {200, 200}, WM_NCMOUSELEAVE},
        {"caption along the caption", {200, 110}, TME_LEAVE | TME_NONCLIENT, {300, 112}, 0},
        {"client to caption", {200, 200}, TME_LEAVE, {200, 110}, WM_MOUSELEAVE},
        {"client to the other window", {450, 200}, TME_LEAVE, {650, 200}, WM_MOUSELEAVE},
        {"client to the desktop", {200, 200}, TME_LEAVE, {50, 600}, WM_MOUSELEAVE},
        {"asked while outside already", {50, 600}, TME_LEAVE, {50, 610}, WM_MOUSELEAVE},
        {"cancelled", {200, 200}, TME_LEAVE | TME_CANCEL, {50, 600}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        sim::MouseMove(c.Start.x, c.Start.y);
        sim::PumpMessages();
        // A cancel needs something to cancel, so tracking is started first and the query confirms
        // that it is running.
        if (c.Flags & TME_CANCEL) {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, A, 0};
            ASSERT_TRUE(TrackMouseEvent(&track));
            TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, A, 0};
            ASSERT_TRUE(TrackMouseEvent(&query));
            EXPECT_EQ(query.dwFlags, TME_LEAVE);
        }
        ClearLog();
        // In the cancel case the flags include TME_CANCEL, so this same call ends the tracking
        // instead of starting it.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), c.Flags, A, 0};
        ASSERT_TRUE(TrackMouseEvent(&track));
        sim::MouseMove(c.Then.x, c.Then.y);
        sim::MouseMove(c.Start.x, c.Start.y); // back: tracking has ended, no second leave
        sim::MouseMove(c.Then.x, c.Then.y);
        sim::PumpMessages();
        const std::vector<Msg> leaves = LoggedDesktop::Seen({WM_MOUSELEAVE, WM_NCMOUSELEAVE});
        if (c.Expected == 0) {
            EXPECT_TRUE(leaves.empty());
        } else {
            ASSERT_EQ(leaves.size(), 1u);
            EXPECT_EQ(leaves[0], (Msg{A, c.Expected, 0, 0}));
        }
        // A leave or a cancel ends the tracking; a cursor that never left keeps it.
        const bool kept = c.Expected == 0 && !(c.Flags & TME_CANCEL);
        // A query writes the current tracking into the structure; flags of 0 mean that none is
        // active.
        TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, A, 0};
        ASSERT_TRUE(TrackMouseEvent(&query));
        EXPECT_EQ(query.dwFlags, kept ? c.Flags : 0u);
        if (kept) {
            // The cases share one pair of windows, so tracking that is still running would carry
            // over into the next case.
            TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), c.Flags | TME_CANCEL, A, 0};
            TrackMouseEvent(&cancel);
        }
    }
    TRACKMOUSEEVENT hover{sizeof(TRACKMOUSEEVENT), TME_HOVER, A, HOVER_DEFAULT};
    EXPECT_FALSE(TrackMouseEvent(&hover)); // not simulated, and said so
}

TEST_F(Input, TheCursorIsWhateverWmSetCursorSets) {
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR sizing = LoadCursorW(nullptr, IDC_SIZEWE);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow); // fixed handles
    EXPECT_NE(arrow, sizing);
    // These are the numeric values of IDC_ARROW and IDC_SIZEWE, so the handle leads back to the
    // identifier it was loaded by.
    EXPECT_EQ(sim::CursorId(arrow), 32512);
    EXPECT_EQ(sim::CursorId(sizing), 32644);
    EXPECT_EQ(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(1)), nullptr);
    EXPECT_EQ(sim::CursorId(nullptr), 0);

    // The low word of the parameter is the hit-test code, so A shows an arrow over its client and
    // the sizing cursor elsewhere. Returning TRUE says that the cursor has been set.
    Overrides()[A] = [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_SETCURSOR)
            return std::nullopt;
        SetCursor(LoadCursorW(nullptr, LOWORD(l) == HTCLIENT ? IDC_ARROW : IDC_SIZEWE));
        return TRUE;
    };
    sim::MouseMove(200, 200);
    sim::PumpMessages();
    EXPECT_EQ(sim::CurrentCursor(), arrow);
    EXPECT_EQ(GetCursor(), arrow);
    sim::MouseMove(200, 110);
    sim::PumpMessages();
    EXPECT_EQ(sim::CurrentCursor(), sizing);

    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 200);
    EXPECT_EQ(p.y, 110);
    sim::MouseMove(-20, 5000); // the cursor stays on the screen
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    // The y of 5000 is held at the last row of the screen, 799, and the x of -20 at column 0.
    EXPECT_EQ(p.y, 799);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST_F(Input, KeysGoToTheFocusWindowAndTranslateToCharacters) {
    ASSERT_EQ(GetFocus(), B);
    sim::KeyDown('K');
    sim::KeyUp('K');
    sim::KeyDown(VK_SHIFT);
    // The same virtual key as before, but with Shift still down, so it should translate to a
    // capital letter.
    sim::KeyDown('K');
    sim::PumpMessages();
    std::vector<Msg> keys;
    for (const Msg& m : Log())
        if (m.Message == WM_KEYDOWN || m.Message == WM_KEYUP || m.Message == WM_CHAR)
            keys.push_back(m);
    // The low word is the repeat count, 1. The release also has bits 30 and 31 set, which say that
    // the key was down before and is now going up.
    const std::vector<Msg> expected = {
        {B, WM_KEYDOWN, 'K', 0x00000001}, {B, WM_CHAR, u'k', 0x00000001},
        {B, WM_KEYUP, 'K', 0xC0000001},   {B, WM_KEYDOWN, VK_SHIFT, 0x00000001},
        {B, WM_KEYDOWN, 'K', 0x00000001}, {B, WM_CHAR, u'K', 0x00000001},
    };
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    // The key state is a signed 16-bit value whose top bit means down, so a negative value says
    // the same as testing 0x8000. The second press of K has not been released yet.
    EXPECT_TRUE(GetKeyState('K') < 0);
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    // In the array each key has one byte, so the down bit is 0x80 here.
    EXPECT_TRUE(state[VK_SHIFT] & 0x80);
    EXPECT_FALSE(GetKeyboardState(nullptr));

    // Alt makes system keys.
    ClearLog();
    // Both keys are still held from the first part and are released so that Alt is the only
    // modifier.
    sim::KeyUp(VK_SHIFT);
    sim::KeyUp('K');
    sim::KeyDown(VK_MENU);
    sim::KeyDown(VK_F4);
    sim::PumpMessages();
    std::vector<UINT> sys;
    for (const Msg& m : Log())
        if (m.Message == WM_SYSKEYDOWN)
            sys.push_back(UINT(m.WParam));
    // Alt itself already arrives as a system key, before F4.
    EXPECT_EQ(sys, (std::vector<UINT>{VK_MENU, VK_F4}));
}

TEST_F(Input, LoopsAskTheProviderWhenIdleAndStopWhenInputEnds) {
    int asked = 0;
    // The provider returns true after adding input and false when there is no more. Counting its
    // calls shows which functions consult it.
    sim::SetInputProvider([&] {
        ++asked;
        if (asked == 1) {
            sim::MouseMove(200, 200);
            return true;
        }
        return false;
    });
    EXPECT_TRUE(sim::PumpMessages()); // never asks
    EXPECT_EQ(asked, 0);
    MSG msg;
    // The queue is empty, so this call asks the provider, which adds the move, and then returns
    // that message.
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(msg.hwnd, A);
    EXPECT_EQ(msg.pt.x, 200);
    // The second answer is false, and the loop sees it as WM_QUIT with a zero return value, the
    // usual end of a message loop.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0)); // input has ended
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(asked, 2);
    // A null message pointer is an error, -1, which is different from the 0 that ends a loop.
    EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
}

TEST_F(Input, TheRawPumpOfModalLoopsAsksTheProviderAndKeepsTheButtonState) {
    auto& wm = winapi::detail::WindowManager::Instance();
    int asked = 0;
    // A single call may add several events; here a move and a press arrive together.
    sim::SetInputProvider([&] {
        if (++asked == 1) {
            sim::MouseMove(300, 300);
            sim::MouseDown();
            return true;
        }
        return false;
    });
    ASSERT_TRUE(wm.WaitInput());
    // Peeking does not remove the event: the first TakeInput below still returns the move.
    ASSERT_TRUE(wm.PeekInput());
    EXPECT_EQ(wm.TakeInput()->Type, winapi::detail::InputEvent::Kind::MouseMove);
    const auto press = wm.TakeInput();
    ASSERT_TRUE(press);
    EXPECT_EQ(press->Type, winapi::detail::InputEvent::Kind::ButtonDown);
    EXPECT_EQ(press->Point.x, 300);
    // A loop that took the press raw leaves the button down for everyone else.
    EXPECT_TRUE(GetKeyState(VK_LBUTTON) & 0x8000);
    // Both events have been taken, so waiting asks the provider a second time and its false
    // becomes the result.
    EXPECT_FALSE(wm.WaitInput()); // input has ended
    EXPECT_EQ(asked, 2);
    // With nothing queued, TakeInput returns an empty result instead of waiting.
    EXPECT_FALSE(wm.TakeInput());
    EXPECT_TRUE(Log().empty()); // raw input reaches no window procedure
}

} // namespace
