// Draws the pictures of the demonstration programs and writes them as 8-bit RGBA PNG files:
//
//   demo_art OUTDIR
//
// once for each scale the programs ship: 100 % into OUTDIR, 150 % and 200 % into OUTDIR/150
// and OUTDIR/200, under the same names. Every shape is laid out in the pixels of 100 %; at a
// larger scale the picture has that many more pixels and each shape is sampled at its own
// size, so the larger pictures are drawn, not enlarged.
//
// Every shape is given as a signed distance (negative inside) and rendered with 4 × 4
// supersampling, so edges come out with soft alpha. Colours are composed premultiplied and
// written straight (not premultiplied), as PNG wants them. The pictures have to read on the
// translucent glass caption as well as on the classic blue gradient, so every light shape
// gets a darker rim and every dark one a light inner edge.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Rgba {
    float R = 0, G = 0, B = 0, A = 0; // straight colour, 0..1
};

Rgba Hex(unsigned ARgb, float AAlpha = 1.0f) {
    return {((ARgb >> 16) & 255) / 255.0f, ((ARgb >> 8) & 255) / 255.0f, (ARgb & 255) / 255.0f,
            AAlpha};
}

Rgba Mix(const Rgba& A, const Rgba& B, float T) {
    T = std::clamp(T, 0.0f, 1.0f);
    return {A.R + (B.R - A.R) * T, A.G + (B.G - A.G) * T, A.B + (B.B - A.B) * T,
            A.A + (B.A - A.A) * T};
}

using Distance = std::function<float(float, float)>;
using Paint = std::function<Rgba(float, float)>;

// The scale a picture is drawn at, in percent; the shapes' coordinates stay those of 100 %.
int gScale = 100;

// A picture in premultiplied float RGBA, AWidth x AHeight at 100 % and as many more pixels as
// the scale asks.
class Picture {
public:
    Picture(int AWidth, int AHeight)
        : FScale(gScale / 100.0f), FWidth(Scaled(AWidth)), FHeight(Scaled(AHeight)),
          FPixels(std::size_t(FWidth) * FHeight * 4, 0.0f) {}

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Lays APaint over the picture wherever AShape is inside, with AOpacity on top.
    void Fill(const Distance& AShape, const Paint& APaint, float AOpacity = 1.0f) {
        constexpr int kSamples = 4;
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (AShape((x + (sx + 0.5f) / kSamples) / FScale,
                                   (y + (sy + 0.5f) / kSamples) / FScale) < 0)
                            ++inside;
                if (inside == 0)
                    continue;
                const float coverage = float(inside) / (kSamples * kSamples) * AOpacity;
                Over(x, y, APaint((x + 0.5f) / FScale, (y + 0.5f) / FScale), coverage);
            }
    }

    void Fill(const Distance& AShape, const Rgba& AColor, float AOpacity = 1.0f) {
        Fill(
            AShape, [AColor](float, float) { return AColor; }, AOpacity);
    }

    // A soft shape: alpha falls off linearly over AFeather pixels (of 100 %) outside the
    // distance 0.
    void Glow(const Distance& AShape, const Rgba& AColor, float AFeather) {
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x) {
                const float d = AShape((x + 0.5f) / FScale, (y + 0.5f) / FScale);
                const float t = std::clamp(1.0f - d / AFeather, 0.0f, 1.0f);
                if (t > 0)
                    Over(x, y, AColor, t * t);
            }
    }

    bool WritePng(const std::string& APath) const {
        std::vector<unsigned char> rgba(std::size_t(FWidth) * FHeight * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const float a = FPixels[i + 3];
            auto channel = [a](float APremultiplied) {
                const float straight = a > 0 ? APremultiplied / a : 0.0f;
                return static_cast<unsigned char>(
                    std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
            };
            const auto alpha =
                static_cast<unsigned char>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
            rgba[i] = alpha ? channel(FPixels[i]) : 0;
            rgba[i + 1] = alpha ? channel(FPixels[i + 1]) : 0;
            rgba[i + 2] = alpha ? channel(FPixels[i + 2]) : 0;
            rgba[i + 3] = alpha;
        }
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(APath.c_str(), "wb"), &std::fclose);
        if (!file)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        struct Guard {
            png_structp& Png;
            png_infop& Info;
            ~Guard() { png_destroy_write_struct(&Png, &Info); }
        } guard{png, info};
        if (!info)
            return false;
        if (setjmp(png_jmpbuf(png)))
            return false;
        png_init_io(png, file.get());
        png_set_IHDR(png, info, png_uint_32(FWidth), png_uint_32(FHeight), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < FHeight; ++y)
            png_write_row(png, &rgba[std::size_t(y) * FWidth * 4]);
        png_write_end(png, info);
        return true;
    }

private:
    int Scaled(int ALength) const { return static_cast<int>(std::lround(ALength * FScale)); }

    void Over(int x, int y, const Rgba& AColor, float ACoverage) {
        float* p = &FPixels[(std::size_t(y) * FWidth + x) * 4];
        const float a = AColor.A * ACoverage;
        p[0] = AColor.R * a + p[0] * (1 - a);
        p[1] = AColor.G * a + p[1] * (1 - a);
        p[2] = AColor.B * a + p[2] * (1 - a);
        p[3] = a + p[3] * (1 - a);
    }

    float FScale;
    int FWidth, FHeight;
    std::vector<float> FPixels;
};

// ---- Shapes (signed distances, negative inside) ---------------------------------------------

Distance RoundRect(float ALeft, float ATop, float ARight, float ABottom, float ARadius) {
    return [=](float x, float y) {
        const float cx = (ALeft + ARight) / 2, cy = (ATop + ABottom) / 2;
        const float hx = (ARight - ALeft) / 2 - ARadius, hy = (ABottom - ATop) / 2 - ARadius;
        const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - ARadius;
    };
}

Distance Circle(float ACx, float ACy, float ARadius) {
    return [=](float x, float y) { return std::hypot(x - ACx, y - ACy) - ARadius; };
}

// A stroke of width AWidth along the segment from (x0, y0) to (x1, y1), round caps.
Distance Segment(float x0, float y0, float x1, float y1, float AWidth) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        const float t =
            std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - AWidth / 2;
    };
}

// A stroke of width AWidth along the circle arc from AFrom to ATo (degrees, clockwise on
// screen, 0 pointing right), round caps.
Distance Arc(float ACx, float ACy, float ARadius, float AFrom, float ATo, float AWidth) {
    constexpr float kPi = 3.14159265f;
    const float a0 = AFrom * kPi / 180, a1 = ATo * kPi / 180;
    return [=](float x, float y) {
        float angle = std::atan2(y - ACy, x - ACx);
        while (angle < a0)
            angle += 2 * kPi;
        if (angle <= a1)
            return std::abs(std::hypot(x - ACx, y - ACy) - ARadius) - AWidth / 2;
        const float d0 =
            std::hypot(x - (ACx + ARadius * std::cos(a0)), y - (ACy + ARadius * std::sin(a0)));
        const float d1 =
            std::hypot(x - (ACx + ARadius * std::cos(a1)), y - (ACy + ARadius * std::sin(a1)));
        return std::min(d0, d1) - AWidth / 2;
    };
}

// A convex polygon, corners in clockwise order on screen.
Distance Polygon(std::vector<std::pair<float, float>> APoints) {
    return [APoints](float x, float y) {
        float worst = -1e9f;
        for (std::size_t i = 0; i < APoints.size(); ++i) {
            const auto [x0, y0] = APoints[i];
            const auto [x1, y1] = APoints[(i + 1) % APoints.size()];
            const float nx = y1 - y0, ny = x0 - x1; // outward for clockwise corners
            const float len = std::hypot(nx, ny);
            worst = std::max(worst, ((x - x0) * nx + (y - y0) * ny) / len);
        }
        return worst;
    };
}

Distance Minus(Distance A, Distance B) {
    return [A, B](float x, float y) { return std::max(A(x, y), -B(x, y)); };
}

Distance Union(Distance A, Distance B) {
    return [A, B](float x, float y) { return std::min(A(x, y), B(x, y)); };
}

// The band AWidth wide just inside the outline of AShape.
Distance Rim(Distance AShape, float AWidth) {
    return [AShape, AWidth](float x, float y) {
        const float d = AShape(x, y);
        return std::max(d, -d - AWidth);
    };
}

Paint Vertical(float ATop, float ABottom, Rgba AFrom, Rgba ATo) {
    return [=](float, float y) { return Mix(AFrom, ATo, (y - ATop) / (ABottom - ATop)); };
}

// ---- The application button ----------------------------------------------------------------

enum class Look { Normal, Hovered, Pressed };

// 116 × 21: a rounded amber tab over a soft shadow. The caption is drawn by the program into
// the left 102 pixels and the top 17 rows, so the tab's body sits there; the right 14 pixels
// hold the drop-down arrow, and the bottom rows the shadow. The small pictures, for a low
// caption, are a flatter tab with a lighter shadow.
Picture ApplicationButton(Look ALook, bool ASmall) {
    Picture p(116, 21);
    const float top = ASmall ? 1.5f : 0.5f;
    const float bottom = ASmall ? 15.5f : 17.5f;
    const float radius = ASmall ? 4.0f : 5.0f;
    const float press = ALook == Look::Pressed ? 0.6f : 0.0f;

    // Shadow under the tab: what keeps it off a light glass.
    p.Glow(RoundRect(2.5f, top + 2.0f, 113.5f, bottom + 1.5f, radius),
           Hex(0x000000, ASmall ? 0.30f : 0.42f), ASmall ? 2.5f : 3.5f);

    const auto body = RoundRect(0.5f + press, top + press, 115.5f, bottom + press * 0.5f, radius);
    // Deep enough that the white caption, and the pale glow it gets on glass, stand out.
    Rgba high = Hex(0xE0801F), low = Hex(0x9E3F06);
    if (ALook == Look::Hovered) {
        high = Hex(0xF29A35), low = Hex(0xB9500A);
    } else if (ALook == Look::Pressed) {
        high = Hex(0x8C3604);
        low = Hex(0xB85A14);
    }
    p.Fill(body, Vertical(top, bottom, high, low));
    // Gloss on the upper half, none while pressed (the light comes from above).
    if (ALook != Look::Pressed) {
        const float mid = (top + bottom) / 2;
        p.Fill(RoundRect(2.0f, top + 1.0f, 114.0f, mid + 0.5f, radius - 1.5f),
               Vertical(top, mid, Hex(0xFFFFFF, ALook == Look::Hovered ? 0.45f : 0.32f),
                        Hex(0xFFFFFF, 0.04f)));
    }
    p.Fill(Rim(body, 1.0f), Hex(0x7A3000, 0.95f));
    p.Fill(Rim(RoundRect(1.5f + press, top + 1.0f + press, 114.5f, bottom - 1.0f + press * 0.5f,
                         radius - 1.0f),
               0.8f),
           Hex(0xFFFFFF, ALook == Look::Pressed ? 0.15f : 0.35f));

    // The drop-down part: a groove and a white arrow with a dark edge.
    const float mid = (top + bottom) / 2 + press;
    p.Fill(Segment(101.5f + press, top + 3.0f, 101.5f + press, bottom - 3.0f, 1.0f),
           Hex(0x7A3000, 0.6f));
    p.Fill(Segment(102.5f + press, top + 3.0f, 102.5f + press, bottom - 3.0f, 1.0f),
           Hex(0xFFFFFF, 0.35f));
    const float ax = 108.5f + press;
    const auto arrow =
        Polygon({{ax - 3.5f, mid - 1.8f}, {ax + 3.5f, mid - 1.8f}, {ax, mid + 2.2f}});
    p.Fill(arrow, Hex(0x5A2000, 0.7f));
    p.Fill(Polygon({{ax - 2.8f, mid - 1.4f}, {ax + 2.8f, mid - 1.4f}, {ax, mid + 1.6f}}),
           Hex(0xFFFFFF));
    return p;
}

// ---- The command pictures, 16 × 16 ----------------------------------------------------------

Picture NewPicture() {
    Picture p(16, 16);
    const auto sheet =
        Polygon({{2.5f, 0.5f}, {10.0f, 0.5f}, {13.5f, 4.0f}, {13.5f, 15.5f}, {2.5f, 15.5f}});
    p.Glow(Polygon({{3.5f, 1.5f}, {11.0f, 1.5f}, {14.5f, 5.0f}, {14.5f, 16.0f}, {3.5f, 16.0f}}),
           Hex(0x000000, 0.25f), 1.5f);
    p.Fill(sheet, Vertical(0, 16, Hex(0xFFFFFF), Hex(0xDDE6F0)));
    p.Fill(Rim(sheet, 1.0f), Hex(0x5E6E82));
    // The folded corner.
    const auto fold = Polygon({{9.5f, 0.5f}, {13.5f, 4.5f}, {9.5f, 4.5f}});
    p.Fill(fold, Vertical(0, 5, Hex(0xC9D4E2), Hex(0xF4F7FB)));
    p.Fill(Rim(fold, 0.9f), Hex(0x5E6E82));
    // Lines of text.
    for (float y : {7.5f, 9.5f, 11.5f})
        p.Fill(Segment(5.0f, y, 11.0f, y, 1.0f), Hex(0x8FA3BC));
    return p;
}

Picture OpenPicture() {
    Picture p(16, 16);
    p.Glow(RoundRect(1.5f, 4.5f, 15.5f, 15.5f, 1.5f), Hex(0x000000, 0.25f), 1.5f);
    // The back of the folder with its tab.
    const auto back =
        Union(RoundRect(0.5f, 3.5f, 14.0f, 14.5f, 1.2f), RoundRect(0.5f, 1.5f, 6.5f, 5.0f, 1.0f));
    p.Fill(back, Vertical(1, 15, Hex(0xE8B64A), Hex(0xC78A1E)));
    p.Fill(Rim(back, 1.0f), Hex(0x7A5208));
    // A sheet peeking out.
    p.Fill(RoundRect(3.0f, 4.0f, 12.5f, 10.0f, 0.5f), Hex(0xFFFFFF));
    p.Fill(Rim(RoundRect(3.0f, 4.0f, 12.5f, 10.0f, 0.5f), 0.8f), Hex(0x9AA7B5));
    // The front flap, open and leaning.
    const auto front = Polygon({{3.0f, 7.0f}, {15.5f, 7.0f}, {13.0f, 14.5f}, {0.5f, 14.5f}});
    p.Fill(front, Vertical(7, 15, Hex(0xFFE08A), Hex(0xF0B43C)));
    p.Fill(Rim(front, 1.0f), Hex(0x7A5208));
    p.Fill(Segment(3.8f, 8.2f, 14.2f, 8.2f, 0.8f), Hex(0xFFFFFF, 0.6f));
    return p;
}

Picture SavePicture() {
    Picture p(16, 16);
    p.Glow(RoundRect(1.5f, 1.5f, 16.0f, 16.0f, 1.5f), Hex(0x000000, 0.25f), 1.5f);
    // The disk, with its cut corner.
    const auto disk = Minus(RoundRect(0.5f, 0.5f, 15.0f, 15.0f, 1.5f),
                            Polygon({{12.5f, -1.0f}, {16.5f, -1.0f}, {16.5f, 3.0f}}));
    p.Fill(disk, Vertical(0, 15, Hex(0x4F86D6), Hex(0x1F4E9A)));
    p.Fill(Rim(disk, 1.0f), Hex(0x132F63));
    // The label.
    const auto label = RoundRect(3.0f, 1.0f, 12.5f, 7.5f, 0.8f);
    p.Fill(label, Vertical(1, 8, Hex(0xFFFFFF), Hex(0xE2E8F0)));
    p.Fill(Segment(4.5f, 3.5f, 11.0f, 3.5f, 0.8f), Hex(0x9FB2CC));
    p.Fill(Segment(4.5f, 5.5f, 11.0f, 5.5f, 0.8f), Hex(0x9FB2CC));
    // The metal shutter with its window.
    const auto shutter = RoundRect(4.0f, 9.5f, 12.0f, 15.0f, 0.6f);
    p.Fill(shutter, Vertical(9, 15, Hex(0xE6EAEF), Hex(0xA9B2BD)));
    p.Fill(Rim(shutter, 0.8f), Hex(0x4A5562));
    p.Fill(RoundRect(9.0f, 10.5f, 10.8f, 14.0f, 0.3f), Hex(0x2A3440));
    return p;
}

Picture HelpPicture() {
    Picture p(16, 16);
    p.Glow(Circle(8.5f, 8.8f, 7.2f), Hex(0x000000, 0.3f), 1.5f);
    const auto badge = Circle(8.0f, 8.0f, 7.4f);
    p.Fill(badge, Vertical(0.5f, 15.5f, Hex(0x5FA8F0), Hex(0x1A5BB8)));
    p.Fill(RoundRect(3.0f, 1.6f, 13.0f, 8.0f, 3.2f),
           Vertical(1.5f, 8.0f, Hex(0xFFFFFF, 0.55f), Hex(0xFFFFFF, 0.0f)));
    p.Fill(Rim(badge, 1.0f), Hex(0x0F3A7A));
    // The question mark: a hook, a stem and a dot.
    const auto hook =
        Union(Arc(8.0f, 5.9f, 2.4f, 180.0f, 400.0f, 1.9f), Segment(9.9f, 7.4f, 8.0f, 8.8f, 1.9f));
    const auto mark =
        Union(Union(hook, Segment(8.0f, 8.8f, 8.0f, 9.8f, 1.9f)), Circle(8.0f, 12.4f, 1.15f));
    p.Fill(mark, Hex(0xFFFFFF));
    return p;
}

// ---- The hover highlight, 22 × 22 -----------------------------------------------------------

// A soft rounded glow: pale blue, brightest in the upper middle where the light falls, with a
// blue rim that shows it on a pale glass and a white inner edge that shows it on a dark one.
// Translucent throughout, so the caption still shows through it.
Picture HoverHighlight() {
    Picture p(22, 22);
    const auto outline = RoundRect(0.5f, 0.5f, 21.5f, 21.5f, 4.0f);
    p.Fill(outline, [](float x, float y) {
        const float d = std::hypot(x - 11.0f, (y - 8.0f) * 1.2f) / 13.0f;
        return Mix(Hex(0xFFFFFF, 0.62f), Hex(0xA9CFF5, 0.42f), d);
    });
    p.Fill(RoundRect(1.5f, 1.5f, 20.5f, 10.5f, 3.0f),
           Vertical(1, 11, Hex(0xFFFFFF, 0.40f), Hex(0xFFFFFF, 0.0f)));
    p.Fill(Rim(outline, 1.0f), Hex(0x3F7FCC, 0.85f));
    p.Fill(Rim(RoundRect(1.5f, 1.5f, 20.5f, 20.5f, 3.0f), 0.8f), Hex(0xFFFFFF, 0.55f));
    return p;
}

// The pictures at the current scale, each with its file name.
std::vector<std::pair<std::string, Picture>> DrawAll() {
    return {
        {"app_normal", ApplicationButton(Look::Normal, false)},
        {"app_hovered", ApplicationButton(Look::Hovered, false)},
        {"app_pressed", ApplicationButton(Look::Pressed, false)},
        {"app_small_normal", ApplicationButton(Look::Normal, true)},
        {"app_small_hovered", ApplicationButton(Look::Hovered, true)},
        {"app_small_pressed", ApplicationButton(Look::Pressed, true)},
        {"cmd_new", NewPicture()},
        {"cmd_open", OpenPicture()},
        {"cmd_save", SavePicture()},
        {"cmd_help", HelpPicture()},
        {"hover_highlight", HoverHighlight()},
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (int scale : {100, 150, 200}) {
        gScale = scale;
        std::string dir = argv[1];
        if (scale != 100) {
            dir += "/" + std::to_string(scale);
            std::filesystem::create_directories(dir);
        }
        for (const auto& [name, picture] : DrawAll()) {
            const std::string path = dir + "/" + name + ".png";
            if (!picture.WritePng(path)) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
