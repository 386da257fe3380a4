// The headless script reader: a script parses or fails with a message naming its line.
#include "host/host.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
    const std::string text(reinterpret_cast<const char*>(AData), ASize);
    std::vector<host::ScriptCommand> commands;
    std::string error;
    if (!host::ParseScript(text, commands, error)) {
        if (error.rfind("line ", 0) != 0)
            std::abort();
        return 0;
    }
    int last = 0;
    for (const host::ScriptCommand& c : commands) {
        if (c.Line <= last) // one command a line, in order
            std::abort();
        last = c.Line;
    }
    return 0;
}
