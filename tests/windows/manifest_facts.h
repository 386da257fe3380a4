#pragma once
// What the running process's application manifest decides, read from the system: which common
// controls it loads, its code page, the version it is told, its DPI awareness and the settings
// the system read for it. Each fact is a line of text, "name=value", so that a program built
// without the manifest (without_manifest.cpp) can hand its own to the manifest tests.

#include <map>
#include <string>

namespace manifest_facts {

using Facts = std::map<std::string, std::string>;

// The value of an activation-context setting the process does not have.
inline constexpr const char* kAbsent = "(absent)";

// The facts of this process.
Facts Read();

// One "name=value" line per fact, and back.
std::string ToLines(const Facts& AFacts);
Facts FromLines(const std::string& ALines);

} // namespace manifest_facts
