// Reading a headless script: one command a line, '#' starts a comment.
#include "host/host.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace host {

namespace {

using Kind = ScriptCommand::Kind;

struct CommandSyntax {
    const char* Name;
    Kind Type;
    enum class Args { None, Point, Milliseconds, Text, Name, Setting, Key } Takes;
};

constexpr CommandSyntax Commands[] = {
    {"move", Kind::Move, CommandSyntax::Args::Point},
    {"wmove", Kind::WMove, CommandSyntax::Args::Point},
    {"press", Kind::Press, CommandSyntax::Args::None},
    {"release", Kind::Release, CommandSyntax::Args::None},
    {"click", Kind::Click, CommandSyntax::Args::Point},
    {"wclick", Kind::WClick, CommandSyntax::Args::Point},
    {"dblclick", Kind::DblClick, CommandSyntax::Args::None},
    {"wait", Kind::Wait, CommandSyntax::Args::Milliseconds},
    {"activate", Kind::Activate, CommandSyntax::Args::None},
    {"deactivate", Kind::Deactivate, CommandSyntax::Args::None},
    {"maximize", Kind::Maximize, CommandSyntax::Args::None},
    {"restore", Kind::Restore, CommandSyntax::Args::None},
    {"choose", Kind::Choose, CommandSyntax::Args::Text},
    {"dismiss", Kind::Dismiss, CommandSyntax::Args::None},
    {"snap", Kind::Snap, CommandSyntax::Args::Name},
    {"close", Kind::Close, CommandSyntax::Args::None},
    {"stats", Kind::Stats, CommandSyntax::Args::None},
    {"layout", Kind::Layout, CommandSyntax::Args::None},
    {"setting", Kind::Setting, CommandSyntax::Args::Setting},
    {"key", Kind::Key, CommandSyntax::Args::Key},
};

// The keys a script names, with their virtual-key codes (the same on every Windows).
struct KeyName {
    const char* Name;
    int VirtualKey;
};

constexpr KeyName KeyNames[] = {
    {"Backspace", 0x08}, {"Tab", 0x09},    {"Enter", 0x0D}, {"Shift", 0x10},  {"Ctrl", 0x11},
    {"Alt", 0x12},       {"Escape", 0x1B}, {"Space", 0x20}, {"PageUp", 0x21}, {"PageDown", 0x22},
    {"End", 0x23},       {"Home", 0x24},   {"Left", 0x25},  {"Up", 0x26},     {"Right", 0x27},
    {"Down", 0x28},      {"Delete", 0x2E}, {"F1", 0x70},    {"F2", 0x71},     {"F3", 0x72},
    {"F4", 0x73},        {"F5", 0x74},     {"F6", 0x75},    {"F7", 0x76},     {"F8", 0x77},
    {"F9", 0x78},        {"F10", 0x79},    {"F11", 0x7A},   {"F12", 0x7B},
};

// One key name: a name of the table, or a letter or digit. 0 for none.
int VirtualKeyNamed(const std::string& AName) {
    for (const KeyName& key : KeyNames)
        if (AName == key.Name)
            return key.VirtualKey;
    if (AName.size() == 1 &&
        ((AName[0] >= 'A' && AName[0] <= 'Z') || (AName[0] >= '0' && AName[0] <= '9')))
        return AName[0];
    return 0;
}

// "key [MODIFIER+]...KEY": Alt, Ctrl or Shift held while the last key is pressed (Alt alone
// is a key too).
bool ParseKey(const std::vector<std::string>& AArgs, ScriptCommand& ACommand) {
    if (AArgs.size() != 1)
        return false;
    const std::string& text = AArgs[0];
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = text.find('+', start);
        const std::string part =
            text.substr(start, plus == std::string::npos ? plus : plus - start);
        const int vk = VirtualKeyNamed(part);
        if (vk == 0)
            return false;
        const bool modifier = vk == 0x10 || vk == 0x11 || vk == 0x12;
        if (plus != std::string::npos && !modifier)
            return false; // only a modifier may come before a '+'
        ACommand.Keys.push_back(vk);
        if (plus == std::string::npos)
            return true;
        start = plus + 1;
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string Trim(const std::string& AText) {
    std::size_t first = 0, last = AText.size();
    while (first < last && IsBlank(AText[first]))
        ++first;
    while (last > first && IsBlank(AText[last - 1]))
        --last;
    return AText.substr(first, last - first);
}

// A comment starts at a '#' that begins the line or follows a blank, so a caption such as
// "C#" stays whole.
std::string StripComment(const std::string& ALine) {
    for (std::size_t i = 0; i < ALine.size(); ++i)
        if (ALine[i] == '#' && (i == 0 || IsBlank(ALine[i - 1])))
            return ALine.substr(0, i);
    return ALine;
}

std::vector<std::string> Tokens(const std::string& AText) {
    std::vector<std::string> tokens;
    std::istringstream in(AText);
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    return tokens;
}

template <class T> bool ParseNumber(const std::string& AToken, T AMin, T AMax, T& AValue) {
    long long value = 0;
    const char* end = AToken.data() + AToken.size();
    const auto [ptr, ec] = std::from_chars(AToken.data(), end, value);
    if (ec != std::errc() || ptr != end || value < static_cast<long long>(AMin) ||
        value > static_cast<long long>(AMax))
        return false;
    AValue = static_cast<T>(value);
    return true;
}

// A picture name stays inside the output folder: no separators, no leading dot.
bool SafeName(const std::string& AName) {
    if (AName.empty() || AName[0] == '.')
        return false;
    for (char c : AName)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// "setting NAME VALUE": themes on|off, composition on|off, app-mode light|dark, caption-font
// HEIGHT (the caption font's LOGFONT height at 96 DPI, -6 to -72).
bool ParseSetting(const std::vector<std::string>& AArgs, ScriptCommand& ACommand) {
    if (AArgs.size() != 2)
        return false;
    const std::string& name = AArgs[0];
    const std::string& value = AArgs[1];
    ACommand.Text = name;
    if (name == "themes" || name == "composition") {
        ACommand.Value = value == "on" ? 1 : 0;
        return value == "on" || value == "off";
    }
    if (name == "app-mode") {
        ACommand.Value = value == "light" ? 1 : 0;
        return value == "light" || value == "dark";
    }
    return name == "caption-font" && ParseNumber<int>(value, -72, -6, ACommand.Value);
}

} // namespace

bool ParseScript(const std::string& AText, std::vector<ScriptCommand>& ACommands,
                 std::string& AError) {
    std::vector<ScriptCommand> commands;
    std::istringstream in(AText);
    std::string raw;
    int lineNumber = 0;
    auto fail = [&](const std::string& AWhat) {
        AError = "line " + std::to_string(lineNumber) + ": " + AWhat;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = Trim(StripComment(raw));
        if (line.empty())
            continue;
        const std::size_t nameEnd = line.find_first_of(" \t");
        const std::string name = line.substr(0, nameEnd);
        const std::string rest =
            nameEnd == std::string::npos ? std::string() : Trim(line.substr(nameEnd));
        const CommandSyntax* syntax = nullptr;
        for (const CommandSyntax& candidate : Commands)
            if (name == candidate.Name)
                syntax = &candidate;
        if (!syntax)
            return fail("unknown command '" + name + "'");

        ScriptCommand command;
        command.Type = syntax->Type;
        command.Line = lineNumber;
        const std::vector<std::string> args = Tokens(rest);
        switch (syntax->Takes) {
        case CommandSyntax::Args::None:
            if (!args.empty())
                return fail("'" + name + "' takes no arguments");
            break;
        case CommandSyntax::Args::Point:
            // Points travel as signed 16-bit halves of lParam.
            if (args.size() != 2 || !ParseNumber<int>(args[0], -32768, 32767, command.X) ||
                !ParseNumber<int>(args[1], -32768, 32767, command.Y))
                return fail("'" + name + "' needs two whole numbers X Y");
            break;
        case CommandSyntax::Args::Milliseconds:
            if (args.size() != 1 ||
                !ParseNumber<unsigned>(args[0], 0u, std::numeric_limits<int>::max(),
                                       command.Milliseconds))
                return fail("'wait' needs a number of milliseconds");
            break;
        case CommandSyntax::Args::Text:
            if (rest.empty())
                return fail("'choose' needs an item caption");
            command.Text = rest;
            break;
        case CommandSyntax::Args::Setting:
            if (!ParseSetting(args, command))
                return fail("'setting' needs themes on|off, composition on|off, app-mode "
                            "light|dark or caption-font -6..-72");
            break;
        case CommandSyntax::Args::Key:
            if (!ParseKey(args, command))
                return fail("'key' needs a key such as F10, Left, Enter, Space, Escape or "
                            "Alt+Space (modifiers Alt, Ctrl, Shift)");
            break;
        case CommandSyntax::Args::Name:
            if (args.size() != 1 || !SafeName(args[0]))
                return fail("'snap' needs one picture name without path separators");
            command.Text = args[0];
            break;
        }
        commands.push_back(std::move(command));
    }
    ACommands = std::move(commands);
    return true;
}

} // namespace host
