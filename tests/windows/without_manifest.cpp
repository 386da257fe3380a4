// A program without the application manifest: prints the facts the manifest would decide
// (manifest_facts.h), for the manifest tests to hold against their own.
#include "manifest_facts.h"

#include <cstdio>

int main() {
    std::fputs(manifest_facts::ToLines(manifest_facts::Read()).c_str(), stdout);
    return 0;
}
