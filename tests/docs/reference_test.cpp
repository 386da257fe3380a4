// The help in docs/ kept whole: every property the components register for their form
// resources is described on its component's page, with the identifiers it takes; the
// getting-started page shows the very code the package test builds; and no link of the help
// or the README leads nowhere.

#include "KivoMenuButton.h"
#include "KivoToolbar.h"
#include "vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = KIVO_SOURCE_DIR;

std::string ReadText(const fs::path& APath) {
    std::ifstream in(APath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names a form resource may hold for a class's own published properties: each
// property's, its enumeration's identifiers and its named values.
std::vector<std::string> PublishedNames(const std::type_info& AClass) {
    std::vector<std::string> names;
    for (const TPropInfo& prop : vcl::detail::ClassEntryFor(AClass).Props) {
        names.push_back(prop.Name);
        if (prop.EnumType)
            if (const auto* idents = EnumNames(*prop.EnumType))
                names.insert(names.end(), idents->begin(), idents->end());
        for (const auto& [ident, value] : prop.Idents)
            names.push_back(ident);
    }
    return names;
}

TEST(Help, EveryPublishedPropertyIsOnItsComponentsPage) {
    // Made once, so that the units that register the properties are in the program.
    auto toolbar = std::make_unique<TKivoToolbar>(nullptr);
    toolbar->Buttons()->Add();
    auto menuButton = std::make_unique<TKivoMenuButton>(nullptr);

    struct Case {
        const std::type_info& Class;
        const char* Page;
    };
    const Case cases[] = {{typeid(TKivoToolbar), "toolbar.md"},
                          {typeid(TKivoButton), "toolbar.md"},
                          {typeid(TKivoMenuButton), "menu-button.md"}};
    for (const Case& c : cases) {
        const std::string page = ReadText(kSourceDir / "docs" / c.Page);
        ASSERT_FALSE(page.empty()) << c.Page;
        const std::vector<std::string> names = PublishedNames(c.Class);
        EXPECT_GT(names.size(), 10u) << c.Page;
        for (const std::string& name : names)
            EXPECT_NE(page.find('`' + name + '`'), std::string::npos)
                << "docs/" << c.Page << " does not describe `" << name << "`";
    }
}

// The property names of a form resource (the name before " = " on each property line), each
// dotted one split into its parts: "Picture.Data150" is `Picture` and `Data150`.
std::vector<std::string> FormResourceNames(const std::string& AResource) {
    static const std::regex property(R"(^\s+([A-Za-z][A-Za-z0-9_.]*) = )");
    std::vector<std::string> names;
    std::istringstream in(AResource);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, property)) {
            std::istringstream parts(match[1]);
            std::string part;
            while (std::getline(parts, part, '.'))
                names.push_back(part);
        }
    return names;
}

std::vector<fs::path> HelpPages() {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(kSourceDir / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    return pages;
}

// A developer reading a program's form resource finds every property it sets in the help,
// the component library's as well as the components'.
TEST(Help, EveryPropertyOfTheProgramsFormResourcesIsDescribed) {
    std::string help;
    for (const fs::path& page : HelpPages())
        help += ReadText(page);
    for (const char* program : {"barshow", "barshow-lists", "knobshow"}) {
        const std::vector<std::string> names =
            FormResourceNames(ReadText(kSourceDir / "demos" / program / "Main.kfm.in"));
        EXPECT_GT(names.size(), 20u) << program;
        for (const std::string& name : names)
            EXPECT_NE(help.find('`' + name + '`'), std::string::npos)
                << program << "'s form resource sets " << name << ", which docs/ never names";
    }
}

struct Block {
    std::string Include; // the file named by the comment before it, if any
    std::string Language;
    std::string Text;
};

// The fenced code blocks of a Markdown page, each with the "<!-- include: PATH -->" comment on
// the line before its fence, if there is one.
std::vector<Block> CodeBlocks(const std::string& APage) {
    static const std::regex include(R"(^<!-- include: (\S+) -->$)");
    std::vector<Block> blocks;
    std::istringstream in(APage);
    std::string line, previous;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) != 0) {
            previous = line;
            continue;
        }
        Block block;
        block.Language = line.substr(3);
        std::smatch match;
        if (std::regex_match(previous, match, include))
            block.Include = match[1];
        while (std::getline(in, line) && line.rfind("```", 0) != 0)
            block.Text += line + '\n';
        blocks.push_back(block);
        previous.clear();
    }
    return blocks;
}

TEST(Help, GettingStartedShowsThePackageTestsCode) {
    const std::vector<Block> blocks = CodeBlocks(ReadText(kSourceDir / "docs/getting-started.md"));
    std::vector<std::string> shown;
    for (const Block& block : blocks) {
        // Commands to type are the page's own; every piece of a program comes from the package
        // test (tools/docs/include_code.py writes it in).
        if (block.Language == "sh")
            continue;
        ASSERT_FALSE(block.Include.empty())
            << "a ```" << block.Language << " block names no file to include:\n"
            << block.Text;
        EXPECT_EQ(block.Text, ReadText(kSourceDir / block.Include))
            << block.Include << " differs from the page: run python3 tools/docs/include_code.py";
        shown.push_back(block.Include);
    }
    for (const char* file : {"CMakeLists.txt", "toolbar_code.cpp", "toolbar_form.cpp",
                             "ToolbarForm.kfm", "clicks.txt"}) {
        const std::string path = std::string("tests/package/") + file;
        EXPECT_NE(std::find(shown.begin(), shown.end(), path), shown.end())
            << "the getting-started page does not show " << path;
    }
}

// The anchors of a Markdown page's headings, made as the repository's viewer makes them: lower
// case, spaces to '-', and everything but letters, digits, '-' and '_' left out.
std::set<std::string> HeadingAnchors(const std::string& APage) {
    std::set<std::string> anchors;
    std::istringstream in(APage);
    std::string line;
    bool inCode = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0)
            inCode = !inCode;
        const std::size_t text = line.find_first_not_of('#');
        if (inCode || text == 0 || text == std::string::npos || line[text] != ' ')
            continue;
        std::string anchor;
        for (const char c : line.substr(text + 1))
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (c == ' ')
                anchor += '-';
        anchors.insert(anchor);
    }
    return anchors;
}

TEST(Help, EveryLinkLeadsSomewhere) {
    std::vector<fs::path> pages = HelpPages();
    pages.push_back(kSourceDir / "README.md");
    ASSERT_GT(pages.size(), 5u);
    // [text](target) and ![alt](target), a target being a file, a file's heading
    // (file#anchor) or a heading of the page itself (#anchor); addresses of the web are not
    // checked.
    static const std::regex link(R"(\]\(([^)\s]+)\))");
    for (const fs::path& page : pages) {
        const std::string text = ReadText(page);
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            const std::string target = (*it)[1];
            if (target.rfind("http", 0) == 0)
                continue;
            const std::size_t hash = target.find('#');
            const fs::path file = page.parent_path() / target.substr(0, hash);
            const bool self = hash == 0;
            ASSERT_TRUE(self || fs::exists(file))
                << page.filename() << " links to " << target << ", which is not there";
            if (hash == std::string::npos)
                continue;
            const std::string anchor = target.substr(hash + 1);
            EXPECT_EQ(HeadingAnchors(ReadText(self ? page : file)).count(anchor), 1u)
                << page.filename() << " links to " << target << ": no such heading";
        }
    }
}

} // namespace
