// Reading a headless script: one command a line, '#' starts a comment.
#include "host/host.h"

#include <charconv>
#include <limits>
#include <sstream>

namespace host {

namespace {

using Kind = ScriptCommand::Kind;

struct CommandSpec {
    const char* Name;
    Kind Type;
    enum class Args { None, Point, Milliseconds, Text, Name } Takes;
};

constexpr CommandSpec Commands[] = {
    {"move", Kind::Move, CommandSpec::Args::Point},
    {"wmove", Kind::WMove, CommandSpec::Args::Point},
    {"press", Kind::Press, CommandSpec::Args::None},
    {"release", Kind::Release, CommandSpec::Args::None},
    {"click", Kind::Click, CommandSpec::Args::Point},
    {"wclick", Kind::WClick, CommandSpec::Args::Point},
    {"dblclick", Kind::DblClick, CommandSpec::Args::None},
    {"wait", Kind::Wait, CommandSpec::Args::Milliseconds},
    {"activate", Kind::Activate, CommandSpec::Args::None},
    {"deactivate", Kind::Deactivate, CommandSpec::Args::None},
    {"maximize", Kind::Maximize, CommandSpec::Args::None},
    {"restore", Kind::Restore, CommandSpec::Args::None},
    {"choose", Kind::Choose, CommandSpec::Args::Text},
    {"dismiss", Kind::Dismiss, CommandSpec::Args::None},
    {"snap", Kind::Snap, CommandSpec::Args::Name},
    {"close", Kind::Close, CommandSpec::Args::None},
};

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
        const CommandSpec* spec = nullptr;
        for (const CommandSpec& candidate : Commands)
            if (name == candidate.Name)
                spec = &candidate;
        if (!spec)
            return fail("unknown command '" + name + "'");

        ScriptCommand command;
        command.Type = spec->Type;
        command.Line = lineNumber;
        const std::vector<std::string> args = Tokens(rest);
        switch (spec->Takes) {
        case CommandSpec::Args::None:
            if (!args.empty())
                return fail("'" + name + "' takes no arguments");
            break;
        case CommandSpec::Args::Point:
            // Points travel as signed 16-bit halves of lParam.
            if (args.size() != 2 || !ParseNumber<int>(args[0], -32768, 32767, command.X) ||
                !ParseNumber<int>(args[1], -32768, 32767, command.Y))
                return fail("'" + name + "' needs two whole numbers X Y");
            break;
        case CommandSpec::Args::Milliseconds:
            if (args.size() != 1 ||
                !ParseNumber<unsigned>(args[0], 0u, std::numeric_limits<int>::max(),
                                       command.Milliseconds))
                return fail("'wait' needs a number of milliseconds");
            break;
        case CommandSpec::Args::Text:
            if (rest.empty())
                return fail("'choose' needs an item caption");
            command.Text = rest;
            break;
        case CommandSpec::Args::Name:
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
