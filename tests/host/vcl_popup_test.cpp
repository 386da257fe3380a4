// A small component-library form with a popup menu, run headless from a script: the menu
// opens where the form asks, "choose" clicks the item, and the item's message is reported.
#include "host/host.h"
#include "image_compare.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "winapi/desktop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// Runs a form described in text through a scripted, headless program and compares the event lines
// that come back. The fixture registers the form class with its text and collects the lines, while
// the program body creates the form and enters the message loop. Handlers and fields are tied to
// the text by name, so registration must come before the program runs.
class TfrmPopupDemo : public TForm {
public:
    explicit TfrmPopupDemo(TComponent* AOwner) : TForm(AOwner) {}

    void FormClick(TObject*) {
        POINT p{};
        // The cursor position is in screen coordinates: a click at window point (120, 90) with the
        // window at (40, 30) opens the menu at (160, 120).
        GetCursorPos(&p);
        pumMain->Popup(p.x, p.y);
    }
    void miHelloClick(TObject*) { ShowMessage(u"Hello from " + miHello->Name()); }

    // Null until the form is loaded; the names registered below tie these pointers to the objects
    // in the form text.
    TPopupMenu* pumMain = nullptr;
    TMenuItem* miHello = nullptr;
};

namespace {

// Each OnClick value must match a name given to Method() below. The script chooses "Hello" without
// the ampersand of the caption.
constexpr const char* kPopupDemoForm = R"(object frmPopupDemo: TfrmPopupDemo
  Left = 40
  Top = 30
  Caption = 'Popup demo'
  ClientWidth = 300
  ClientHeight = 200
  OnClick = FormClick
  object pumMain: TPopupMenu
    object miHello: TMenuItem
      Caption = '&Hello'
      ShortCut = 16456
      OnClick = miHelloClick
    end
    object miN1: TMenuItem
      Caption = '-'
    end
    object miQuiet: TMenuItem
      Caption = 'Quiet'
    end
  end
end
)";

void RegisterPopupDemo() {
    // A static local is initialised once, so repeated calls from SetUp register nothing twice.
    static const bool registered = [] {
        RegisterProperties<TfrmPopupDemo, TForm>()
            .Method("FormClick", &TfrmPopupDemo::FormClick)
            .Method("miHelloClick", &TfrmPopupDemo::miHelloClick)
            .Field("pumMain", &TfrmPopupDemo::pumMain)
            .Field("miHello", &TfrmPopupDemo::miHello);
        RegisterFormResource<TfrmPopupDemo>(kPopupDemoForm);
        return true;
    }();
    (void)registered;
}

void PopupDemoBody() {
    TfrmPopupDemo* form = nullptr;
    Application->Initialize();
    Application->SetTitle(u"Popup demo");
    Application->CreateForm(form);
    Application->Run();
}

class VclPopupRun : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        RegisterPopupDemo();
        sim::SetEventSink([this](const std::string& ALine) { Lines.push_back(ALine); });
    }
    void TearDown() override {
        // The sink holds this fixture's pointer, so it must go before the fixture does.
        sim::SetEventSink({});
        sim::ResetDesktop();
        sim::ResetSettings();
    }
    int Run(const std::string& AScript) {
        const std::string path = kivo::test::OutputPath("host/vcl_popup_script.txt");
        // The temporary stream closes at the end of the statement, so the script is fully written
        // before the program starts.
        std::ofstream(path, std::ios::binary) << AScript;
        const std::string out = kivo::test::OutputPath("host/vcl_popup");
        // These pointers borrow from path and out, which must stay alive and unchanged until
        // RunProgram returns.
        std::vector<const char*> argv = {"popupdemo",  "--headless", "--script",
                                         path.c_str(), "--out",      out.c_str()};
        host::Program program;
        program.Body = PopupDemoBody;
        return host::RunProgram(static_cast<int>(argv.size()), argv.data(), program);
    }
    std::vector<std::string> Lines;
};

} // namespace

TEST_F(VclPopupRun, PopupReportsTheMenuAndChooseRunsTheItem) {
    // Quiet has no handler and dismiss picks nothing, so the last two openings each report only
    // their menu line, at (190, 130).
    const int status = Run("wclick 120 90\n"
                           "snap popup\n"
                           "choose Hello\n"
                           "wclick 150 100\n"
                           "choose Quiet\n"
                           "wait 600\n" // else the second press there is a double click
                           "wclick 150 100\n"
                           "dismiss\n");
    EXPECT_EQ(status, 0);
    // The window is at (40, 30): a window point is that far from the screen's origin.
    EXPECT_EQ(Lines, (std::vector<std::string>{"menu: 160 120", "message: Hello from miHello",
                                               "menu: 190 130", "menu: 190 130", "closed"}));
    EXPECT_EQ(sim::WindowsInZOrder().size(), 0u); // form, menu and helper windows are gone
}
