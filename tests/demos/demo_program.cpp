/*
 * Supplies the program tests with expected facts and shared checks. ThisProgram picks the table
 * row whose name equals DEMO_NAME, and the run, output and area helpers build on that row.
 * Expected positions are kept in window coordinates and become screen coordinates through Left and
 * Top, which depend on the look. RunScript writes a script file, starts the program on it and
 * returns its result, while the pictures land where ScriptOutput points.
 */
#include "demo_program.h"

#include "vcl/PngImage.h"
#include "winutil/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <stdexcept>

namespace kivo::test {

// Order matters: knobshow's small-caption cases take the first three rows as the looks that need
// no Windows version option, so new looks belong after them.
const std::vector<Look> kLooks = {
    {"composited", {}, true, true},
    {"themed", {"--composition", "off"}, false, true},
    {"classic", {"--composition", "off", "--themes", "off"}, false, false},
    {"windows10", {"--windows-version", "10.0"}, true, true, true},
    {"windows10-dark", {"--windows-version", "10.0", "--app-mode", "dark"}, true, true, true},
    {"windows11", {"--windows-version", "10.0.22631"}, true, true, true},
    {"windows11-dark",
     {"--windows-version", "10.0.22631", "--app-mode", "dark"},
     true,
     true,
     true}};

void PrintTo(const Look& ALook, std::ostream* AOut) {
    *AOut << ALook.Name;
}

TPoint ApplicationMenuCorner(const Look& ALook) {
    // The flat looks also have Themes set, so they must be caught first; otherwise they would get
    // (3, 22).
    if (ALook.Flat)
        return TPoint(8, 22);
    return ALook.Themes ? TPoint(3, 22) : TPoint(4, 25);
}

namespace {

// The rows are filled by position, so a field added to ProgramFacts needs its value at the same
// place in each row. Points are for the frames that aren't flat.
const std::vector<ProgramFacts> kPrograms = {
    {"barshow",
     651,
     456,
     160,
     {"01-at-rest", "02-hover-open", "03-press-save", "04-hint-new", "05-menu-open", "06-inactive",
      "07-maximized", "08-keyboard-focus"},
     {"message: Button \"Save\" clicked!", "hint: {151 35} New file",
      "message: Button \"New\" clicked!", "message: Button \"Help\" clicked!", "menu: {3 22}",
      "menu: {3 22}", "closed"},
     {{150, "New", "New file"},
      {172, "Open", "Open file"},
      {194, "Save", "Save file"},
      {228, "Help", "Help"}},
     // The separator after Demo app, its slot lower down, and the one before Help.
     {TPoint(129, 11), TPoint(129, 22), TPoint(211, 11)},
     "message: Button \"{}\" clicked!",
     false},
    {"barshow-lists",
     651,
     456,
     160,
     {"01-at-rest", "02-hover-open", "03-hover-separator", "04-press-save", "05-hint-new",
      "06-menu-open", "07-inactive", "08-maximized", "09-keyboard-focus"},
     {"message: Button \"Save\" has been clicked!", "hint: {151 35} New file", "menu: {3 22}",
      "message: Button \"Save As ...\" has been clicked!", "menu: {3 22}", "closed"},
     {{150, "New", "New file"},
      {172, "Open", "Open file"},
      {194, "Save", "Save file"},
      {228, "Help", "Help topics"}},
     // Here the separators are as high as the list's images: 20 is still inside.
     {TPoint(129, 11), TPoint(129, 20), TPoint(211, 11)},
     "message: Button \"{}\" has been clicked!",
     true},
    {"knobshow",
     588,
     385,
     180,
     {"01-at-rest", "02-hover", "03-menu-open", "04-system-menu", "05-inactive", "06-maximized",
      "07-keyboard-focus"},
     {"menu: {3 22}", "menu: {4 26}", "menu: {3 22}", "closed"},
     {},
     {},
     "",
     false},
};

// Replaces the first occurrence only; a text without AWhat comes back unchanged.
std::string Replace(std::string AText, const std::string& AWhat, const std::string& AWith) {
    const std::size_t at = AText.find(AWhat);
    return at == std::string::npos ? AText : AText.replace(at, AWhat.size(), AWith);
}

} // namespace

std::string ProgramFacts::At(int AX, int AY) const {
    return std::to_string(Left() + AX) + " " + std::to_string(Top() + AY);
}

// A flat barshow window is 659 × 465, so it starts at (310, 167) and window point (8, 22) gives
// "318 189".
std::string ProgramFacts::At(const Look& ALook, int AX, int AY) const {
    return std::to_string(Left(ALook) + AX) + " " + std::to_string(Top(ALook) + AY);
}

// Translates the first "{X Y}" and returns a line without a brace as it is. For barshow, whose
// window starts at (314, 172), "hint: {151 35} New file" becomes "hint: 465 207 New file".
std::string ProgramFacts::Event(const std::string& ALine) const {
    const std::size_t open = ALine.find('{');
    if (open == std::string::npos)
        return ALine;
    const std::size_t close = ALine.find('}', open);
    int x = 0, y = 0;
    // A bare "{}" is no point and throws, so command messages go through MessageFor instead.
    if (std::sscanf(ALine.c_str() + open, "{%d %d}", &x, &y) != 2)
        throw std::invalid_argument("no point in " + ALine);
    return ALine.substr(0, open) + At(x, y) + ALine.substr(close + 1);
}

std::string ProgramFacts::MessageFor(const std::string& ACaption) const {
    return Replace(CommandMessage, "{}", ACaption);
}

// The reference points into the constant table, so callers may keep it. A missing row throws
// rather than letting tests run on another program's facts.
const ProgramFacts& ThisProgram() {
    for (const ProgramFacts& program : kPrograms)
        if (program.Name == DEMO_NAME)
            return program;
    throw std::logic_error("tests/demos/demo_program.cpp has no row for " DEMO_NAME);
}

ProgramRun RunProgram(const std::vector<std::string>& AArgs, const std::string& AEnv) {
    return RunProgramAt(DEMO_PROGRAM, AArgs, AEnv);
}

std::string ScriptOutput(const std::string& AName) {
    return OutputPath(ThisProgram().Name + "/" + AName);
}

ProgramRun RunScript(const std::string& AName, const std::string& AScript,
                     const std::vector<std::string>& AOptions) {
    const std::string script = OutputPath(ThisProgram().Name + "/" + AName + ".txt");
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the program starts. Binary mode keeps its line ends as given.
    std::ofstream(script, std::ios::binary) << AScript;
    std::vector<std::string> args = {"--headless", "--script", script, "--out",
                                     ScriptOutput(AName)};
    args.insert(args.end(), AOptions.begin(), AOptions.end());
    return RunProgram(args);
}

std::pair<int, int> SizeOf(TPicture* APicture) {
    // Both a null picture and a picture without a graphic end up as 0 × 0.
    TGraphic* g = APicture ? APicture->Graphic() : nullptr;
    return g ? std::pair{g->Width(), g->Height()} : std::pair{0, 0};
}

// APicture must not be null. A failed ASSERT leaves only this function, so the calling test
// carries on.
void ExpectSoftRgbaPng(TPicture* APicture, int AWidth, int AHeight, const std::string& AWhat) {
    auto* png = dynamic_cast<TPngImage*>(APicture->Graphic());
    ASSERT_NE(png, nullptr) << AWhat;
    EXPECT_EQ(png->Width(), AWidth) << AWhat;
    EXPECT_EQ(png->Height(), AHeight) << AWhat;
    int soft = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
    for (std::size_t i = 3; i < png->Pixels().size(); i += 4)
        soft += png->Pixels()[i] > 0 && png->Pixels()[i] < 255;
    EXPECT_GT(soft, 0) << AWhat << " has no soft alpha edge";
    // The stored stream is 8-bit RGBA (colour type 6).
    const std::vector<std::uint8_t> data = APicture->Data();
    // The data starts with a length byte and the class name. For "TPngImage" that is 1 + 9, so the
    // PNG begins at 10 and its bit depth and colour type are at 34 and 35.
    const std::size_t png0 = 1 + data[0];
    ASSERT_GT(data.size(), png0 + 26) << AWhat;
    EXPECT_EQ(data[png0 + 24], 8) << AWhat;
    EXPECT_EQ(data[png0 + 25], 6) << AWhat;
}

void ExpectTheApplicationMenu(TPopupMenu* AMenu, const std::vector<TMenuItem*>& AFields) {
    struct Item {
        std::u16string Caption;
        TShortCut ShortCut;
    };
    const std::vector<Item> items = {{u"New", 16462},     {u"Open", 16463}, {u"Save", 16467},
                                     {u"Save As ...", 0}, {u"-", 0},        {u"Exit", 32883}};
    // The loop indexes both lists and the menu together, so differing counts must stop here.
    ASSERT_EQ(AFields.size(), items.size());
    TMenuItem* root = AMenu->Items();
    ASSERT_EQ(root->Count(), static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(winutil::ToUtf8(items[i].Caption));
        // Compares pointers: the form's field has to be the very item in the menu, not one that
        // looks alike.
        EXPECT_EQ(root->Items(static_cast<int>(i)), AFields[i]);
        EXPECT_EQ(AFields[i]->Caption(), items[i].Caption);
        EXPECT_EQ(AFields[i]->ShortCut(), items[i].ShortCut);
    }
}

BarCanvas::BarCanvas(int AWidth, int AHeight) {
    // A new bitmap is filled with the brush: black, so every pixel starts clear.
    Bitmap.Canvas()->Brush()->SetColor(clBlack);
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetSize(AWidth, AHeight);
    // Set only after the fill, so that text drawn later leaves the pixels behind it untouched.
    Bitmap.Canvas()->Brush()->SetStyle(bsClear);
}

Image BarCanvas::Read() {
    return ReadImage(Bitmap.Canvas()->Handle());
}

// Right and bottom are exclusive, and pixels are added row by row. Nothing is clipped, so AArea
// should lie within AScreen.
Image Crop(const Image& AScreen, const TRect& AArea) {
    Image out;
    out.Width = AArea.Width();
    out.Height = AArea.Height();
    for (int y = AArea.Top; y < AArea.Bottom; ++y)
        for (int x = AArea.Left; x < AArea.Right; ++x)
            out.Pixels.push_back(AScreen.At(x, y));
    return out;
}

TRect WindowTopArea() {
    const ProgramFacts& p = ThisProgram();
    return Bounds(p.Left(), p.Top(), p.WindowWidth, p.BarAreaHeight);
}

// Only position and width follow the look; the height stays BarAreaHeight. Flat barshow gives 659
// × 160 at (310, 167).
TRect WindowTopArea(const Look& ALook) {
    const ProgramFacts& p = ThisProgram();
    return Bounds(p.Left(ALook), p.Top(ALook), p.Width(ALook), p.BarAreaHeight);
}

// The height is the same for all programs, even knobshow, whose BarAreaHeight is 180.
TRect ScreenTopArea() {
    return Bounds(0, 0, 1280, 160);
}

} // namespace kivo::test
