// What every program does, run as a person would start it: its tour in the three looks with
// its pictures compared with the references, the tour without a display, its application menu,
// its command buttons and their hints, the layout it reports to scripts, and its committed form
// resource. Built into each program's test executable; the program's facts come from its row
// in demo_program.cpp.

#include "demo_program.h"
#include "kMainFormResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace kivo::test;

namespace {

// The committed Main.kfm is the expanded template the program embeds, so a reader of the
// repository sees what the program reads.
TEST(Program, CommittedResourceIsTheEmbeddedOne) {
    std::ifstream in(DEMO_COMMITTED_KFM, std::ios::binary);
    ASSERT_TRUE(in) << DEMO_COMMITTED_KFM;
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str() == kMainFormResource)
        << "Main.kfm is stale: build the target " << ThisProgram().Name << "_kfm_update";
}

// Runs the default tour in each look and compares its pictures with the references.
TEST(Program, TourPicturesMatchTheReferences) {
    const ProgramFacts& p = ThisProgram();
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.Name);
        const std::string dir = ScriptOutput("tour-" + look.Name);
        std::vector<std::string> args = {"--headless", "--out", dir};
        args.insert(args.end(), look.Options.begin(), look.Options.end());
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.Status, 0);
        ASSERT_FALSE(run.Lines.empty());
        EXPECT_EQ(run.Lines.back(), p.Name + ": the tour's pictures are in " + dir);
        for (const std::string& name : p.TourSnaps) {
            const Image screen = ReadPng(dir + "/" + name + ".png");
            ASSERT_FALSE(screen.Empty()) << name;
            const TRect area = IsMaximizedSnap(name) ? ScreenTopArea() : WindowTopArea(look);
            EXPECT_TRUE(MatchesReference(Crop(screen, area), p.Name + "/" + look.Name + "/" + name,
                                         {8, 24}));
        }
    }
}

// The default tour in a mirrored window (--rtl), in the three looks of Windows 7 and in
// Windows 11's: the tour's points are mirrored with the window, so it shows the same states of
// the caption bar, the bar starting beside the icon at the right.
TEST(Program, TourPicturesMirrored) {
    const ProgramFacts& p = ThisProgram();
    for (const Look& look : kLooks) {
        if (look.Name != "composited" && look.Name != "themed" && look.Name != "classic" &&
            look.Name != "windows11")
            continue;
        SCOPED_TRACE(look.Name);
        const std::string dir = ScriptOutput("tour-rtl-" + look.Name);
        std::vector<std::string> args = {"--headless", "--rtl", "--out", dir};
        args.insert(args.end(), look.Options.begin(), look.Options.end());
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.Status, 0);
        for (const std::string& name : p.TourSnaps) {
            const Image screen = ReadPng(dir + "/" + name + ".png");
            ASSERT_FALSE(screen.Empty()) << name;
            const TRect area = IsMaximizedSnap(name) ? ScreenTopArea() : WindowTopArea(look);
            EXPECT_TRUE(MatchesReference(Crop(screen, area),
                                         p.Name + "/" + look.Name + "/rtl/" + name, {8, 24}));
        }
    }
}

// The default tour at 150 % and 200 % in each look, on a screen of the same scale (1920 × 1200,
// 2560 × 1600): the program declares itself per-monitor aware, so its form, its caption bar and
// their pictures are drawn at the scale, the pictures from the art made for it, and the tour's
// window points, written at 96 DPI, grow with them.
TEST(Program, TourPicturesAtLargerScales) {
    const ProgramFacts& p = ThisProgram();
    for (const UINT dpi : {144u, 192u}) {
        const auto scale = [dpi](int AValue) { return MulDiv(AValue, static_cast<int>(dpi), 96); };
        const int screenWidth = scale(1280), screenHeight = scale(800);
        // The window around the scaled client area, centred on the screen.
        const int frame = GetSystemMetricsForDpi(SM_CXFRAME, dpi);
        const int caption = GetSystemMetricsForDpi(SM_CYCAPTION, dpi);
        const int width = scale(p.WindowWidth - 8) + 2 * frame;
        const int height = scale(p.WindowHeight - 30) + 2 * frame + caption;
        const TRect windowTop = Bounds((screenWidth - width) / 2, (screenHeight - height) / 2,
                                       width, scale(p.BarAreaHeight));
        const TRect screenTop = Bounds(0, 0, screenWidth, scale(160));
        const std::string percent = std::to_string(dpi * 100 / 96);
        for (const Look& look : kLooks) {
            // The window's size above is the Windows 7 frame's.
            if (look.Flat)
                continue;
            SCOPED_TRACE(look.Name + " at " + percent + " %");
            std::vector<std::string> options = look.Options;
            options.insert(options.end(),
                           {"--screen",
                            std::to_string(screenWidth) + "x" + std::to_string(screenHeight),
                            "--dpi", std::to_string(dpi)});
            const std::string name = "tour-" + look.Name + "-" + percent;
            std::vector<std::string> args = {"--headless", "--out", ScriptOutput(name)};
            args.insert(args.end(), options.begin(), options.end());
            const ProgramRun run = RunProgram(args);
            ASSERT_EQ(run.Status, 0);
            for (const std::string& snap : p.TourSnaps) {
                const Image screen = ReadPng(ScriptOutput(name) + "/" + snap + ".png");
                ASSERT_FALSE(screen.Empty()) << snap;
                ASSERT_EQ(screen.Width, screenWidth);
                const TRect area = IsMaximizedSnap(snap) ? screenTop : windowTop;
                EXPECT_TRUE(MatchesReference(Crop(screen, area),
                                             p.Name + "/" + look.Name + "/" + percent + "/" + snap,
                                             {8, 24}));
            }
        }
    }
}

// Settings changed while the program runs ("setting" script commands): after each switch the
// screen is, pixel for pixel, what a fresh start in that setting shows. On Windows 7 the look
// and composition, on Windows 10 and 11 the app mode.
TEST(Program, SettingsSwitchedWhileRunningLookAsAFreshStart) {
    struct Step {
        std::string Command;              // the setting switched to
        std::vector<std::string> Options; // a fresh start in it
    };
    const std::vector<std::string> ten = {"--windows-version", "10.0"};
    const std::vector<std::string> eleven = {"--windows-version", "10.0.22631"};
    const struct {
        std::string Name;
        std::vector<std::string> Start;
        std::vector<Step> Steps;
    } runs[] = {
        {"windows7",
         {},
         {{"composition off", {"--composition", "off"}},
          {"themes off", {"--composition", "off", "--themes", "off"}},
          {"themes on", {"--composition", "off"}},
          {"composition on", {}}}},
        {"windows10",
         ten,
         {{"app-mode dark", {"--windows-version", "10.0", "--app-mode", "dark"}},
          {"app-mode light", ten}}},
        {"windows11",
         eleven,
         {{"app-mode dark", {"--windows-version", "10.0.22631", "--app-mode", "dark"}},
          {"app-mode light", eleven}}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Name);
        std::string script = "wait 100\n";
        for (std::size_t i = 0; i < run.Steps.size(); ++i)
            script += "setting " + run.Steps[i].Command + "\nwait 100\nsnap step" +
                      std::to_string(i) + "\n";
        const std::string name = "switch-" + run.Name;
        ASSERT_EQ(RunScript(name, script, run.Start).Status, 0);
        for (std::size_t i = 0; i < run.Steps.size(); ++i) {
            SCOPED_TRACE(run.Steps[i].Command);
            const std::string fresh = name + "-fresh" + std::to_string(i);
            ASSERT_EQ(RunScript(fresh, "wait 100\nsnap fresh\n", run.Steps[i].Options).Status, 0);
            const Image switched =
                ReadPng(ScriptOutput(name) + "/step" + std::to_string(i) + ".png");
            const Image started = ReadPng(ScriptOutput(fresh) + "/fresh.png");
            ASSERT_FALSE(switched.Empty());
            ASSERT_EQ(switched.Pixels.size(), started.Pixels.size());
            std::size_t differ = 0;
            for (std::size_t p = 0; p < switched.Pixels.size(); ++p)
                differ += switched.Pixels[p] != started.Pixels[p] ? 1 : 0;
            EXPECT_EQ(differ, 0u);
        }
    }
    // The settings belong to their releases: a switch the release cannot make stops the run.
    EXPECT_EQ(RunScript("switch-refused", "setting composition off\n", ten).Status, 2);
    EXPECT_EQ(RunScript("switch-refused", "setting app-mode dark\n", {}).Status, 2);
}

// The window's size in a "layout: window W H ..." line.
std::pair<int, int> LayoutWindowSize(const std::string& ALine) {
    std::istringstream words(ALine);
    std::string layout, window;
    int w = 0, h = 0;
    words >> layout >> window >> w >> h;
    return {w, h};
}

// Dragged by its caption from the 100 % monitor onto a 150 % one to its right, the program is
// told the new DPI: the form grows by half, its caption bar is laid out and drawn at 150 %.
TEST(Program, MovedOntoAMonitorOfAnotherScale) {
    const ProgramFacts& p = ThisProgram();
    // A point of the caption that no button of the bar covers, and how far it is dragged.
    const int captionX = p.WindowWidth - 120, shift = 1100;
    const std::string script = "layout\nsnap before\nwmove " + std::to_string(captionX) +
                               " 11\npress\nmove " + p.At(captionX + shift / 2, 11) + "\nmove " +
                               p.At(captionX + shift, 11) +
                               "\nrelease\nwait 100\nlayout\nsnap after\n";
    const ProgramRun run = RunScript("two-monitors", script, {"--second-monitor", "1920x1200@144"});
    ASSERT_EQ(run.Status, 0);
    std::vector<std::string> layouts;
    for (const std::string& line : run.Lines)
        if (line.rfind("layout: ", 0) == 0)
            layouts.push_back(line);
    ASSERT_EQ(layouts.size(), 2u);
    const auto [width, height] = LayoutWindowSize(layouts[0]);
    EXPECT_EQ(width, p.WindowWidth);
    EXPECT_EQ(LayoutWindowSize(layouts[1]),
              std::make_pair(MulDiv(width - 8, 3, 2) + 10, MulDiv(height - 30, 3, 2) + 43))
        << layouts[1];

    const Image before = ReadPng(ScriptOutput("two-monitors") + "/before.png");
    const Image after = ReadPng(ScriptOutput("two-monitors") + "/after.png");
    ASSERT_EQ(before.Width, 1280 + 1920);
    EXPECT_TRUE(
        MatchesReference(Crop(before, WindowTopArea()), p.Name + "/two-monitors/before", {8, 24}));
    const TRect moved = Bounds(p.Left() + shift, p.Top(), MulDiv(width - 8, 3, 2) + 10,
                               MulDiv(p.BarAreaHeight, 3, 2));
    EXPECT_TRUE(MatchesReference(Crop(after, moved), p.Name + "/two-monitors/after", {8, 24}));
}

// What scripts/run-demo.sh does without a display: the tour, its event lines, and where its
// pictures went: a new folder of the run's own each time, named on the last line.
TEST(Program, WithoutDisplayTheTourRunsAndNamesItsFolder) {
    const ProgramFacts& p = ThisProgram();
    const std::string tmp = ScriptOutput("tmp");
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR=" + Quote(tmp);
    const ProgramRun run = RunProgram({}, env);
    EXPECT_EQ(run.Status, 0);
    ASSERT_FALSE(run.Lines.empty());
    const std::vector<std::string> events(run.Lines.begin(), run.Lines.end() - 1);
    std::vector<std::string> expected;
    for (const std::string& line : p.TourEvents)
        expected.push_back(p.Event(line));
    EXPECT_EQ(events, expected);
    const std::string prefix = p.Name + ": the tour's pictures are in ";
    const std::string& last = run.Lines.back();
    ASSERT_EQ(last.rfind(prefix, 0), 0u) << last;
    const std::string folder = last.substr(prefix.size());
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), std::filesystem::path(tmp));
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind(p.Name + "-tour-", 0), 0u);
    for (const std::string& name : p.TourSnaps)
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + name + ".png")) << name;

    // A second run does not write into the first one's pictures.
    const ProgramRun again = RunProgram({}, env);
    ASSERT_FALSE(again.Lines.empty());
    EXPECT_NE(again.Lines.back(), last);
}

// The application button opens its menu under its left edge in every look. Its items but Exit
// do their program's work (a message, or nothing), a click and dismiss chooses nothing, and
// Exit ends the program at once: the rest of the script is not played.
TEST(Program, ApplicationMenuInEveryLook) {
    const ProgramFacts& p = ThisProgram();
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.Name);
        const TPoint corner = ApplicationMenuCorner(look);
        const std::string menu = "menu: " + p.At(look, corner.X, corner.Y);
        std::string script;
        std::vector<std::string> expected;
        for (const char* item : {"New", "Open", "Save", "Save As ..."}) {
            script += std::string("wmove 60 11\npress\nchoose ") + item + "\nrelease\nwait 600\n";
            expected.push_back(menu);
            if (p.MenuItemsShowMessages)
                expected.push_back(p.MessageFor(item));
        }
        script += "wclick 60 11\ndismiss\nwait 600\n"
                  "wmove 60 11\npress\nchoose Exit\nsnap never\n";
        expected.insert(expected.end(), {menu, menu, "closed"});
        const ProgramRun run = RunScript("menu-" + look.Name, script, look.Options);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Lines, expected);
        EXPECT_FALSE(std::filesystem::exists(ScriptOutput("menu-" + look.Name) + "/never.png"));
    }
}

// Each command's click shows its message once, in every look; the separators, however they are
// hit, click nothing.
TEST(Program, CommandButtonsShowTheirMessageAndSeparatorsNothing) {
    const ProgramFacts& p = ThisProgram();
    if (p.Commands.empty())
        GTEST_SKIP() << p.Name << " has no command buttons";
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.Name);
        std::string script;
        std::vector<std::string> expected;
        for (const ProgramFacts::Command& command : p.Commands) {
            script += "wclick " + std::to_string(command.X) + " 11\n";
            expected.push_back(p.MessageFor(command.Caption));
        }
        for (const TPoint& separator : p.Separators)
            script +=
                "wclick " + std::to_string(separator.X) + " " + std::to_string(separator.Y) + "\n";
        expected.push_back("closed");
        const ProgramRun run = RunScript("clicks-" + look.Name, script, look.Options);
        EXPECT_EQ(run.Status, 0);
        EXPECT_EQ(run.Lines, expected);
    }
}

// Each command's hint shows 24 pixels below the pointer at the first move after the pause; the
// separators and the application button have none, however long the pointer rests on them.
TEST(Program, EveryCommandShowsItsHintAndNothingElseDoes) {
    const ProgramFacts& p = ThisProgram();
    if (p.Commands.empty())
        GTEST_SKIP() << p.Name << " has no command buttons";
    std::string script;
    auto rest = [&script](int AX, int AY) {
        script += "wmove " + std::to_string(AX) + " " + std::to_string(AY) + "\nwait 700\nwmove " +
                  std::to_string(AX + 1) + " " + std::to_string(AY) + "\nwmove 300 200\nwait 700\n";
    };
    for (const TPoint& separator : p.Separators)
        rest(separator.X, separator.Y);
    rest(60, 11);
    std::vector<std::string> expected;
    for (const ProgramFacts::Command& command : p.Commands) {
        rest(command.X, 11);
        expected.push_back("hint: " + p.At(command.X + 1, 11 + 24) + " " + command.Hint);
    }
    expected.push_back("closed");
    const ProgramRun run = RunScript("hints", script);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Lines, expected);
}

// The hint window is the application's; the program must still end cleanly when it closes
// while a button with a hint is hovered.
TEST(Program, EndsCleanlyWhileAHintIsPending) {
    const ProgramFacts& p = ThisProgram();
    if (p.Commands.empty())
        GTEST_SKIP() << p.Name << " has no command buttons";
    const std::string x = std::to_string(p.Commands[0].X);
    const ProgramRun waiting = RunScript("hint-waiting", "wmove " + x + " 11\n");
    EXPECT_EQ(waiting.Status, 0);
    EXPECT_EQ(waiting.Lines, (std::vector<std::string>{"closed"}));
    const ProgramRun showing =
        RunScript("hint-showing", "wmove " + x + " 11\nwait 600\nwmove " +
                                      std::to_string(p.Commands[0].X + 1) + " 11\n");
    EXPECT_EQ(showing.Status, 0);
    EXPECT_EQ(showing.Lines.size(), 2u);
}

// What the soak and the README's pictures go by: the buttons the "layout" command reports are
// where the pointer finds them. The commands, in order, hold the points that click them; a
// press in the middle of each clicks it; the menu button opens its menu under its left edge.
TEST(Program, LayoutReportsTheButtonsWhereThePointerFindsThem) {
    const ProgramFacts& p = ThisProgram();
    const ProgramRun layout = RunScript("layout", "wait 100\nlayout\n");
    ASSERT_EQ(layout.Status, 0);
    ASSERT_FALSE(layout.Lines.empty());
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(layout.Lines[0].c_str(), "layout: window %d %d", &width, &height), 2)
        << layout.Lines[0];
    EXPECT_EQ(width, p.WindowWidth);
    EXPECT_EQ(height, p.WindowHeight);
    std::vector<TRect> commands, menus;
    for (const std::string& line : layout.Lines) {
        TRect r;
        char kind[16] = {};
        if (std::sscanf(line.c_str(), "button: %d %d %d %d %15s", &r.Left, &r.Top, &r.Right,
                        &r.Bottom, kind) != 5)
            continue;
        (std::string(kind) == "command" ? commands : menus).push_back(r);
        EXPECT_TRUE(std::string(kind) == "command" || std::string(kind) == "menu" ||
                    std::string(kind) == "separator")
            << line;
    }
    ASSERT_EQ(commands.size(), p.Commands.size());
    ASSERT_FALSE(menus.empty());
    EXPECT_TRUE(menus[0].Contains(TPoint(60, 11)));

    std::string script;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_TRUE(commands[i].Contains(TPoint(p.Commands[i].X, 11))) << p.Commands[i].Caption;
        script += "wclick " + std::to_string((commands[i].Left + commands[i].Right) / 2) + " " +
                  std::to_string((commands[i].Top + commands[i].Bottom) / 2) + "\n";
        expected.push_back(p.MessageFor(p.Commands[i].Caption));
    }
    const TRect& opener = menus[0];
    script += "wait 600\nwmove " + std::to_string((opener.Left + opener.Right) / 2) + " " +
              std::to_string((opener.Top + opener.Bottom) / 2) + "\npress\ndismiss\nrelease\n";
    expected.push_back("menu: " + p.At(opener.Left, opener.Bottom));
    expected.push_back("closed");
    const ProgramRun run = RunScript("layout-clicks", script);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Lines, expected);
}

} // namespace
