// Forms, labels and images: reading a whole form resource, the text path through WindowProc,
// Perform, replacing WindowProc, placement, border styles and painting.

#include "forms_fixture.h"
#include "image_compare.h"

#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/PngImage.h"
#include "vcl/StdCtrls.h"
#include "vcl/Streaming.h"

#include <cstdio>
#include <memory>

using kivo::test::FormsDesktop;

namespace {

// ---- A form with every kind of thing a demonstration form holds -----------------------------

class TfrmResource : public TForm {
public:
    explicit TfrmResource(TComponent* AOwner) : TForm(AOwner) {}

    // The component pointers start null, so ExpectResourceForm can tell a component the reader
    // bound from one it left out. Each name must match both the object's name in the resource text
    // and its Field entry in the registration below.
    TLabel* lbInfo = nullptr;
    TImage* imgHover = nullptr;
    TImageList* ilButtons = nullptr;
    TActionList* alMain = nullptr;
    TAction* acNew = nullptr;
    TPopupMenu* pumMain = nullptr;
    TMenuItem* miNew = nullptr;
    TMenuItem* miExit = nullptr;

    // Counted per instance, which shows that a handler was bound to the very form that was read
    // and not to another form of the same class.
    int NewExecuted = 0;
    int ExitClicked = 0;
    // Loaded records these two values, because by the time a test can look at the form the state
    // during reading has passed.
    bool HandleAtLoaded = false;
    TRect ClientAtLoaded;

    // Both handlers take the sender, as the event type requires, and are found by the name given
    // in the registration, so renaming one means changing its Method entry and the resource text
    // too.
    void acNewExecute(TObject*) { ++NewExecuted; }
    void miExitClick(TObject*) { ++ExitClicked; }

protected:
    // The snapshot is taken before the inherited call, so it shows what reading alone had
    // produced. HandleAllocated is asked first because Handle would itself make a window and hide
    // that none existed.
    void Loaded() override {
        HandleAtLoaded = HandleAllocated();
        if (HandleAtLoaded) {
            RECT r{};
            GetClientRect(Handle(), &r);
            ClientAtLoaded = r;
        }
        TForm::Loaded();
    }
};

// The initializer of this constant runs the registration during static initialization, before a
// test body can read a form. The value itself carries nothing; the lambda only gives the chained
// calls a place at namespace scope.
const bool kRegistered = [] {
    RegisterProperties<TfrmResource, TForm>()
        .Method("acNewExecute", &TfrmResource::acNewExecute)
        .Method("miExitClick", &TfrmResource::miExitClick)
        .Field("lbInfo", &TfrmResource::lbInfo)
        .Field("imgHover", &TfrmResource::imgHover)
        .Field("ilButtons", &TfrmResource::ilButtons)
        .Field("alMain", &TfrmResource::alMain)
        .Field("acNew", &TfrmResource::acNew)
        .Field("pumMain", &TfrmResource::pumMain)
        .Field("miNew", &TfrmResource::miNew)
        .Field("miExit", &TfrmResource::miExit);
    return true;
}();

// A 22 × 22 RGBA picture with a distinct value in every pixel.
std::vector<std::uint8_t> HoverPixels() {
    // Four bytes per pixel in the order red, green, blue, alpha, row by row: 22 * 22 * 4 = 1936
    // bytes.
    std::vector<std::uint8_t> rgba(22 * 22 * 4);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x) {
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 22 + x) * 4];
            // The factor 11 keeps the largest coordinate inside a byte, 21 * 11 = 231, and alpha
            // runs from 64 to 106, so nothing wraps. The pixel at x = 3, y = 2 starts at byte (2 *
            // 22 + 3) * 4 = 188 and holds 33, 22, 128, 69.
            p[0] = static_cast<std::uint8_t>(x * 11);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = 0x80;
            p[3] = static_cast<std::uint8_t>(0x40 + x + y);
        }
    return rgba;
}

// Writes each byte as two upper-case digits, high half first, so 0x4F becomes "4F". A new indented
// row starts before every 32nd byte, the first included, which puts the data on the line after the
// opening brace. Empty input gives an empty string.
std::string HexLines(const std::vector<std::uint8_t>& ABytes) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < ABytes.size(); ++i) {
        if (i % 32 == 0)
            out += "\n      ";
        out += kDigits[ABytes[i] >> 4];
        out += kDigits[ABytes[i] & 15];
    }
    return out;
}

// The text is built on the first call and kept, so all callers share one string, and the reference
// stays valid for the whole run. A test that wants a variant must copy it first.
const std::string& ResourceText() {
    static const std::string text = [] {
        TPngImage png;
        png.SetPixels(22, 22, HoverPixels());
        TPicture picture;
        picture.SetGraphic(&png);
        // Some details here carry checks elsewhere. miNew has no caption, so the one it shows must
        // come from its action. The scaling test searches for the form's "  Left = 0" line and for
        // poScreenCenter and replaces the first match of each, so both must stay spelled this way
        // and the form's Left must come before any child's.
        return std::string("object frmResource: TfrmResource\n"
                           "  Left = 0\n"
                           "  Top = 0\n"
                           "  BorderStyle = bsSingle\n"
                           "  Caption = 'Resource form'\n"
                           "  ClientHeight = 200\n"
                           "  ClientWidth = 300\n"
                           "  Color = clBtnFace\n"
                           "  Font.Height = -13\n"
                           "  Font.Name = 'Tahoma'\n"
                           "  OldCreateOrder = False\n"
                           "  Position = poScreenCenter\n"
                           "  PixelsPerInch = 96\n"
                           "  TextHeight = 13\n"
                           "  object lbInfo: TLabel\n"
                           "    Left = 8\n"
                           "    Top = 8\n"
                           "    Width = 280\n"
                           "    Height = 60\n"
                           "    AutoSize = False\n"
                           "    Caption = 'First line'#13#10'Second line'\n"
                           "    WordWrap = True\n"
                           "  end\n"
                           "  object imgHover: TImage\n"
                           "    Left = 8\n"
                           "    Top = 80\n"
                           "    Width = 22\n"
                           "    Height = 22\n"
                           "    Picture.Data = {") +
               HexLines(picture.Data()) +
               "}\n"
               "    Visible = False\n"
               "  end\n"
               "  object ilButtons: TImageList\n"
               "    ColorDepth = cd32Bit\n"
               "  end\n"
               "  object alMain: TActionList\n"
               "    Images = ilButtons\n"
               "    object acNew: TAction\n"
               "      Caption = 'New'\n"
               "      ShortCut = 16462\n"
               "      OnExecute = acNewExecute\n"
               "    end\n"
               "  end\n"
               "  object pumMain: TPopupMenu\n"
               "    Images = ilButtons\n"
               "    object miNew: TMenuItem\n"
               "      Action = acNew\n"
               "    end\n"
               "    object miExit: TMenuItem\n"
               "      Caption = 'Exit'\n"
               "      OnClick = miExitClick\n"
               "    end\n"
               "  end\n"
               "end\n";
    }();
    return text;
}

// What a reader must have produced, checked the same way for the first read and the re-read.
void ExpectResourceForm(TfrmResource* AForm) {
    // A failed ASSERT leaves only this helper, not the test that called it, so later checks in the
    // test still run. Within the helper the asserts guard the pointers that the following lines
    // dereference.
    ASSERT_NE(AForm, nullptr);
    EXPECT_EQ(AForm->Caption(), u"Resource form");
    EXPECT_EQ(AForm->BorderStyle(), bsSingle);
    EXPECT_EQ(AForm->Position(), poScreenCenter);
    EXPECT_EQ(AForm->ClientWidth(), 300);
    EXPECT_EQ(AForm->ClientHeight(), 200);
    EXPECT_EQ(AForm->Color(), clBtnFace);
    EXPECT_EQ(AForm->Font()->Height(), -13);
    EXPECT_EQ(AForm->PixelsPerInch(), 96);
    EXPECT_EQ(AForm->TextHeight(), 13);

    // The window existed, already at the stored client size, when Loaded ran.
    EXPECT_TRUE(AForm->HandleAtLoaded);
    // The desktop has its default settings when this helper is used, so the stored 300 by 200 is
    // expected unscaled.
    EXPECT_EQ(AForm->ClientAtLoaded, Rect(0, 0, 300, 200));

    ASSERT_NE(AForm->lbInfo, nullptr);
    EXPECT_EQ(AForm->lbInfo->Parent(), AForm);
    EXPECT_EQ(AForm->lbInfo->Caption(), u"First line\r\nSecond line");
    EXPECT_FALSE(AForm->lbInfo->AutoSize());
    EXPECT_TRUE(AForm->lbInfo->WordWrap());
    EXPECT_EQ(AForm->lbInfo->BoundsRect(), Bounds(8, 8, 280, 60));
    // The label follows the form's font.
    EXPECT_TRUE(AForm->lbInfo->ParentFont());
    EXPECT_EQ(AForm->lbInfo->Font()->Height(), -13);

    ASSERT_NE(AForm->imgHover, nullptr);
    EXPECT_EQ(AForm->imgHover->Parent(), AForm);
    EXPECT_FALSE(AForm->imgHover->Visible());
    // The cast also checks the kind of graphic: the reader must have made a PNG image from the
    // data, not some other picture class. PNG is lossless, so the pixels can be compared exactly,
    // alpha included.
    auto* png = dynamic_cast<TPngImage*>(AForm->imgHover->Picture()->Graphic());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Width(), 22);
    EXPECT_EQ(png->Height(), 22);
    EXPECT_EQ(png->Pixels(), HoverPixels());

    ASSERT_NE(AForm->ilButtons, nullptr);
    EXPECT_EQ(AForm->ilButtons->ColorDepth(), cd32Bit);
    ASSERT_NE(AForm->alMain, nullptr);
    EXPECT_EQ(AForm->alMain->Images(), AForm->ilButtons);
    ASSERT_NE(AForm->acNew, nullptr);
    EXPECT_EQ(AForm->acNew->ShortCut(), 16462);
    ASSERT_NE(AForm->pumMain, nullptr);
    EXPECT_EQ(AForm->pumMain->Images(), AForm->ilButtons);
    ASSERT_NE(AForm->miNew, nullptr);
    EXPECT_EQ(AForm->miNew->Action(), AForm->acNew);
    EXPECT_EQ(AForm->miNew->Caption(), u"New"); // from the action

    // Handlers are bound to this form's methods.
    const int executed = AForm->NewExecuted;
    // miNew has no OnClick in the resource, so this click can reach acNewExecute only through the
    // action. The counts are compared with their values just before, so the helper can be called
    // again on the same form.
    AForm->miNew->Click();
    EXPECT_EQ(AForm->NewExecuted, executed + 1);
    const int clicked = AForm->ExitClicked;
    AForm->miExit->Click();
    EXPECT_EQ(AForm->ExitClicked, clicked + 1);
}

class Forms : public FormsDesktop {};

TEST_F(Forms, ResourceIsReadIntoAFormAndTheWriterOutputReadsBackTheSame) {
    RegisterFormResource<TfrmResource>(ResourceText());
    TfrmResource* form = nullptr;
    // CreateForm takes the pointer by reference and works out the class from its type, then reads
    // the text registered for that class. The first form made this way becomes the main form.
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application->MainForm(), form);
    ExpectResourceForm(form);

    const std::string written = WriteComponentRes(form);
    // A control at its parent's font writes no font; the form writes its client size only.
    EXPECT_EQ(written.find("ParentFont"), std::string::npos) << written;
    // The two spaces after the line break match only a property of the form itself. The label's
    // Width is indented by four, so its presence in the output does not disturb this check.
    EXPECT_EQ(written.find("\n  Width ="), std::string::npos) << written;
    EXPECT_NE(written.find("ClientWidth = 300"), std::string::npos) << written;

    // Not owned by the application, where the name is taken.
    auto copy = std::make_unique<TfrmResource>(nullptr);
    // This reads from the written text, not from the registered resource, so whatever the writer
    // left out or changed would show up in the checks that follow.
    ReadComponentRes(copy.get(), written);
    ExpectResourceForm(copy.get());
    // Writing the copy must give the same text again, which also catches values that
    // ExpectResourceForm does not look at.
    EXPECT_EQ(WriteComponentRes(copy.get()), written);
}

TEST_F(Forms, AFormIsScaledToTheDpiOfTheMonitorItsWindowIsMadeOn) {
    // The primary monitor gets 120 DPI and a second one, 1280 by 800, gets 192. Without
    // per-monitor awareness Windows reports one DPI to the process whichever monitor a window is
    // on, so the second case could not differ from the first.
    sim::GetSettings().Dpi = 120;
    sim::GetSettings().Second = {1280, 800, 192};
    sim::DeclareDpiAwareness(sim::DpiAwareness::PerMonitorV2);
    // Left decides the monitor: 0 lies on the primary, which is 1280 pixels wide, and 1400 lies
    // beyond its right edge, on the second one.
    const struct {
        const char* Left;
        UINT Dpi;
    } cases[] = {{"  Left = 0\n", 120}, {"  Left = 1400\n", 192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dpi);
        std::string text = ResourceText();
        // The numbers 11 and 14 are the lengths of the searched strings, the line break counted as
        // one character. The position becomes poDesigned because a centred form would not be
        // placed by its Left, and the case would no longer choose its monitor.
        text.replace(text.find("  Left = 0\n"), 11, c.Left);
        text.replace(text.find("poScreenCenter"), 14, "poDesigned");
        RegisterFormResource<TfrmResource>(text);
        auto form = std::make_unique<TfrmResource>(nullptr);
        ReadComponentRes(form.get(), text);
        ASSERT_TRUE(form->HandleAllocated());
        EXPECT_EQ(GetDpiForWindow(form->Handle()), c.Dpi);
        EXPECT_EQ(form->PixelsPerInch(), static_cast<int>(c.Dpi));
        // Sizes in the text are for 96 DPI. At 120 the client width becomes 300 * 120 / 96 = 375
        // and the label's width 350; at 192 they become 600 and 560.
        EXPECT_EQ(form->ClientWidth(), MulDiv(300, static_cast<int>(c.Dpi), 96));
        EXPECT_EQ(form->lbInfo->Width(), MulDiv(280, static_cast<int>(c.Dpi), 96));
    }
    // Puts the usual text back, so that a later test creating this class does not get the form
    // moved to the second monitor.
    RegisterFormResource<TfrmResource>(ResourceText());
}

TEST_F(Forms, AFailedReadInCreateFormLeavesNoFormAndNoWindow) {
    // The label's unknown property fails the read after the form and the label were made.
    static const std::string text = "object frmBroken: TfrmResource\n"
                                    "  ClientWidth = 300\n"
                                    "  object lbInfo: TLabel\n"
                                    "    Caption = 'x'\n"
                                    "    NoSuchProperty = 1\n"
                                    "  end\n"
                                    "end\n";
    RegisterFormResource<TfrmResource>(text);
    TfrmResource* form = nullptr;
    // The form must be undone completely when the exception leaves CreateForm. The next four
    // checks look for what could remain: the caller's pointer, ownership by the application, the
    // main form and a window on the desktop.
    EXPECT_THROW(Application->CreateForm(form), EReadError);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_TRUE(sim::WindowsInZOrder().empty());
    RegisterFormResource<TfrmResource>(ResourceText());
}

// ---- Text through WindowProc, Perform, replacing WindowProc -----------------------------------

struct MessageLog {
    // The procedure that was in place before the log. The log passes each message on to it, and a
    // test can hand it back to the form to remove the log.
    TWndMethod Previous;
    std::vector<UINT> Seen;
    // WM_SETTEXT is counted because it is the message by which a changed caption travels through
    // WindowProc.
    int SetTextCount() const {
        return static_cast<int>(std::count(Seen.begin(), Seen.end(), WM_SETTEXT));
    }
};

// Replaces AForm's WindowProc with one that logs and passes everything on.
void InstallLog(TCustomForm* AForm, MessageLog& ALog) {
    // The old procedure must be saved before the new one is set; taken afterwards, it would be the
    // logger itself, and the first message would call it without end.
    ALog.Previous = AForm->WindowProc();
    // The lambda holds a reference to ALog, so the log must outlive its use by the form. A test
    // either deletes the form before its log goes out of scope or puts the previous procedure
    // back.
    AForm->SetWindowProc(TWndMethod::FromLambda([&ALog](TMessage& AMessage) {
        ALog.Seen.push_back(AMessage.Msg);
        ALog.Previous(AMessage);
    }));
}

TEST_F(Forms, CaptionGoesThroughWindowProcOnlyWhenItChanges) {
    for (const bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "with a window" : "before the window");
        auto* form = new TForm(Application);
        if (withWindow)
            form->HandleNeeded();
        MessageLog log;
        // Installed after the optional window creation, so the messages that make the window in
        // the second round are not in the log.
        InstallLog(form, log);

        // Three calls but one change: the first sets the text, the second repeats it, and SetText
        // names the same text by the other route. Only the first may send WM_SETTEXT.
        form->SetCaption(u"Kivo");
        form->SetCaption(u"Kivo");
        form->SetText(u"Kivo");
        EXPECT_EQ(log.SetTextCount(), 1);
        EXPECT_EQ(form->Caption(), u"Kivo");

        // The window has the text, whether it was made before or after.
        WCHAR buffer[32] = {};
        // In the first round Handle makes the window here, so the text must have been kept by the
        // form and given to the new window. In the second round the window already had it.
        GetWindowTextW(form->Handle(), buffer, 32);
        EXPECT_EQ(String(buffer), u"Kivo");

        form->SetCaption(u"Other");
        // One more change makes two. In the first round the window was made in between, so this
        // also shows that making it sends no further WM_SETTEXT through WindowProc.
        EXPECT_EQ(log.SetTextCount(), 2);
        // Freed here and not by TearDown, because the form's WindowProc refers to the log of this
        // round.
        delete form;
    }
}

TEST_F(Forms, PerformReachesTheReplacedWindowProcAndReturnsItsResult) {
    auto* form = new TForm(Application);
    form->SetCaption(u"abc");
    MessageLog log;
    InstallLog(form, log);
    constexpr UINT kQuery = WM_APP + 7;
    // A copy of the logging procedure, so the outer one can pass messages on. The chain is then
    // query handler, log, original. kQuery is answered in the first link and never reaches the
    // log.
    const TWndMethod logging = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromLambda([&](TMessage& AMessage) {
        if (AMessage.Msg == kQuery) {
            AMessage.Result = static_cast<LRESULT>(AMessage.WParam + AMessage.LParam);
            return;
        }
        logging(AMessage);
    }));

    // No window yet: Perform needs none.
    EXPECT_EQ(form->Perform(kQuery, 40, 2), 42);
    // The length of "abc" is answered while there is no window, so the form itself must hold the
    // text and reply to text messages.
    EXPECT_EQ(form->Perform(WM_GETTEXTLENGTH, 0, 0), 3);
    EXPECT_FALSE(form->HandleAllocated());

    // Messages the system sends take the same road.
    HWND handle = form->Handle();
    EXPECT_EQ(SendMessageW(handle, kQuery, 1, 2), 3);
    // Making the window sent its own messages through the log; they are dropped so that the next
    // comparison can demand exactly one entry.
    log.Seen.clear();
    SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0);
    EXPECT_EQ(log.Seen, std::vector<UINT>{WM_GETTEXTLENGTH});
    delete form; // its WindowProc refers to this test's locals
}

TEST_F(Forms, ARestoredWindowProcNoLongerSeesMessages) {
    auto* form = new TForm(Application);
    const TWndMethod original = form->WindowProc();
    MessageLog log;
    InstallLog(form, log);
    HWND handle = form->Handle(); // creation messages pass the replacement
    EXPECT_FALSE(log.Seen.empty());

    // Setting the saved procedure back must give one that compares equal to the original, which is
    // what lets a component check and undo its hook.
    form->SetWindowProc(log.Previous);
    EXPECT_TRUE(form->WindowProc() == original);
    log.Seen.clear();
    // Three different routes follow: a message sent by the system, one through Perform and one
    // caused by a property. Any of them would leave an entry if the replacement were still in the
    // chain. The form can be left to TearDown, as it no longer refers to the log.
    SendMessageW(handle, WM_NULL, 0, 0);
    form->Perform(WM_GETTEXTLENGTH, 0, 0);
    form->SetCaption(u"after");
    EXPECT_TRUE(log.Seen.empty());
    EXPECT_EQ(form->Caption(), u"after");
}

// ---- Placement and frame -------------------------------------------------------------------

TEST_F(Forms, ScreenCenterPlacesTheFinishedWindowInTheMiddleWhenShown) {
    auto* form = new TForm(Application);
    form->SetPosition(poScreenCenter);
    // The client size is set after the position, so centring can be right only if it is worked out
    // from the final window size at the time the form is shown.
    form->SetClientWidth(643);
    form->SetClientHeight(426);
    form->Show();
    sim::PumpMessages();

    RECT window{}, client{};
    GetWindowRect(form->Handle(), &window);
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 643);
    EXPECT_EQ(client.bottom, 426);
    // The sizeable frame: 4 on each side, a 22-pixel caption.
    EXPECT_EQ(window.right - window.left, 643 + 8);
    EXPECT_EQ(window.bottom - window.top, 426 + 30);
    // The window is 651 by 456 on a 1280 by 800 screen. The left edge is 629 / 2 = 314 after
    // truncation, and the top is 344 / 2 = 172.
    EXPECT_EQ(window.left, (1280 - 651) / 2);
    EXPECT_EQ(window.top, (800 - 456) / 2);
    // The form's own bounds must have followed the move that centring made, not only the window.
    EXPECT_EQ(form->BoundsRect(), TRect(window));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));

    // Designed forms stay where they were put.
    auto* other = new TForm(Application);
    other->SetBounds(30, 40, 200, 100);
    other->Show();
    GetWindowRect(other->Handle(), &window);
    EXPECT_EQ(TRect(window), Bounds(30, 40, 200, 100));
}

TEST_F(Forms, BorderStyleChoosesTheWindowStyles) {
    struct Case {
        TFormBorderStyle Style;
        // Every bit in Has and ExHas must be set and no bit in HasNot may be. Bits named in none
        // of them are left open.
        DWORD Has, HasNot, ExHas;
    };
    const Case cases[] = {
        {bsNone, WS_POPUP, WS_CAPTION | WS_THICKFRAME, 0},
        {bsSingle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_THICKFRAME, 0},
        {bsSizeable, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MAXIMIZEBOX, WS_POPUP, 0},
        {bsDialog, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_DLGMODALFRAME},
        {bsToolWindow, WS_CAPTION | WS_SYSMENU, WS_THICKFRAME, WS_EX_TOOLWINDOW},
        {bsSizeToolWin, WS_CAPTION | WS_THICKFRAME, WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
    };
    // In the first round the style is known before the window is made; in the second an existing
    // window has to take it over. Both must end with the same bits.
    for (const bool changeLater : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "style " << c.Style << (changeLater ? " later" : ""));
            auto* form = new TForm(Application);
            if (changeLater)
                form->HandleNeeded();
            form->SetBorderStyle(c.Style);
            // Set after the border style, because each style has a different frame. The check
            // below then shows that the width was kept for the client area and not for the whole
            // window.
            form->SetClientWidth(200);
            const auto style = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE));
            const auto ex = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE));
            // Compared with the whole mask, not just with zero: WS_CAPTION consists of two bits,
            // and one of them alone would not be a caption.
            EXPECT_EQ(style & c.Has, c.Has);
            EXPECT_EQ(style & c.HasNot, 0u);
            EXPECT_EQ(ex & c.ExHas, c.ExHas);
            RECT client{};
            GetClientRect(form->Handle(), &client);
            EXPECT_EQ(client.right, 200);
            delete form;
        }
    }
}

TEST_F(Forms, WindowStateAndActiveFollowTheWindow) {
    auto* first = new TForm(Application);
    first->SetBounds(10, 10, 300, 200);
    first->Show();
    sim::PumpMessages();
    EXPECT_TRUE(first->Active());
    EXPECT_EQ(first->WindowState(), wsNormal);

    first->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(first->Handle()));
    ShowWindow(first->Handle(), SW_RESTORE); // changed behind the form's back
    // No call on the form told it about the restore, so this holds only if the state is taken from
    // the window or kept in step with it.
    EXPECT_EQ(first->WindowState(), wsNormal);

    auto* second = new TForm(Application);
    // The second window starts at 400, to the right of the first one's edge at 310, so activation
    // alone and not overlap separates the two.
    second->SetBounds(400, 10, 300, 200);
    second->Show();
    sim::PumpMessages();
    EXPECT_TRUE(second->Active());
    EXPECT_FALSE(first->Active());
    EXPECT_EQ(Screen->ActiveForm(), second);
}

TEST_F(Forms, CloseHidesFreesOrKeepsAsOnCloseSays) {
    // None of these is the application's main form (CreateForm was not used).
    struct Case {
        TCloseAction Action;
        bool Visible, Freed;
    };
    for (const Case& c :
         {Case{caHide, false, false}, Case{caNone, true, false}, Case{caFree, false, true}}) {
        SCOPED_TRACE(testing::Message() << "action " << c.Action);
        auto* form = new TForm(Application);
        form->Show();
        // The handler captures this local by value and so keeps its own copy of the action,
        // independent of the loop variable.
        const TCloseAction action = c.Action;
        form->SetOnClose(
            TCloseEvent::FromLambda([action](TObject*, TCloseAction& A) { A = action; }));
        // The handle and the component count are taken before the message is handled, since with
        // caFree the form no longer exists afterwards and must not be asked for anything.
        HWND handle = form->Handle();
        const int before = Application->ComponentCount();
        // Posted, not sent, so the close is handled from the message loop, as when a user closes
        // the window.
        PostMessageW(handle, WM_CLOSE, 0, 0);
        sim::PumpMessages();
        EXPECT_EQ(Application->ComponentCount(), c.Freed ? before - 1 : before);
        EXPECT_EQ(IsWindow(handle) != 0, !c.Freed);
        // Only a form that was kept may be touched. With caNone both the form and its window stay
        // visible; with caHide both are hidden but still exist, and are deleted here before the
        // next case.
        if (!c.Freed) {
            EXPECT_EQ(form->Visible(), c.Visible);
            EXPECT_EQ(IsWindowVisible(handle) != 0, c.Visible);
            delete form;
        }
    }
}

// ---- Freeing -------------------------------------------------------------------------------

// What reached a form's own class while it was being freed: each message its WndProc override
// and its replacement WindowProc (bound to the form, as a caption-bar component's hook calls the
// form's handlers) saw, and OnDestroy, each with whether the form's own destructor had begun.
struct FreeingLog {
    struct Call {
        std::string What;
        bool Whole;
    };
    std::vector<Call> Calls;
    // True until the destructor of the logged form's own class begins. Add stores the value it has
    // at that moment with each entry, so calls that came too late can be sorted out afterwards.
    bool Whole = true;

    void Add(std::string AWhat) { Calls.push_back({std::move(AWhat), Whole}); }
};
// A global, because the form has to report from its destructor and from handlers that get no test
// object. It must point to a living log whenever such a form receives its last messages or is
// destroyed, since the destructor uses it unchecked.
FreeingLog* gFreeingLog = nullptr;

class TfrmLogsItsEnd : public TForm {
public:
    explicit TfrmLogsItsEnd(TComponent* AOwner) : TForm(AOwner) {
        // The previous procedure is saved before it is replaced, so that HookedProc can pass
        // messages on. Both the hook and the OnDestroy handler are bound to this object and would
        // still be called on it if a base class destroyed the window later.
        FPrevious = WindowProc();
        SetWindowProc(TWndMethod(this, &TfrmLogsItsEnd::HookedProc));
        SetOnDestroy(TNotifyEvent(this, &TfrmLogsItsEnd::FormDestroy));
    }
    // This body runs before the destructors of the base classes, so whatever they cause is marked
    // as late. From then on virtual calls no longer reach the WndProc override; the bound hook and
    // OnDestroy are what would reveal a late message.
    ~TfrmLogsItsEnd() override { gFreeingLog->Whole = false; }

protected:
    void WndProc(TMessage& AMessage) override {
        if (AMessage.Msg == WM_DESTROY || AMessage.Msg == WM_NCDESTROY)
            gFreeingLog->Add("WndProc " + Name(AMessage.Msg));
        TForm::WndProc(AMessage);
    }

private:
    // Tells only these two messages apart, so callers must have filtered the rest.
    static std::string Name(UINT AMsg) {
        return AMsg == WM_DESTROY ? "WM_DESTROY" : "WM_NCDESTROY";
    }
    void HookedProc(TMessage& AMessage) {
        if (AMessage.Msg == WM_DESTROY || AMessage.Msg == WM_NCDESTROY)
            gFreeingLog->Add("WindowProc " + Name(AMessage.Msg));
        // Logged before being passed on, which is why the hook's entry for a message comes before
        // the one from WndProc.
        FPrevious(AMessage);
    }
    void FormDestroy(TObject*) { gFreeingLog->Add("OnDestroy"); }

    TWndMethod FPrevious;
};

// However a form is freed, its window goes and OnDestroy runs before its own class's destructor:
// a program's form needs no DestroyHandle of its own to keep its handlers from being called on
// a half-destroyed object.
TEST_F(Forms, AFormIsWholeForItsLastMessagesHoweverItIsFreed) {
    // Each makes a form, shows it and frees it, and returns the window it had.
    struct Case {
        const char* Name;
        // The window handle is returned because the form is gone by then, and the test still needs
        // to check that its window went with it.
        std::function<HWND()> MakeAndFree;
    };
    const Case cases[] = {
        {"freed by its owner",
         [] {
             // A plain component as owner, so the form is destroyed as part of its owner's
             // destruction and nobody calls delete on the form itself.
             auto* owner = new TComponent(nullptr);
             auto* form = new TfrmLogsItsEnd(owner);
             form->Show();
             HWND handle = form->Handle();
             delete owner;
             return handle;
         }},
        {"delete",
         [] {
             auto* form = new TfrmLogsItsEnd(nullptr);
             form->Show();
             HWND handle = form->Handle();
             delete form;
             return handle;
         }},
        {"Release",
         [] {
             auto* form = new TfrmLogsItsEnd(Application);
             form->Show();
             HWND handle = form->Handle();
             form->Release();
             // Release does not free the form at once; the pending request is carried out when the
             // messages are pumped.
             sim::PumpMessages();
             return handle;
         }},
        {"the application at the end of Run",
         [this] {
             TfrmLogsItsEnd* form = nullptr;
             Application->CreateForm(form);
             HWND handle = form->Handle();
             // The step waits in the fixture's queue until Run has an idle turn. Closing the main
             // form then ends Run, which would otherwise not return.
             Then([form] { form->Close(); });
             Application->Run();
             return handle;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FreeingLog log;
        gFreeingLog = &log;
        HWND handle = c.MakeAndFree();
        // Whole turns false only in the form's destructor, so this shows that the case really
        // freed it; without that the order checks below would mean nothing.
        ASSERT_FALSE(log.Whole) << "the form was not freed";
        EXPECT_FALSE(IsWindow(handle));
        std::vector<std::string> whole, late;
        for (const FreeingLog::Call& call : log.Calls)
            (call.Whole ? whole : late).push_back(call.What);
        // OnDestroy comes first, while the window still exists. Then Windows sends WM_DESTROY
        // before WM_NCDESTROY, and each passes the hook before it reaches WndProc.
        EXPECT_EQ(whole, (std::vector<std::string>{"OnDestroy", "WindowProc WM_DESTROY",
                                                   "WndProc WM_DESTROY", "WindowProc WM_NCDESTROY",
                                                   "WndProc WM_NCDESTROY"}));
        // The text after the check is evaluated only when the check fails, that is when late has
        // an entry, so front is not called on an empty vector.
        EXPECT_TRUE(late.empty()) << "first after its destructor began: " << late.front();
        // The pointer is cleared before the log of this round goes out of scope. TearDown does not
        // empty the step queue, hence ClearSteps. The TearDown and SetUp pair gives the next case
        // a fresh desktop, needed above all after a finished Run, and leaves the fixture set up
        // for its own final TearDown.
        gFreeingLog = nullptr;
        ClearSteps();
        TearDown();
        SetUp();
    }
}

// ---- Painting ------------------------------------------------------------------------------

// The client area of a form's window as it is on the window's surface.
kivo::test::Image ClientShot(TCustomForm* AForm) {
    // This device context covers the whole window with its frame, so the client area has to be cut
    // out afterwards.
    HDC dc = GetWindowDC(AForm->Handle());
    const kivo::test::Image window = kivo::test::ReadImage(dc);
    ReleaseDC(AForm->Handle(), dc);
    RECT wr{}, cr{};
    GetWindowRect(AForm->Handle(), &wr);
    GetClientRect(AForm->Handle(), &cr);
    // The client area's corner in screen coordinates, less the window's corner, gives the offset
    // inside the picture. With the sizeable frame of 4 pixels and a 22-pixel caption, client pixel
    // (0, 0) is window pixel (4, 26).
    POINT origin{0, 0};
    ClientToScreen(AForm->Handle(), &origin);
    kivo::test::Image client;
    client.Width = cr.right;
    client.Height = cr.bottom;
    for (int y = 0; y < client.Height; ++y)
        for (int x = 0; x < client.Width; ++x)
            // Opaque: plain GDI leaves alpha 0, which a PNG viewer would show as nothing.
            client.Pixels.push_back(window.At(x + origin.x - wr.left, y + origin.y - wr.top) |
                                    0xFF000000u);
    return client;
}

// Rows of the image, inside AArea, where some pixel is much darker than the background.
std::vector<int> InkRows(const kivo::test::Image& AImage, const TRect& AArea) {
    // A pixel counts as ink when its three channels add up to less than 3 * 0x60 = 288. White
    // gives 765 and the label's sky blue 166 + 202 + 240 = 608, so neither counts, while black
    // text does.
    std::vector<int> rows;
    for (int y = AArea.Top; y < AArea.Bottom; ++y)
        for (int x = AArea.Left; x < AArea.Right; ++x)
            if (const std::uint32_t p = AImage.At(x, y);
                (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 3 * 0x60) {
                // One dark pixel is enough, and leaving the row here keeps each row in the list
                // once. The list is therefore ascending without repeats, as Bands needs.
                rows.push_back(y);
                break;
            }
    return rows;
}

// The number of separate bands of inked rows: lines of text.
int Bands(const std::vector<int>& ARows) {
    // A band starts at the first row and wherever a row does not directly follow the one before:
    // 3, 4, 5, 9, 10 makes two bands. An empty list gives 0.
    int bands = 0;
    for (std::size_t i = 0; i < ARows.size(); ++i)
        if (i == 0 || ARows[i] != ARows[i - 1] + 1)
            ++bands;
    return bands;
}

TEST_F(Forms, ALabelPaintsItsWrappedLinesInsideItsBounds) {
    sim::GetSettings().Composition = false;
    auto* form = new TForm(Application);
    form->SetBorderStyle(bsSingle);
    form->SetColor(clWhite);
    form->SetClientWidth(320);
    form->SetClientHeight(200);
    auto* label = new TLabel(form);
    label->SetParent(form);
    // Switched off before the bounds and the caption are set, so the text cannot change the 150 by
    // 150 size that the pixel checks rely on.
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetBounds(10, 10, 150, 150);
    label->SetColor(clSkyBlue);
    label->SetCaption(u"A label with words that wrap onto more lines\r\n\r\nAfter an empty line");
    form->Show();
    sim::PumpMessages();
    // Painting again makes and frees only its own objects (fonts keep their handles).
    const std::size_t objects = sim::LiveGdiObjects();
    form->Invalidate();
    sim::PumpMessages();
    EXPECT_EQ(sim::LiveGdiObjects(), objects);

    const kivo::test::Image image = ClientShot(form);
    kivo::test::WritePng(image, kivo::test::OutputPath("vcl/forms/label_wrapped.png"));

    // The label's own colour fills exactly its bounds.
    EXPECT_EQ(image.At(10, 158) & 0xFFFFFF, 0xA6CAF0u);
    // The label covers 10 to 159 in both directions. This is its last pixel, and the two checks
    // after it take the first pixels outside on the right and the left. The mask removes the alpha
    // that ClientShot sets.
    EXPECT_EQ(image.At(159, 159) & 0xFFFFFF, 0xA6CAF0u);
    EXPECT_EQ(image.At(160, 80) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.At(9, 80) & 0xFFFFFF, 0xFFFFFFu);
    // The first paragraph wraps onto two lines, then an empty line, then the second: three
    // bands of ink, the last one after a gap of a whole line. No ink outside the label.
    const std::vector<int> rows = InkRows(image, Bounds(10, 10, 150, 150));
    // An ASSERT, because the code below reads starts[0] to starts[2], which exist only with three
    // bands.
    ASSERT_EQ(Bands(rows), 3);
    std::vector<int> starts;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] != rows[i - 1] + 1)
            starts.push_back(rows[i]);
    // The distance between the tops of the first two lines serves as the line height. All three
    // lines contain tall letters such as the l in "lines", so their first inked rows can be
    // compared; a new caption should keep that. The empty line doubles the second distance.
    const int lineStep = starts[1] - starts[0];
    EXPECT_LT(starts[0], 10 + lineStep);
    EXPECT_EQ(starts[2] - starts[1], 2 * lineStep);
    EXPECT_TRUE(InkRows(image, Rect(160, 0, 320, 200)).empty());

    // An auto-sized label takes the size of its text; wrapping, it keeps within its width
    // and grows downwards.
    auto* single = new TLabel(form);
    single->SetParent(form);
    single->SetCaption(u"one two three four five six seven eight nine ten");
    const int oneLine = single->Height();
    // The text must be wider than 140 on one line, otherwise the wrapping label below, which is
    // given that width, would have no need to wrap.
    EXPECT_GT(single->Width(), 140);
    auto* wrapped = new TLabel(form);
    wrapped->SetParent(form);
    wrapped->SetWordWrap(true);
    // The height of 10 is deliberately too small for two lines, so the final height can only come
    // from the label growing with its text.
    wrapped->SetBounds(170, 10, 140, 10);
    wrapped->SetCaption(single->Caption());
    EXPECT_LE(wrapped->Width(), 140);
    EXPECT_GE(wrapped->Height(), 2 * oneLine);
}

TEST_F(Forms, AnImageDrawsItsPictureWithAlphaOverTheForm) {
    sim::GetSettings().Composition = false;
    auto* form = new TForm(Application);
    form->SetColor(clWhite);
    form->SetClientWidth(100);
    form->SetClientHeight(60);
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(20, 10, 40, 40);
    image->SetCenter(true);
    // Opaque red on the left half, half-transparent blue on the right.
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &rgba[static_cast<std::size_t>(y * 16 + x) * 4];
            if (x < 8) {
                // The vector starts filled with zeros, so only the channels that differ are set:
                // red and alpha here, blue and alpha in the other half.
                p[0] = 255, p[3] = 255;
            } else {
                p[2] = 255, p[3] = 128;
            }
        }
    TPngImage png;
    png.SetPixels(16, 16, rgba);
    image->Picture()->SetGraphic(&png);
    // The destination is relative to the control: (40 - 16) / 2 = 12 on each side.
    EXPECT_EQ(image->DestRect(), Bounds(12, 12, 16, 16));
    form->Show();
    sim::PumpMessages();

    const kivo::test::Image shot = ClientShot(form);
    kivo::test::WritePng(shot, kivo::test::OutputPath("vcl/forms/image_alpha.png"));
    // The control's position plus the centring offset gives (32, 22), the picture's first pixel,
    // which lies in the opaque half and so hides the white completely.
    EXPECT_EQ(shot.At(20 + 12, 10 + 12) & 0xFFFFFF, 0xFF0000u);
    // Ten pixels further is picture column 10, past the border at column 8 and thus in the
    // transparent blue half. Blue over white stays at 255, while red keeps 255 * (255 - 128) / 255
    // = 127 of the background. The tolerance of 2 allows for rounding in the blend.
    const std::uint32_t blended = shot.At(20 + 12 + 10, 10 + 12) & 0xFFFFFF;
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 255, 2);         // blue
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 127, 2); // red: white half through
    EXPECT_EQ(shot.At(20, 10) & 0xFFFFFF, 0xFFFFFFu);              // outside the centred picture

    // Hidden, it leaves the form's colour.
    image->SetVisible(false);
    sim::PumpMessages();
    // The same pixel was opaque red before, so white here means that hiding the control also
    // repainted the form beneath it.
    EXPECT_EQ(ClientShot(form).At(32, 22) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace

namespace {

TEST_F(Forms, AGraphicControlHasItsCursorAndItsClicks) {
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, 300, 200);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(10, 10, 80, 20);
    // A label has no window of its own. The form's window gets the mouse messages, and the cursor
    // and clicks must be chosen by the position inside the form.
    label->SetCursor(crHandPoint);
    int labelClicks = 0, formClicks = 0;
    label->SetOnClick(TNotifyEvent::FromLambda([&labelClicks](TObject*) { ++labelClicks; }));
    form->SetOnClick(TNotifyEvent::FromLambda([&formClicks](TObject*) { ++formClicks; }));
    form->Show();
    sim::PumpMessages();
    // The first point lies inside the label, which spans 10 to 90 across and 10 to 30 down, and
    // the second well outside it. Both are turned into screen coordinates, which the simulated
    // mouse uses.
    const TPoint onLabel = form->ClientToScreen(Point(20, 15));
    const TPoint offLabel = form->ClientToScreen(Point(200, 100));

    sim::MouseMove(onLabel.X, onLabel.Y);
    sim::PumpMessages();
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32649); // IDC_HAND
    sim::MouseMove(offLabel.X, offLabel.Y);
    sim::PumpMessages();
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32512); // IDC_ARROW
    // The screen's cursor wins over every control's.
    Screen->SetCursor(crHourGlass);
    sim::MouseMove(onLabel.X, onLabel.Y);
    sim::PumpMessages();
    EXPECT_EQ(sim::CursorId(sim::CurrentCursor()), 32514); // IDC_WAIT
    // Back to the default, so that the controls' own cursors count again.
    Screen->SetCursor(crDefault);

    struct Step {
        TPoint Down, Up;
        int Label, Form;
    };
    // The third step presses on the label and releases on the form. Neither may report a click,
    // because press and release did not happen on the same control.
    for (const Step& s : {Step{onLabel, onLabel, 1, 0}, Step{offLabel, offLabel, 0, 1},
                          Step{onLabel, offLabel, 0, 0}}) {
        labelClicks = formClicks = 0;
        // MouseDown and MouseUp take no position and act where the pointer was last moved, so each
        // needs its move first.
        sim::MouseMove(s.Down.X, s.Down.Y);
        sim::MouseDown();
        sim::MouseMove(s.Up.X, s.Up.Y);
        sim::MouseUp();
        sim::PumpMessages();
        EXPECT_EQ(labelClicks, s.Label);
        EXPECT_EQ(formClicks, s.Form);
    }
    // The click handlers refer to counters on this test's stack, so the form is freed before they
    // go.
    delete form;
}

} // namespace

namespace {

TEST_F(Forms, AWindowDestroyedBehindTheFormsBackIsMadeAgainWithItsText) {
    auto* form = new TForm(Application);
    form->SetCaption(u"Kept");
    HWND first = form->Handle();
    // Called directly on the window, so the form learns of it only through the messages the window
    // gets while it is destroyed.
    DestroyWindow(first);
    EXPECT_FALSE(form->HandleAllocated());
    // The link from handle to control must be gone as well, since the system may give the same
    // handle value to another window later.
    EXPECT_EQ(TWinControl::FindControl(first), nullptr);
    // Read while there is no window and before Handle makes a new one, so the text must have been
    // saved from the old window or kept by the form.
    EXPECT_EQ(form->Caption(), u"Kept");
    HWND second = form->Handle();
    WCHAR buffer[16] = {};
    GetWindowTextW(second, buffer, 16);
    EXPECT_EQ(String(buffer), u"Kept");
    EXPECT_EQ(TWinControl::FindControl(second), form);
}

} // namespace
