// Cuts a rectangle out of a PNG picture, for the README's pictures: the window area of the
// screenshots barshow's tour takes of the whole simulated screen.
//
//   png_crop INPUT OUTPUT X Y WIDTH HEIGHT
//
// The rectangle must lie inside the picture. The output is 8-bit RGBA, written the same way
// every time, so that pictures that did not change give no difference to commit.

#include <png.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ParseInt(const char* AText, int& AValue) {
    const char* end = AText + std::strlen(AText);
    const auto [rest, error] = std::from_chars(AText, end, AValue);
    return error == std::errc() && rest == end;
}

int Fail(const std::string& AMessage) {
    std::fprintf(stderr, "png_crop: %s\n", AMessage.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int x = 0, y = 0, width = 0, height = 0;
    if (argc != 7 || !ParseInt(argv[3], x) || !ParseInt(argv[4], y) || !ParseInt(argv[5], width) ||
        !ParseInt(argv[6], height)) {
        std::fprintf(stderr, "usage: png_crop INPUT OUTPUT X Y WIDTH HEIGHT\n");
        return 2;
    }
    const std::string input = argv[1], output = argv[2];

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, input.c_str()))
        return Fail(input + ": " + image.message);
    // Compared as 64-bit numbers: the sum of two large arguments must not wrap into range.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 ||
        static_cast<long long>(x) + width > image.width ||
        static_cast<long long>(y) + height > image.height) {
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        png_image_free(&image);
        return Fail(input + ": the rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(width) + "x" + std::to_string(height) + " is not inside the " +
                    size + " picture");
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return Fail(input + ": " + image.message);

    const std::size_t sourceStride = std::size_t(image.width) * 4;
    const std::size_t stride = std::size_t(width) * 4;
    std::vector<png_byte> cropped(stride * std::size_t(height));
    for (int row = 0; row < height; ++row)
        std::memcpy(&cropped[std::size_t(row) * stride],
                    &pixels[std::size_t(y + row) * sourceStride + std::size_t(x) * 4], stride);

    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(width);
    out.height = png_uint_32(height);
    out.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&out, output.c_str(), 0, cropped.data(), 0, nullptr))
        return Fail(output + ": " + out.message);
    return 0;
}
