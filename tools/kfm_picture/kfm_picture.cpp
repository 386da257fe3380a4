// Expands the picture references of a form resource template into picture data:
//
//   kfm_picture TEMPLATE OUTPUT
//
// A line "<indent>Name.Data = {@path/to/picture.png}" becomes the property with the picture
// stored as the form reader expects it: the class name "TPngImage" as a length-prefixed
// string, then the PNG stream, in hex, 32 bytes a line, laid out as the form writer lays it
// out. Paths are relative to the template's folder. Every other line is copied unchanged.
// Only 8-bit RGBA PNG files are accepted: the pictures must carry their own alpha.
//
// A line "<indent>Bitmap = {@imagelist:a.png,b.png,...}" becomes an image list's images in
// the list's stream format: a 32-bit count, then each image as a 32-bit length and its PNG
// (little-endian), with no class name. The images must all have one size; the list itself
// checks that it is its own Width × Height when the form is read. "Bitmap150" and "Bitmap200"
// take the images made for those scales the same way (the list checks them against its size
// at that scale). A 32-bit list keeps each
// PNG's alpha, and its mask is where the alpha is not 0, so the pictures need no mask of
// their own.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadBytes(const std::filesystem::path& APath, std::vector<std::uint8_t>& ABytes) {
    std::ifstream in(APath, std::ios::binary);
    if (!in)
        return false;
    ABytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The signature, then IHDR: bit depth at byte 24, colour type at byte 25.
std::string CheckPng(const std::vector<std::uint8_t>& APng) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (APng.size() < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), APng.begin()))
        return "not a PNG file";
    if (APng[24] != 8 || APng[25] != 6)
        return "not 8-bit RGBA (bit depth " + std::to_string(APng[24]) + ", colour type " +
               std::to_string(APng[25]) + ")";
    return {};
}

std::string HexLines(const std::string& AIndent, const std::vector<std::uint8_t>& AData) {
    static const char kHex[] = "0123456789ABCDEF";
    constexpr std::size_t kBytesPerLine = 32;
    std::string out;
    for (std::size_t i = 0; i < AData.size(); i += kBytesPerLine) {
        out += AIndent;
        for (std::size_t j = i; j < std::min(AData.size(), i + kBytesPerLine); ++j) {
            out += kHex[AData[j] >> 4];
            out += kHex[AData[j] & 15];
        }
        if (i + kBytesPerLine >= AData.size())
            out += '}';
        out += '\n';
    }
    return out;
}

void Put32(std::vector<std::uint8_t>& AData, std::uint32_t AValue) {
    for (int i = 0; i < 4; ++i)
        AData.push_back(static_cast<std::uint8_t>(AValue >> (8 * i)));
}

std::uint32_t Get32BigEndian(const std::vector<std::uint8_t>& AData, std::size_t AAt) {
    return (std::uint32_t(AData[AAt]) << 24) | (AData[AAt + 1] << 16) | (AData[AAt + 2] << 8) |
           AData[AAt + 3];
}

std::vector<std::string> SplitList(const std::string& AList) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t comma; (comma = AList.find(',', from)) != std::string::npos; from = comma + 1)
        parts.push_back(AList.substr(from, comma - from));
    parts.push_back(AList.substr(from));
    return parts;
}

// Reads and checks one referenced PNG; prints the problem and answers false when it is unfit.
bool ReadPicture(const char* ATemplate, int ALine, const std::filesystem::path& APath,
                 std::vector<std::uint8_t>& APng) {
    if (!ReadBytes(APath, APng)) {
        std::fprintf(stderr, "%s:%d: cannot read %s\n", ATemplate, ALine, APath.string().c_str());
        return false;
    }
    if (const std::string problem = CheckPng(APng); !problem.empty()) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", ATemplate, ALine, APath.string().c_str(),
                     problem.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    const std::filesystem::path templatePath = argv[1];
    std::ifstream in(templatePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    static const std::regex kReference(R"(^( *)([A-Za-z][A-Za-z0-9_.]*) = \{@([^}]+)\}\r?$)");
    std::ostringstream out;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::smatch match;
        if (!std::regex_match(line, match, kReference)) {
            out << line << '\n';
            continue;
        }
        static const std::string kImageList = "imagelist:";
        std::vector<std::uint8_t> data;
        if (match[3].str().rfind(kImageList, 0) == 0) {
            const std::vector<std::string> files =
                SplitList(match[3].str().substr(kImageList.size()));
            Put32(data, static_cast<std::uint32_t>(files.size()));
            std::uint32_t width = 0, height = 0;
            for (const std::string& file : files) {
                const std::filesystem::path picture = templatePath.parent_path() / file;
                std::vector<std::uint8_t> png;
                if (!ReadPicture(argv[1], lineNumber, picture, png))
                    return 1;
                // IHDR: width at byte 16, height at byte 20, big-endian.
                const std::uint32_t w = Get32BigEndian(png, 16), h = Get32BigEndian(png, 20);
                if (&file != &files.front() && (w != width || h != height)) {
                    std::fprintf(stderr, "%s:%d: %s is %u x %u, the list's first image %u x %u\n",
                                 argv[1], lineNumber, picture.string().c_str(), w, h, width,
                                 height);
                    return 1;
                }
                width = w;
                height = h;
                Put32(data, static_cast<std::uint32_t>(png.size()));
                data.insert(data.end(), png.begin(), png.end());
            }
        } else {
            const std::filesystem::path picture = templatePath.parent_path() / match[3].str();
            std::vector<std::uint8_t> png;
            if (!ReadPicture(argv[1], lineNumber, picture, png))
                return 1;
            const std::string className = "TPngImage";
            data.push_back(static_cast<std::uint8_t>(className.size()));
            data.insert(data.end(), className.begin(), className.end());
            data.insert(data.end(), png.begin(), png.end());
        }
        out << match[1].str() << match[2].str() << " = {\n"
            << HexLines(match[1].str() + "  ", data);
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
