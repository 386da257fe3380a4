// The application manifest every Windows program carries (platform/host/manifest): well-formed
// XML that declares, each in the element and namespace the system reads it from, common controls
// 6, the supported releases, per-monitor DPI awareness and the UTF-8 code page; and the resource
// script that makes it resource 1 of type RT_MANIFEST. The system ignores an element it does not
// know, and a misspelt namespace makes it one, so the names are checked after namespace
// resolution. What the manifest does on the system is tests/windows/manifest_check.cpp's.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::filesystem::path ManifestDir = KIVO_PROGRAM_MANIFEST_DIR;

// Namespaces, from Microsoft's "Application manifests" reference.
constexpr std::string_view AsmV1 = "urn:schemas-microsoft-com:asm.v1";
constexpr std::string_view AsmV3 = "urn:schemas-microsoft-com:asm.v3";
constexpr std::string_view CompatibilityV1 = "urn:schemas-microsoft-com:compatibility.v1";
constexpr std::string_view Settings2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr std::string_view Settings2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";
constexpr std::string_view Settings2019 = "http://schemas.microsoft.com/SMI/2019/WindowsSettings";

// An element after namespace resolution: its namespace, its local name, its attributes as
// written, the text directly inside it (trimmed) and its child elements.
struct Element {
    std::string Namespace;
    std::string Name;
    std::map<std::string, std::string> Attributes;
    std::string Text;
    std::vector<Element> Children;

    // The attribute's value; empty when the element has none of that name.
    std::string Attribute(const std::string& AName) const {
        const auto found = Attributes.find(AName);
        return found == Attributes.end() ? "" : found->second;
    }

    // The children with that namespace and local name.
    std::vector<const Element*> All(std::string_view ANamespace, std::string_view AName) const {
        std::vector<const Element*> found;
        for (const Element& child : Children)
            if (child.Namespace == ANamespace && child.Name == AName)
                found.push_back(&child);
        return found;
    }
};

// Reads the XML a manifest is written in: a declaration, comments, elements, attributes, text,
// the predefined entities and namespaces. Anything else, or anything not well-formed, throws
// with the offset where reading stopped.
class XmlReader {
public:
    explicit XmlReader(std::string_view AText) : FText(AText) {}

    Element Document() {
        if (FText.substr(0, 5) == "<?xml") {
            const auto end = FText.find("?>");
            if (end == std::string_view::npos)
                Fail("an unclosed XML declaration");
            FPos = end + 2;
        }
        SkipMisc();
        Element root = ReadElement({{"xml", "http://www.w3.org/XML/1998/namespace"}});
        SkipMisc();
        if (FPos != FText.size())
            Fail("content after the root element");
        return root;
    }

private:
    using Scope = std::map<std::string, std::string>; // prefix ("" for the default) to namespace

    [[noreturn]] void Fail(const std::string& AWhat) const {
        throw std::runtime_error(AWhat + " at offset " + std::to_string(FPos));
    }

    bool At(std::string_view AToken) const { return FText.substr(FPos, AToken.size()) == AToken; }

    void Expect(std::string_view AToken) {
        if (!At(AToken))
            Fail("'" + std::string(AToken) + "' expected");
        FPos += AToken.size();
    }

    void SkipSpace() {
        while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
    }

    // Whitespace and comments, between the declaration, the root element and the end.
    void SkipMisc() {
        for (SkipSpace(); At("<!--"); SkipSpace())
            SkipComment();
    }

    void SkipComment() {
        Expect("<!--");
        const auto end = FText.find("--", FPos);
        if (end == std::string_view::npos)
            Fail("an unclosed comment");
        FPos = end;
        Expect("-->"); // "--" may only end a comment
    }

    std::string ReadName() {
        const auto start = FPos;
        auto nameChar = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' ||
                   c == '-' || c == '.';
        };
        if (FPos < FText.size() && (std::isalpha(static_cast<unsigned char>(FText[FPos])) ||
                                    FText[FPos] == '_' || FText[FPos] == ':'))
            while (FPos < FText.size() && nameChar(FText[FPos]))
                ++FPos;
        if (FPos == start)
            Fail("a name expected");
        return std::string(FText.substr(start, FPos - start));
    }

    // Character data up to the next '<' (or, for an attribute, its closing quote), with the
    // predefined entities replaced.
    std::string ReadCharacters(char AEnd) {
        std::string out;
        while (FPos < FText.size() && FText[FPos] != AEnd && FText[FPos] != '<') {
            if (FText[FPos] != '&') {
                out += FText[FPos++];
                continue;
            }
            static const std::pair<std::string_view, char> entities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& [entity, character] : entities)
                if (At(entity)) {
                    out += character;
                    FPos += entity.size();
                    known = true;
                    break;
                }
            if (!known)
                Fail("an unknown entity");
        }
        return out;
    }

    Element ReadElement(Scope AScope) {
        Expect("<");
        const std::string qualified = ReadName();
        Element element;
        for (;;) {
            const auto before = FPos;
            SkipSpace();
            if (At("/>") || At(">"))
                break;
            if (FPos == before)
                Fail("whitespace expected before an attribute");
            const std::string name = ReadName();
            SkipSpace();
            Expect("=");
            SkipSpace();
            if (!At("\"") && !At("'"))
                Fail("a quoted attribute value expected");
            const char quote = FText[FPos++];
            std::string value = ReadCharacters(quote);
            Expect(std::string_view(&quote, 1));
            if (!element.Attributes.emplace(name, value).second)
                Fail("attribute " + name + " given twice");
            if (name == "xmlns")
                AScope[""] = value;
            else if (name.rfind("xmlns:", 0) == 0)
                AScope[name.substr(6)] = value;
        }

        const auto colon = qualified.find(':');
        const std::string prefix = colon == std::string::npos ? "" : qualified.substr(0, colon);
        element.Name = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
        const auto ns = AScope.find(prefix);
        if (ns == AScope.end() && !prefix.empty())
            Fail("namespace prefix " + prefix + " is not declared");
        element.Namespace = ns == AScope.end() ? "" : ns->second;

        if (At("/>")) {
            FPos += 2;
            return element;
        }
        Expect(">");
        std::string text;
        while (!At("</")) {
            if (FPos >= FText.size())
                Fail("element " + qualified + " is not closed");
            if (At("<!--"))
                SkipComment();
            else if (At("<!") || At("<?"))
                Fail("markup the manifest reader does not read");
            else if (At("<"))
                element.Children.push_back(ReadElement(AScope));
            else
                text += ReadCharacters('<');
        }
        Expect("</");
        if (ReadName() != qualified)
            Fail("element " + qualified + " closed by another name");
        SkipSpace();
        Expect(">");
        const auto first = text.find_first_not_of(" \t\r\n");
        element.Text = first == std::string::npos
                           ? ""
                           : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        return element;
    }

    std::string_view FText;
    std::size_t FPos = 0;
};

std::string ReadFile(const std::filesystem::path& APath) {
    std::ifstream in(APath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramManifest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text = ReadFile(ManifestDir / "kivo-program.manifest");
        ASSERT_FALSE(text.empty()) << "cannot read " << ManifestDir / "kivo-program.manifest";
        ASSERT_NO_THROW(FRoot = XmlReader(text).Document());
    }

    // The one element at the end of the path from the root, each step a namespace and a name.
    const Element&
    Only(std::initializer_list<std::pair<std::string_view, std::string_view>> APath) {
        const Element* at = &FRoot;
        for (const auto& [ns, name] : APath) {
            const auto found = at->All(ns, name);
            if (found.size() != 1)
                throw std::runtime_error(std::to_string(found.size()) + " elements " +
                                         std::string(name) + " in " + std::string(ns) +
                                         " where one belongs");
            at = found.front();
        }
        return *at;
    }

    Element FRoot;
};

TEST_F(ProgramManifest, IsAnAssemblyWithAnIdentity) {
    EXPECT_EQ(FRoot.Namespace, AsmV1);
    EXPECT_EQ(FRoot.Name, "assembly");
    EXPECT_EQ(FRoot.Attribute("manifestVersion"), "1.0");
    // The identity's version has four parts (major.minor.build.revision).
    const Element& identity = Only({{AsmV1, "assemblyIdentity"}});
    EXPECT_EQ(identity.Attribute("type"), "win32");
    EXPECT_FALSE(identity.Attribute("name").empty());
    int parts[4] = {-1, -1, -1, -1};
    char end = 0;
    EXPECT_EQ(std::sscanf(identity.Attribute("version").c_str(), "%d.%d.%d.%d%c", &parts[0],
                          &parts[1], &parts[2], &parts[3], &end),
              4)
        << identity.Attribute("version");
}

TEST_F(ProgramManifest, DependsOnCommonControls6ForAnyProcessor) {
    const Element& identity =
        Only({{AsmV1, "dependency"}, {AsmV1, "dependentAssembly"}, {AsmV1, "assemblyIdentity"}});
    // The identity Microsoft's "Enabling Visual Styles" gives; "*" keeps it valid for a 64-bit
    // and a 32-bit build alike.
    const std::map<std::string, std::string> expected = {
        {"type", "win32"},
        {"name", "Microsoft.Windows.Common-Controls"},
        {"version", "6.0.0.0"},
        {"processorArchitecture", "*"},
        {"publicKeyToken", "6595b64144ccf1df"},
        {"language", "*"}};
    EXPECT_EQ(identity.Attributes, expected);
}

TEST_F(ProgramManifest, SupportsWindowsVistaTo11) {
    // The supportedOS identifiers from Microsoft's "Application manifests" reference.
    const std::map<std::string, std::string> releases = {
        {"{e2011457-1546-43c5-a5fe-008deee3d3f0}", "Windows Vista"},
        {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "Windows 7"},
        {"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "Windows 8"},
        {"{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "Windows 8.1"},
        {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "Windows 10 and 11"}};
    const Element& application =
        Only({{CompatibilityV1, "compatibility"}, {CompatibilityV1, "application"}});
    std::set<std::string> declared;
    for (const Element* os : application.All(CompatibilityV1, "supportedOS")) {
        const std::string id = os->Attribute("Id");
        EXPECT_TRUE(releases.count(id)) << id << " is not a release Microsoft documents";
        EXPECT_TRUE(declared.insert(id).second) << id << " is declared twice";
    }
    for (const auto& [id, release] : releases)
        EXPECT_TRUE(declared.count(id)) << release << " (" << id << ") is not declared";
}

TEST_F(ProgramManifest, DeclaresPerMonitorDpiAwarenessAndUtf8) {
    struct Setting {
        std::string_view Namespace, Name, Value;
    };
    // dpiAwareness for Windows 10 1607 and later (the first value the system knows wins),
    // dpiAware for 8.1 and earlier 10; activeCodePage from Windows 10 1903, case-sensitive.
    const Setting settings[] = {{Settings2005, "dpiAware", "true/pm"},
                                {Settings2016, "dpiAwareness", "PerMonitorV2, PerMonitor"},
                                {Settings2019, "activeCodePage", "UTF-8"}};
    const Element& windowsSettings = Only({{AsmV3, "application"}, {AsmV3, "windowsSettings"}});
    for (const Setting& setting : settings) {
        const auto found = windowsSettings.All(setting.Namespace, setting.Name);
        ASSERT_EQ(found.size(), 1u) << setting.Name << " in " << setting.Namespace;
        EXPECT_EQ(found.front()->Text, setting.Value) << setting.Name;
    }
}

TEST_F(ProgramManifest, TheResourceScriptMakesItResource1OfTypeRtManifest) {
    std::istringstream script(ReadFile(ManifestDir / "kivo-program.rc"));
    std::vector<std::string> statements;
    for (std::string line; std::getline(script, line);) {
        line = line.substr(0, line.find("//"));
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            statements.push_back(line);
    }
    ASSERT_EQ(statements.size(), 1u);
    std::istringstream words(statements.front());
    std::string id, type, file;
    words >> id >> type >> file;
    EXPECT_EQ(id, "1");    // CREATEPROCESS_MANIFEST_RESOURCE_ID: the one the loader reads
    EXPECT_EQ(type, "24"); // RT_MANIFEST
    EXPECT_EQ(file, "\"kivo-program.manifest\"");
}

// The reader above says the manifest is well-formed only because it rejects what is not.
TEST(ProgramManifestReader, RejectsMalformedXml) {
    struct Case {
        const char* What;
        const char* Text;
    };
    const Case cases[] = {
        {"an end tag of another name", "<a><b></a></b>"},
        {"an unclosed element", "<a><b/>"},
        {"an unquoted attribute", "<a x=1/>"},
        {"an attribute given twice", "<a x='1' x='2'/>"},
        {"an undeclared prefix", "<p:a/>"},
        {"two root elements", "<a/><b/>"},
        {"text after the root", "<a/>text"},
        {"an unclosed comment", "<a><!-- </a>"},
        {"'--' inside a comment", "<a><!-- a -- b --></a>"},
        {"an unknown entity", "<a>&nbsp;</a>"},
        {"a document type", "<a><!DOCTYPE a></a>"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(XmlReader(c.Text).Document(), std::runtime_error) << c.What;
    const Element read = XmlReader("<?xml version='1.0'?><!-- c --><p:a xmlns:p='urn:x' "
                                   "xmlns='urn:y'><b k=\"&lt;v&gt;\"> t </b></p:a>")
                             .Document();
    EXPECT_EQ(read.Namespace, "urn:x");
    ASSERT_EQ(read.All("urn:y", "b").size(), 1u);
    EXPECT_EQ(read.All("urn:y", "b").front()->Attribute("k"), "<v>");
    EXPECT_EQ(read.All("urn:y", "b").front()->Text, "t");
}

} // namespace
