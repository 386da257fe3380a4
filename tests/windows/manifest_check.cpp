// What the programs' application manifest (platform/host/manifest/kivo-program.manifest) brings,
// read from the running system. This test program carries the manifest as every program does
// (kivo_add_manifest); without_manifest.exe, beside it, reads the same facts without one
// (manifest_facts.h), and each test holds the two against each other: a check passes here only
// for what the manifest decides.
//
// On Wine 8 a process is per-monitor DPI aware (version 1) whether or not it has a manifest, and
// the comctl32 it loads from the common-controls 6 assembly reports version 5.81 from
// DllGetVersion like the system's own. What tells the manifest there is the activation context
// the system made from it: the assembly comctl32 comes from, and the settings read back with
// QueryActCtxSettingsW, the way the system reads them when it sets a process's DPI awareness.
// The prefix reports Windows 7, where the version check would tell nothing: scripts/wine-env.sh
// runs both programs as on Windows 10.
#include "manifest_facts.h"

#include "winutil/Win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using manifest_facts::Facts;
using manifest_facts::kAbsent;

using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;

// The facts of without_manifest.exe, from the folder of this program: started once, its
// standard output read to the end.
const Facts& WithoutManifest() {
    static const Facts facts = [] {
        WCHAR path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring program = path;
        program.erase(program.find_last_of(L'\\') + 1);
        program += L"" KIVO_WITHOUT_MANIFEST_PROGRAM;

        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE read = nullptr, write = nullptr;
        if (!CreatePipe(&read, &write, &inherited, 0))
            return Facts{};
        Handle readEnd(read, &CloseHandle), writeEnd(write, &CloseHandle);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process))
            return Facts{};
        Handle processHandle(process.hProcess, &CloseHandle), thread(process.hThread, &CloseHandle);
        writeEnd.reset(); // the pipe ends when the child's copy of the write end closes

        std::string output;
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(read, chunk, sizeof chunk, &got, nullptr) && got > 0)
            output.append(chunk, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        return manifest_facts::FromLines(output);
    }();
    return facts;
}

class ProgramManifestOnTheSystem : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Without.empty()) << "without_manifest.exe did not run or printed nothing";
    }

    const Facts With = manifest_facts::Read();
    const Facts& Without = WithoutManifest();
};

TEST_F(ProgramManifestOnTheSystem, Comctl32ComesFromTheCommonControls6Assembly) {
    const std::string& assembly = With.at("comctl32.assembly");
    EXPECT_EQ(assembly.rfind("Microsoft.Windows.Common-Controls,", 0), 0u) << assembly;
    EXPECT_NE(assembly.find("version=\"6."), std::string::npos) << assembly;
    EXPECT_EQ(With.at("comctl32.loaded_from"), With.at("comctl32.assembly_folder"));

    EXPECT_EQ(Without.at("comctl32.assembly"), kAbsent);
    EXPECT_NE(Without.at("comctl32.loaded_from"), With.at("comctl32.assembly_folder"));
}

TEST_F(ProgramManifestOnTheSystem, NarrowFunctionsUseUtf8) {
    EXPECT_EQ(With.at("code_page.ansi"), std::to_string(CP_UTF8));
    EXPECT_EQ(With.at("setting.activeCodePage"), "UTF-8");

    EXPECT_NE(Without.at("code_page.ansi"), std::to_string(CP_UTF8));
    EXPECT_EQ(Without.at("setting.activeCodePage"), kAbsent);
}

// Windows Vista, 7, 8, 8.1 and 10/11.
TEST_F(ProgramManifestOnTheSystem, TheProgramIsToldTheSystemsOwnVersion) {
    EXPECT_EQ(With.at("supported_os.count"), "5");
    EXPECT_EQ(With.at("version.told"), With.at("version.system"));

    EXPECT_EQ(Without.at("supported_os.count"), "0");
    // Without the manifest a program is told 6.2 (Windows 8) on any later release; on 8 and
    // before it is told the truth either way.
    const std::string& system = Without.at("version.system");
    if (system == "6.0" || system == "6.1" || system == "6.2")
        GTEST_SKIP() << "the system is " << system << ", which tells every program its version";
    EXPECT_EQ(Without.at("version.told"), "6.2");
}

TEST_F(ProgramManifestOnTheSystem, ThePerMonitorDpiSettingsAreRead) {
    // DPI_AWARENESS_PER_MONITOR_AWARE (Microsoft's documentation of DPI_AWARENESS). Wine makes
    // every process per-monitor aware, so this alone does not tell the manifest there.
    EXPECT_EQ(With.at("dpi.awareness"), "2");
    EXPECT_EQ(With.at("setting.dpiAwareness"), "PerMonitorV2, PerMonitor");
    EXPECT_EQ(With.at("setting.dpiAware"), "true/pm");

    EXPECT_EQ(Without.at("setting.dpiAwareness"), kAbsent);
    EXPECT_EQ(Without.at("setting.dpiAware"), kAbsent);
}

} // namespace
