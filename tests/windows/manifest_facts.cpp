#include "manifest_facts.h"

#include "winutil/Text.h"
#include "winutil/Win32.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace manifest_facts {
namespace {

std::string Narrow(const WCHAR* AText) {
    return winutil::ToUtf8(winutil::Utf16(AText));
}

std::string Dotted(DWORD AMajor, DWORD AMinor) {
    return std::to_string(AMajor) + "." + std::to_string(AMinor);
}

// A function the build's headers (Windows 7, _WIN32_WINNT 0x0601) do not declare, looked up in
// the system's DLL; null where the system has none.
template <typename Function> Function Export(const wchar_t* ADll, const char* AName) {
    const HMODULE dll = LoadLibraryW(ADll);
    return dll ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, AName)))
               : nullptr;
}

// Where comctl32.dll comes from: the side-by-side assembly that redirects it in the process's
// activation context (its identity and folder), and the folder of the module that loading it
// gives.
void ReadCommonControls(Facts& AFacts) {
    AFacts["comctl32.assembly"] = kAbsent;
    AFacts["comctl32.assembly_folder"] = kAbsent;
    ACTCTX_SECTION_KEYED_DATA data{};
    data.cbSize = sizeof data;
    if (FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                 ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                 &data)) {
        const std::unique_ptr<void, decltype(&ReleaseActCtx)> context(data.hActCtx, &ReleaseActCtx);
        DWORD index = data.ulAssemblyRosterIndex;
        SIZE_T size = 0;
        QueryActCtxW(0, data.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                     nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size > 0 &&
            QueryActCtxW(0, data.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                         buffer.data(), buffer.size(), &size)) {
            const auto* assembly =
                reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(
                    buffer.data());
            AFacts["comctl32.assembly"] = Narrow(assembly->lpAssemblyEncodedAssemblyIdentity);
            AFacts["comctl32.assembly_folder"] = Narrow(assembly->lpAssemblyDirectoryName);
        }
    }

    WCHAR path[MAX_PATH] = {};
    const HMODULE comctl32 = LoadLibraryW(L"comctl32.dll");
    if (comctl32 && GetModuleFileNameW(comctl32, path, MAX_PATH) > 0) {
        std::string folder = Narrow(path);
        folder.erase(folder.find_last_of('\\'));
        AFacts["comctl32.loaded_from"] = folder.substr(folder.find_last_of('\\') + 1);
    }
}

// The version GetVersionExW tells the program (capped at 6.2 unless the manifest names a later
// release), and the system's own (RtlGetVersion, which nothing caps).
void ReadVersion(Facts& AFacts) {
    OSVERSIONINFOW told{};
    told.dwOSVersionInfoSize = sizeof told;
    if (GetVersionExW(&told))
        AFacts["version.told"] = Dotted(told.dwMajorVersion, told.dwMinorVersion);
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW system{};
    system.dwOSVersionInfoSize = sizeof system;
    if (const auto getVersion = Export<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
        getVersion && getVersion(&system) == 0)
        AFacts["version.system"] = Dotted(system.dwMajorVersion, system.dwMinorVersion);

    // The supportedOS entries of the activation context. Only the count is read: the size of an
    // entry grew in Windows 10 (Wine returns 32 bytes, MinGW's headers declare 20), the count
    // before them did not.
    AFacts["supported_os.count"] = "0";
    SIZE_T size = 0;
    QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, nullptr, 0,
                 &size);
    std::vector<unsigned char> buffer(size);
    if (size >= sizeof(DWORD) &&
        QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext,
                     buffer.data(), buffer.size(), &size)) {
        DWORD count = 0;
        std::memcpy(&count, buffer.data(), sizeof count);
        AFacts["supported_os.count"] = std::to_string(count);
    }
}

// The settings the system reads from the manifest's windowsSettings, each under its namespace.
std::string Setting(const WCHAR* ANamespace, const WCHAR* AName) {
    WCHAR value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, nullptr, ANamespace, AName, value, std::size(value), &written))
        return kAbsent;
    return Narrow(value);
}

// The thread's DPI awareness (Windows 10 1607 and later): 0 unaware, 1 system, 2 per monitor
// (DPI_AWARENESS in Microsoft's documentation of GetAwarenessFromDpiAwarenessContext).
void ReadDpi(Facts& AFacts) {
    using GetContextFn = HANDLE(WINAPI*)();
    using GetAwarenessFn = int(WINAPI*)(HANDLE);
    const auto context = Export<GetContextFn>(L"user32.dll", "GetThreadDpiAwarenessContext");
    const auto awareness =
        Export<GetAwarenessFn>(L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
    if (context && awareness)
        AFacts["dpi.awareness"] = std::to_string(awareness(context()));
    AFacts["setting.dpiAware"] =
        Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
    AFacts["setting.dpiAwareness"] =
        Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness");
}

// The code page of the narrow (ANSI) functions, and the setting that asks for UTF-8.
void ReadCodePage(Facts& AFacts) {
    AFacts["code_page.ansi"] = std::to_string(GetACP());
    AFacts["setting.activeCodePage"] =
        Setting(L"http://schemas.microsoft.com/SMI/2019/WindowsSettings", L"activeCodePage");
}

} // namespace

Facts Read() {
    Facts facts;
    ReadCommonControls(facts);
    ReadCodePage(facts);
    ReadVersion(facts);
    ReadDpi(facts);
    return facts;
}

std::string ToLines(const Facts& AFacts) {
    std::string lines;
    for (const auto& [name, value] : AFacts)
        lines += name + "=" + value + "\n";
    return lines;
}

Facts FromLines(const std::string& ALines) {
    Facts facts;
    std::istringstream in(ALines);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const auto equals = line.find('='); equals != std::string::npos)
            facts[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return facts;
}

} // namespace manifest_facts
