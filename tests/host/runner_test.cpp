// The headless runner: a small program run with a script, its output lines and pictures, bad
// scripts and the option table.
#include "host/host.h"
#include "image_compare.h"
#include "vcl/System.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"
#include "winapi/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace kivo::test;

namespace {

constexpr COLORREF PanelColor = RGB(40, 160, 90);
constexpr UINT IdFirst = 1, IdSecond = 2;

// The plain program: a captioned window whose client shows a green panel on the left. A click
// on the panel shows a message box; a click right of it opens a menu, and the chosen item is
// reported in a message box.
LRESULT PlainProc(HWND AWnd, UINT AMsg, WPARAM AWParam, LPARAM ALParam) {
    switch (AMsg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(AWnd, &ps);
        RECT client{};
        GetClientRect(AWnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
        const RECT panel{10, 10, 110, 110};
        HBRUSH brush = CreateSolidBrush(PanelColor);
        FillRect(dc, &panel, brush);
        DeleteObject(brush);
        EndPaint(AWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(ALParam), y = GET_Y_LPARAM(ALParam);
        if (x < 110) {
            MessageBoxW(AWnd, u"Panel clicked", u"Plain", MB_OK);
        } else {
            HMENU menu = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, IdFirst, u"&First");
            AppendMenuW(menu, MF_STRING, IdSecond, u"&Second\tCtrl+2");
            POINT at{x, y};
            ClientToScreen(AWnd, &at);
            TrackPopupMenu(menu, 0, at.x, at.y, 0, AWnd, nullptr);
            DestroyMenu(menu);
        }
        return 0;
    }
    case WM_COMMAND:
        MessageBoxW(AWnd, LOWORD(AWParam) == IdSecond ? u"Second chosen" : u"First chosen",
                    u"Plain", MB_OK);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(AWnd, AMsg, AWParam, ALParam);
    }
}

int gBodyRuns = 0;

void PlainBody() {
    ++gBodyRuns;
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"KivoPlainProgram";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, u"KivoPlainProgram", u"Plain program", WS_OVERLAPPEDWINDOW, 100,
                               80, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(wnd, SW_SHOWNORMAL);
    UpdateWindow(wnd);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        gBodyRuns = 0;
        sim::SetEventSink([this](const std::string& ALine) { Lines.push_back(ALine); });
        // Each test has its own folder: ctest runs the tests of this file side by side.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        TestDir = std::string("host/") + info->name();
        OutDir = OutputPath(TestDir + "/run");
    }
    void TearDown() override {
        sim::SetEventSink({});
        sim::ResetDesktop();
        sim::ResetSettings();
    }

    // Writes the script and runs the plain program on it, headless, pictures into OutDir.
    int Run(const std::string& AScript, std::vector<std::string> AExtra = {}) {
        const std::string path = OutputPath(TestDir + "/script.txt");
        std::ofstream(path, std::ios::binary) << AScript;
        std::vector<std::string> args = {"plain", "--headless", "--script", path, "--out", OutDir};
        args.insert(args.end(), AExtra.begin(), AExtra.end());
        return RunArgs(args);
    }
    int RunArgs(const std::vector<std::string>& AArgs, const host::Program* AProgram = nullptr) {
        std::vector<const char*> argv;
        for (const std::string& a : AArgs)
            argv.push_back(a.c_str());
        host::Program program;
        program.Body = PlainBody;
        return host::RunProgram(static_cast<int>(argv.size()), argv.data(),
                                AProgram ? *AProgram : program);
    }

    std::vector<std::string> Lines;
    std::string TestDir;
    std::string OutDir;
};

} // namespace

TEST_F(Runner, PlainProgramRunsItsScriptWritesPicturesAndReportsLines) {
    const int status = Run("# a click on the panel, then the menu right of it\n"
                           "\n"
                           "wclick 60 80\n"
                           "wait 100\n"
                           "snap plain\n"
                           "wclick 200 80   # opens the menu at the point\n"
                           "snap plain_menu\n"
                           "choose Second\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(host::LastRun().CommandsRun, 6);
    EXPECT_FALSE(host::LastRun().Windowed);
    // The window's client starts at (100 + 4, 80 + 4 + 22): the menu opens at the click.
    EXPECT_EQ(Lines, (std::vector<std::string>{"message: Panel clicked", "menu: 300 160",
                                               "message: Second chosen", "closed"}));

    const Image plain = ReadPng(OutDir + "/plain.png");
    ASSERT_EQ(plain.Width, 1280);
    ASSERT_EQ(plain.Height, 800);
    EXPECT_EQ(plain.At(104 + 50, 106 + 50) & 0xFFFFFF, 0x28A05Au);  // the panel
    EXPECT_EQ(plain.At(104 + 200, 106 + 50) & 0xFFFFFF, 0xFFFFFFu); // the client background

    const Image menu = ReadPng(OutDir + "/plain_menu.png");
    ASSERT_FALSE(menu.Empty());
    EXPECT_EQ(menu.At(300 + 5, 160 + 3 + 11) & 0xFFFFFF, 0xF0F0F0u); // the menu's face
    EXPECT_EQ(gBodyRuns, 1);
}

TEST_F(Runner, ScriptEndClosesTheMainFormAndOptionsReachTheSettings) {
    EXPECT_EQ(Run("", {"--composition", "off", "--themes", "off", "--windows-version", "6.0",
                       "--dpi", "120", "--second-monitor", "1024x768@168"}),
              0);
    EXPECT_EQ(Lines, std::vector<std::string>{"closed"});
    EXPECT_EQ(sim::GetSettings().Dpi, 120u);
    EXPECT_EQ(sim::GetSettings().Second.Width, 1024);
    EXPECT_EQ(sim::GetSettings().Second.Height, 768);
    EXPECT_EQ(sim::GetSettings().Second.Dpi, 168u);
    EXPECT_FALSE(sim::GetSettings().Composition);
    EXPECT_FALSE(sim::GetSettings().Themes);
    EXPECT_EQ(sim::GetSettings().VersionMajor, 6u);
    EXPECT_EQ(sim::GetSettings().VersionMinor, 0u);
}

TEST_F(Runner, WindowCommandsReachTheMainForm) {
    EXPECT_EQ(Run("maximize\nsnap max\nrestore\ndeactivate\nactivate\nclose\n"), 0);
    EXPECT_EQ(Lines, std::vector<std::string>{"closed"});
    const Image max = ReadPng(OutDir + "/max.png");
    ASSERT_FALSE(max.Empty());
    // Maximised, the client starts at the top-left of the screen below the caption.
    EXPECT_EQ(max.At(50, 22 + 50) & 0xFFFFFF, 0x28A05Au);
}

// What a long run reads to see whether GDI or USER objects or memory pile up.
TEST_F(Runner, StatsReportsTheLiveObjectsAndTheResidentMemory) {
    std::vector<std::pair<std::size_t, std::size_t>> live; // GDI and USER, at each line
    sim::SetEventSink([&](const std::string& ALine) {
        Lines.push_back(ALine);
        live.emplace_back(sim::LiveGdiObjects(), sim::LiveUserObjects());
    });
    EXPECT_EQ(Run("stats\nwclick 60 80\nstats\n"), 0);
    ASSERT_EQ(Lines.size(), 4u);
    for (std::size_t i : {0u, 2u}) {
        SCOPED_TRACE(Lines[i]);
        unsigned long gdi = 0, user = 0;
        long rss = 0, peak = 0;
        ASSERT_EQ(std::sscanf(Lines[i].c_str(), "stats: gdi %lu user %lu rss %ld peak %ld", &gdi,
                              &user, &rss, &peak),
                  4);
        EXPECT_EQ(gdi, live[i].first);
        EXPECT_EQ(user, live[i].second);
        EXPECT_GT(user, 0u) << "the main form at least";
        EXPECT_GT(rss, 1000);
        EXPECT_GE(peak, rss);
    }
    EXPECT_EQ(Lines[1], "message: Panel clicked");
}

// What a script that finds its way by the form's own layout reads: the window as it is now
// (here restored, then maximised) and the caption-bar buttons the program reports, in the
// window's coordinates.
TEST_F(Runner, LayoutReportsTheWindowAndTheProgramsCaptionButtons) {
    using Kind = host::CaptionButton::Kind;
    host::Program program;
    program.Body = PlainBody;
    int asked = 0;
    program.CaptionButtons = [&asked] {
        ++asked;
        return std::vector<host::CaptionButton>{{{3, 1, 119, 22}, Kind::Menu},
                                                {{119, 3, 139, 3}, Kind::Separator},
                                                {{139, 3, 161, 19}, Kind::Command}};
    };
    const std::string path = OutputPath(TestDir + "/script.txt");
    std::ofstream(path, std::ios::binary) << "layout\nmaximize\nlayout\n";
    EXPECT_EQ(RunArgs({"plain", "--headless", "--script", path, "--out", OutDir}, &program), 0);
    const std::vector<std::string> buttons = {
        "button: 3 1 119 22 menu", "button: 119 3 139 3 separator", "button: 139 3 161 19 command"};
    std::vector<std::string> expected = {
        // 320 x 200 at (100, 80): the frame 4, the caption 22; three system buttons of 26.
        "layout: window 320 200 client 4 26 316 196 caption 4 4 238 26"};
    expected.insert(expected.end(), buttons.begin(), buttons.end());
    // Maximised: the frame outside the screen, the client the screen below the caption.
    expected.push_back("layout: window 1288 808 client 4 26 1284 804 caption 4 4 1206 26");
    expected.insert(expected.end(), buttons.begin(), buttons.end());
    expected.push_back("closed");
    EXPECT_EQ(Lines, expected);
    EXPECT_EQ(asked, 2);

    // A program that names no buttons has the window's line alone.
    Lines.clear();
    EXPECT_EQ(Run("layout\n"), 0);
    EXPECT_EQ(Lines,
              (std::vector<std::string>{
                  "layout: window 320 200 client 4 26 316 196 caption 4 4 238 26", "closed"}));
}

TEST_F(Runner, BadScriptsStopWithStatusTwoNamingTheLine) {
    struct Case {
        const char* Script;
        int Line;
    };
    const std::vector<Case> cases = {
        {"move 1 2\njump 3 4\n", 2},          // unknown command
        {"move 1\n", 1},                      // a coordinate missing
        {"# fine\nclick a b\n", 2},           // not numbers
        {"wait -5\n", 1},                     // negative time
        {"move 1 2 3\n", 1},                  // too many
        {"press now\n", 1},                   // no arguments expected
        {"move 40000 0\n", 1},                // outside the 16-bit point range
        {"snap ../escape\n", 1},              // a picture outside the output folder
        {"snap\n", 1},                        // no name
        {"choose\n", 1},                      // no caption
        {"\n\nwait 10\nchoose Nothing\n", 4}, // no menu open: found while running
        {"dismiss\n", 1},                     // the same for dismiss
        {"stats now\n", 1},                   // no arguments expected
        {"layout all\n", 1},                  // the same for layout
        {"setting themes\n", 1},              // no value
        {"setting themes maybe\n", 1},        // not on or off
        {"setting colour red\n", 1},          // no such setting
        {"setting caption-font -100\n", 1},   // out of range
        {"setting app-mode dark\n", 1},       // Windows 7 has no app mode: found while running
        {"key\n", 1},                         // no key
        {"key Hyper\n", 1},                   // no such key
        {"key Space+Alt\n", 1},               // only a modifier goes before a '+'
        {"key Alt+\n", 1},                    // nothing after it
        {"key F10 Left\n", 1},                // one key a command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        Lines.clear();
        gBodyRuns = 0;
        EXPECT_EQ(Run(c.Script), 2);
        EXPECT_EQ(host::LastRun().ExitStatus, 2);
        EXPECT_NE(host::LastRun().Error.find("line " + std::to_string(c.Line) + ":"),
                  std::string::npos)
            << host::LastRun().Error;
        sim::ResetDesktop();
    }
}

// "setting" changes the desktop's setting while the program runs, telling its windows.
TEST_F(Runner, SettingCommandsChangeTheDesktopWhileTheProgramRuns) {
    EXPECT_EQ(Run("setting composition off\nsetting themes off\nsetting caption-font -15\n"), 0);
    EXPECT_FALSE(sim::GetSettings().Composition);
    EXPECT_FALSE(sim::GetSettings().Themes);
    EXPECT_EQ(sim::GetSettings().CaptionFontHeight, -15);
    sim::ResetDesktop();
    EXPECT_EQ(Run("setting app-mode dark\n", {"--windows-version", "10.0"}), 0);
    EXPECT_FALSE(sim::GetSettings().AppsUseLightTheme);
    sim::ResetDesktop();
    EXPECT_EQ(Run("setting themes off\n", {"--windows-version", "10.0"}), 2);
    EXPECT_NE(host::LastRun().Error.find("always"), std::string::npos) << host::LastRun().Error;
}

// "key" presses the keys in order and releases them in reverse: Alt+Space asks for the system
// menu, as a person's Alt+Space does.
TEST_F(Runner, KeyCommandsPressKeysAsAPersonDoes) {
    EXPECT_EQ(Run("key Alt+Space\nchoose Close\n"), 0);
    EXPECT_EQ(Lines, (std::vector<std::string>{"menu: 104 106", "closed"}));
}

TEST_F(Runner, AnExceptionLeavingTheProgramIsReportedWithStatusOne) {
    host::Program program;
    program.Body = [] { throw EComponentError("Class TMissing not found"); };
    EXPECT_EQ(RunArgs({"plain", "--headless"}, &program), 1);
    EXPECT_EQ(host::LastRun().ExitStatus, 1);
    EXPECT_EQ(host::LastRun().Error, "Class TMissing not found");
}

TEST_F(Runner, OptionTable) {
    struct Case {
        std::vector<const char*> Args;
        bool Ok;
    };
    const std::vector<Case> cases = {
        {{"p"}, true},
        {{"p", "--headless", "--script", "s.txt", "--out", "dir"}, true},
        {{"p", "--composition", "on", "--themes", "off", "--windows-version", "6.0"}, true},
        {{"p", "--windows-version", "6.1"}, true},
        {{"p", "--windows-version", "7"}, false},
        {{"p", "--windows-version", "10.0", "--app-mode", "dark"}, true},
        {{"p", "--windows-version", "10.0.22631", "--app-mode", "light"}, true},
        {{"p", "--windows-version", "10.0.9999"}, false},
        {{"p", "--windows-version", "10.0."}, false},
        {{"p", "--windows-version", "10.01"}, false},
        {{"p", "--app-mode", "dark"}, false}, // Vista and 7 have none
        {{"p", "--windows-version", "10.0", "--app-mode", "grey"}, false},
        // Windows 10 and 11 cannot turn composition or visual styles off.
        {{"p", "--windows-version", "10.0", "--composition", "off"}, false},
        {{"p", "--themes", "off", "--windows-version", "10.0.22000"}, false},
        {{"p", "--dpi", "144", "--second-monitor", "1920x1080@192"}, true},
        {{"p", "--screen", "2560x1600", "--dpi", "192"}, true},
        {{"p", "--screen", "2560"}, false},
        {{"p", "--dpi", "95"}, false},
        {{"p", "--dpi", "481"}, false},
        {{"p", "--dpi", "1.5"}, false},
        {{"p", "--second-monitor", "1920x1080"}, false},
        {{"p", "--second-monitor", "1920@144x1080"}, false},
        {{"p", "--second-monitor", "10x1080@144"}, false},
        {{"p", "--composition", "maybe"}, false},
        {{"p", "--themes"}, false},
        {{"p", "--script"}, false},
        {{"p", "--script", ""}, false},
        {{"p", "--verbose"}, false},
        {{"p", "headless"}, false},
    };
    for (const Case& c : cases) {
        host::Options options;
        std::string error;
        EXPECT_EQ(
            host::ParseOptions(static_cast<int>(c.Args.size()), c.Args.data(), options, error),
            c.Ok)
            << c.Args.back();
        EXPECT_EQ(error.empty(), c.Ok) << error;
    }
    host::Options options;
    std::string error;
    const char* args[] = {
        "p",        "--headless", "--script",          "s.txt", "--out",         "pics",
        "--themes", "off",        "--windows-version", "6.0",   "--composition", "off"};
    ASSERT_TRUE(host::ParseOptions(12, args, options, error));
    EXPECT_TRUE(options.Headless);
    EXPECT_EQ(options.Script, "s.txt");
    EXPECT_EQ(options.OutDir, "pics");
    EXPECT_FALSE(options.Composition);
    EXPECT_FALSE(options.Themes);
    EXPECT_EQ(options.VersionMajor, 6u);
    EXPECT_EQ(options.VersionMinor, 0u);
    const char* eleven[] = {"p", "--windows-version", "10.0.22631", "--app-mode", "dark"};
    ASSERT_TRUE(host::ParseOptions(5, eleven, options, error));
    EXPECT_EQ(options.VersionMajor, 10u);
    EXPECT_EQ(options.Build, 22631u);
    EXPECT_FALSE(options.AppsUseLightTheme);

    // A bad option stops the run before the program starts.
    EXPECT_EQ(RunArgs({"plain", "--themes", "sometimes"}), 2);
    EXPECT_EQ(RunArgs({"plain", "--headless", "--script", OutDir + "/missing.txt"}), 2);
    EXPECT_EQ(gBodyRuns, 0);
}

TEST(ManifestDpiAwareness, TheFirstKnownValueWinsAndDpiAwareIsTheFallback) {
    using A = host::ManifestDpiAwareness;
    const struct {
        const char* Manifest;
        bool Declares;
        A Awareness;
    } cases[] = {
        {"<dpiAwareness>PerMonitorV2, PerMonitor</dpiAwareness>", true, A::PerMonitorV2},
        {"<ws:dpiAwareness xmlns:ws='x'> bogus ,PerMonitor</ws:dpiAwareness>", true, A::PerMonitor},
        {"<dpiAwareness>system</dpiAwareness><dpiAware>true/pm</dpiAware>", true, A::System},
        {"<dpiAwareness>bogus</dpiAwareness><dpiAware>true/pm</dpiAware>", true, A::PerMonitor},
        {"<dpiAware>True</dpiAware>", true, A::System},
        {"<dpiAware>false</dpiAware>", false, A::Unaware},
        {"<dpiAwareness/><assembly/>", false, A::Unaware},
        {"<dpiAwareness>PerMonitor", false, A::Unaware},
        {"", false, A::Unaware},
    };
    for (const auto& c : cases) {
        A awareness = A::Unaware;
        EXPECT_EQ(host::ReadManifestDpiAwareness(c.Manifest, awareness), c.Declares) << c.Manifest;
        EXPECT_EQ(awareness, c.Awareness) << c.Manifest;
    }
}

TEST_F(Runner, DefaultTourPlaysOnlyWithoutAScript) {
    host::Program program;
    program.Body = PlainBody;
    program.DefaultTour = "wclick 60 80\nsnap tour\n";
    EXPECT_EQ(RunArgs({"plain", "--headless", "--out", OutDir}, &program), 0);
    EXPECT_EQ(Lines, (std::vector<std::string>{"message: Panel clicked", "closed"}));
    EXPECT_FALSE(ReadPng(OutDir + "/tour.png").Empty());

    Lines.clear();
    program.DefaultTour.clear();
    EXPECT_EQ(RunArgs({"plain", "--headless"}, &program), 0);
    EXPECT_EQ(Lines, std::vector<std::string>{"closed"});
}
