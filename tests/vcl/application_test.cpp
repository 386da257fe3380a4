// The application object and the screen: creating forms, the message loop and its end,
// errors raised inside window procedures, cursors and hint settings.

#include "forms_fixture.h"

#include "vcl/Graphics.h"

using kivo::test::FormsDesktop;

namespace {

class TfrmApp : public TForm {
public:
    explicit TfrmApp(TComponent* AOwner) : TForm(AOwner) {}
};

// Steps queued with Then run when the message loop has nothing left to do and would wait for
// input. That lets a test act from inside Run, which does not return until the loop ends.
class ApplicationRun : public FormsDesktop {};

TEST_F(ApplicationRun, TheFirstFormCreatedIsTheMainFormAndOwnsTheTaskbarButton) {
    // Set before the forms are created, so that the main form's window gets its taskbar style from
    // the start.
    Application->SetMainFormOnTaskBar(true);
    TfrmApp* first = nullptr;
    TfrmApp* second = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), first);
    EXPECT_TRUE(first->HandleAllocated());
    const auto ex = [](TCustomForm* F) {
        return static_cast<DWORD>(GetWindowLongPtrW(F->Handle(), GWL_EXSTYLE));
    };
    // WS_EX_APPWINDOW is the style that gives a top-level window its own taskbar button. The main
    // form must have it and the second form must not.
    EXPECT_NE(ex(first) & WS_EX_APPWINDOW, 0u);
    EXPECT_EQ(ex(second) & WS_EX_APPWINDOW, 0u);

    delete first; // free notification clears the main form
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->SetMainFormOnTaskBar(false);
}

// What a person sees on the taskbar: with the main form on it, the form's own button with its
// caption; otherwise the application's window's, with the application's title. Either way, the
// form minimised with its caption button comes back from that button, restored and active.
TEST_F(ApplicationRun, AMinimisedMainFormComesBackFromItsTaskbarButton) {
    struct Case {
        bool OnTaskBar;
        std::u16string Text;
    };
    const Case cases[] = {{false, u"Forms test"}, {true, u"Main form"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.OnTaskBar ? "on the taskbar" : "the application's button");
        sim::ShowTaskbar(true);
        Application->SetMainFormOnTaskBar(c.OnTaskBar);
        TfrmApp* form = nullptr;
        Application->CreateForm(form);
        form->SetCaption(u"Main form");
        form->SetBounds(100, 100, 400, 300);
        form->Show();
        sim::PumpMessages();
        // Taken while the form is in its normal state and kept, because the button's rectangle is
        // needed again for the click after minimising.
        const std::vector<sim::TaskbarButton> buttons = sim::TaskbarButtons();
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].Text, c.Text);
        EXPECT_EQ(buttons[0].Window, c.OnTaskBar ? form->Handle() : Application->Handle());
        EXPECT_TRUE(buttons[0].Active);

        // The same command that the minimise button in the caption sends, so the form takes the
        // path a user would cause rather than a direct change of WindowState.
        SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        sim::PumpMessages();
        ASSERT_EQ(form->WindowState(), wsMinimized);
        EXPECT_FALSE(form->Active());
        EXPECT_TRUE(sim::TaskbarButtons()[0].Minimized);

        const RECT r = buttons[0].Rect;
        // The middle of the button, so the click lands on it whatever its size.
        sim::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        sim::MouseDown();
        sim::MouseUp();
        sim::PumpMessages();
        EXPECT_EQ(form->WindowState(), wsNormal);
        EXPECT_TRUE(form->Active());
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        EXPECT_FALSE(sim::TaskbarButtons()[0].Minimized);
        EXPECT_TRUE(sim::TaskbarButtons()[0].Active);

        // The title shows on the button only when the application's window has it. With the main
        // form on the taskbar the form's caption must stay.
        Application->SetTitle(u"Renamed");
        EXPECT_EQ(sim::TaskbarButtons()[0].Text, c.OnTaskBar ? u"Main form" : u"Renamed");
        // The framework calls these once per test, so the loop renews the desktop itself. The last
        // SetUp is matched by the framework's own TearDown. The form pointer is of no use after
        // this.
        TearDown();
        SetUp();
    }
    Application->SetMainFormOnTaskBar(false);
}

// Five ways to end the loop must leave the same state: a direct Close, a posted WM_CLOSE, the
// system command, Release, and input simply running out.
TEST_F(ApplicationRun, RunEndsWhenTheMainFormClosesAndFreesTheForms) {
    struct Case {
        const char* Name;
        std::function<void(TCustomForm*)> Close;
    };
    const Case cases[] = {
        {"Close", [](TCustomForm* F) { F->Close(); }},
        {"WM_CLOSE", [](TCustomForm* F) { PostMessageW(F->Handle(), WM_CLOSE, 0, 0); }},
        {"SC_CLOSE", [](TCustomForm* F) { SendMessageW(F->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Release", [](TCustomForm* F) { F->Release(); }},
        {"input ends", [](TCustomForm*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmApp* form = nullptr;
        Application->CreateForm(form);
        TfrmApp* other = nullptr;
        Application->CreateForm(other);
        bool destroyed = false;
        // The flag lives in the test, not in the form, so it can still be read once Run has freed
        // the form.
        form->SetOnDestroy(TNotifyEvent::FromLambda([&destroyed](TObject*) { destroyed = true; }));
        // Kept apart from the form because the form is gone after Run, when the handle is needed
        // to show that the window went too.
        HWND handle = form->Handle();
        bool shownWhileRunning = false;
        Then([&] {
            // Evaluated before the close. Nothing here calls Show, so a visible window means that
            // Run itself showed the main form.
            shownWhileRunning = IsWindowVisible(handle) && Application->Running();
            c.Close(form);
        });
        // Were the loop to miss the close, this would keep it going until the steps run out.
        Then([] { sim::AdvanceClock(10); });
        Then([] { sim::AdvanceClock(10); });

        Application->Run();

        EXPECT_TRUE(shownWhileRunning);
        EXPECT_TRUE(destroyed);
        EXPECT_TRUE(Application->Terminated());
        EXPECT_FALSE(Application->Running());
        EXPECT_EQ(Application->MainForm(), nullptr);
        // The second form was never closed by the case, so an empty application shows that Run
        // frees the remaining forms as well.
        EXPECT_EQ(Application->ComponentCount(), 0);
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_TRUE(sim::WindowsInZOrder().empty());
        // A fresh desktop for the next case.
        ClearSteps();
        // Steps that the ended loop did not reach have just been dropped, otherwise they would run
        // in the next case.
        TearDown();
        SetUp();
    }
}

TEST_F(ApplicationRun, AnErrorInsideAWindowProcedureIsShownAndTheLoopGoesOn) {
    TfrmApp* form = nullptr;
    Application->CreateForm(form);
    // The replacement passes other messages on to this one. Without it WM_CLOSE would go nowhere
    // and the form would not close.
    const TWndMethod previous = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromLambda([previous](TMessage& AMessage) {
        if (AMessage.Msg == WM_APP)
            throw EInvalidOperation("Something went wrong");
        previous(AMessage);
    }));
    HWND handle = form->Handle();
    Then([handle] { PostMessageW(handle, WM_APP, 0, 0); });
    // A separate step, reached only if the loop is still running after the error. Closing the main
    // form then ends Run.
    Then([handle] { PostMessageW(handle, WM_CLOSE, 0, 0); });
    Application->Run();
    // One entry means that the error was shown once and that the close that followed raised
    // nothing.
    EXPECT_EQ(Events, (std::vector<std::string>{"message: Something went wrong"}));
}

TEST_F(ApplicationRun, OnExceptionTakesTheErrorInsteadOfTheMessageBox) {
    std::vector<String> seen;
    Application->SetOnException(TExceptionEvent::FromLambda(
        [&seen](TObject*, const std::exception& E) { seen.push_back(FromUtf8(E.what())); }));
    auto* form = new TfrmApp(Application);
    HWND handle = form->Handle();
    const TWndMethod original = form->WindowProc();
    // Throws on whatever message arrives, so it may stay in place only for the single message sent
    // next.
    form->SetWindowProc(TWndMethod::FromLambda([](TMessage&) { throw EConvertError("bad"); }));
    // WM_NULL asks nothing of a window, so the error is the sole effect. SendMessageW must return
    // normally, with the exception caught on the way and passed to the event.
    SendMessageW(handle, WM_NULL, 0, 0);
    EXPECT_EQ(seen, std::vector<String>{u"bad"});
    EXPECT_TRUE(Events.empty());
    // Destroying the window sends it further messages, which would each throw if the failing
    // procedure were still in place when the form is deleted.
    form->SetWindowProc(original);
    delete form;
}

TEST_F(ApplicationRun, ProcessMessagesDispatchesWhatIsWaitingAndReturns) {
    auto* form = new TfrmApp(Application);
    int seen = 0;
    const TWndMethod previous = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromLambda([&seen, previous](TMessage& M) {
        if (M.Msg == WM_APP)
            ++seen;
        previous(M);
    }));
    // Posted messages wait in the queue, unlike sent ones, so both are still pending when
    // ProcessMessages starts.
    PostMessageW(form->Handle(), WM_APP, 0, 0);
    PostMessageW(form->Handle(), WM_APP, 0, 0);
    // This step would run if the loop came to wait for input. ProcessMessages must return once the
    // queue is empty, so reaching it is a failure.
    Then([] { ADD_FAILURE() << "ProcessMessages waited for input"; });
    Application->ProcessMessages();
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(Application->Terminated());
    delete form;
}

TEST_F(ApplicationRun, HintSettingsStartAtThePlatformValues) {
    // A new object instead of the global Application, so the values read are those set at
    // construction and not what the fixture or a test has changed.
    TApplication fresh(nullptr);
    EXPECT_EQ(fresh.HintColor(), clInfoBk);
    EXPECT_EQ(fresh.HintPause(), 500);
    EXPECT_EQ(fresh.HintHidePause(), 2500);
    EXPECT_TRUE(fresh.ShowHint());
    EXPECT_FALSE(fresh.MainFormOnTaskBar());
}

// ---- Screen ----------------------------------------------------------------------------------

class ScreenTest : public FormsDesktop {};

// The crDefault and crArrow cursors share the arrow, and crNone has no cursor handle at all.
TEST_F(ScreenTest, CursorsAreTheSystemsStandardCursors) {
    struct Case {
        TCursor Cursor;
        LPCWSTR Id;
    };
    const Case cases[] = {
        {crDefault, IDC_ARROW}, {crArrow, IDC_ARROW},       {crHandPoint, IDC_HAND},
        {crIBeam, IDC_IBEAM},   {crSizeAll, IDC_SIZEALL},   {crHourGlass, IDC_WAIT},
        {crSizeNS, IDC_SIZENS}, {crSizeWE, IDC_SIZEWE},     {crCross, IDC_CROSS},
        {crNo, IDC_NO},         {crSizeNWSE, IDC_SIZENWSE}, {crSizeNESW, IDC_SIZENESW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cursor);
        // The IDC_ constants are small integers cast to string pointers, so casting the pointer
        // back gives the number to compare with.
        EXPECT_EQ(sim::CursorId(Screen->Cursors(c.Cursor)),
                  static_cast<int>(reinterpret_cast<std::uintptr_t>(c.Id)));
    }
    EXPECT_EQ(Screen->Cursors(crNone), nullptr);
    EXPECT_EQ(Screen->Width(), 1280);
    EXPECT_EQ(Screen->Height(), 800);
}

TEST_F(ScreenTest, ScreenCursorOverridesUntilSetBackToDefault) {
    auto* form = new TfrmApp(Application);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    // The form covers 100 to 400 across and 100 to 300 down, so this point is its centre and lies
    // in the client area.
    sim::MouseMove(250, 200);
    sim::PumpMessages();

    Screen->SetCursor(crHourGlass);
    // The new cursor must show at once, without a mouse move in between.
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32514); // IDC_WAIT
    Screen->SetCursor(crDefault);
    // The window under the mouse chose again: the arrow of its client area.
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32512);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(ScreenTest, HintFontIsTheSystemsStatusFont) {
    NONCLIENTMETRICSW metrics{};
    // The call identifies the version of the structure by this size and fails if it is not set
    // beforehand.
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    TFont* font = Screen->HintFont();
    ASSERT_NE(font, nullptr);
    // The expected height is read from the same system settings that the hint font should follow,
    // so the test does not depend on one particular font size.
    EXPECT_EQ(font->Height(), metrics.lfStatusFont.lfHeight);
    EXPECT_EQ(font->Color(), clInfoText);
}

} // namespace
