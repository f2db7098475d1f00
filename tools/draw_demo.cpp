// Draws the demo's own pictures (a line drawing, test patterns) as Netpbm images on standard
// output; tools/make_demo_images.sh turns them into the formats of demo/images.
//
//   draw_demo lines | lines-bw | checker | gradient | cube | waves | tiles | rings | ramp
//
// ramp is the 9 x 7 colour ramp of the decoders' fuzz seeds (tools/make_seed_images.sh).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Renders one named picture per run and streams it to standard output. Colour pictures and the
// two-tone ones are first built whole in a Picture, through its clipped pixel setter, and then
// serialised by the P6 or P4 writer; the 16-bit gradient is written straight out, since a Colour
// holds only 8 bits a channel. The name given on the command line fixes both picture and writer,
// and everything is computed from constants, so a run needs no input files.
struct Colour {
    uint8_t r, g, b;
};

constexpr Colour WHITE{255, 255, 255};
constexpr Colour BLACK{0, 0, 0};
constexpr Colour RED{200, 30, 40};
constexpr Colour BLUE{30, 60, 190};
constexpr Colour GREEN{20, 140, 60};
constexpr double PI = 3.14159265358979323846;

struct Picture {
    int width;
    int height;
    std::vector<Colour> pixels;

    Picture(int w, int h, Colour background)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, background) {}
    void set(int x, int y, Colour c) {
        // Points outside the picture are dropped, so the drawing code may run past an edge.
        // Without the x test, a point beyond the right edge would land in the next row.
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[static_cast<size_t>(y) * width + x] = c;
        }
    }
};

// Bresenham's line in whole numbers, both ends included. From (0,0) to (3,1), dx is 3, dy is -1
// and error starts at 2; the pixels set are (0,0), (1,0), (2,1) and (3,1).
void line(Picture& p, int x0, int y0, int x1, int y1, Colour c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        p.set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Both tests use the error from before either step, which lets one pass move in x and y
        // together for a diagonal step.
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy, x0 += sx;
        }
        if (e2 <= dx) {
            error += dx, y0 += sy;
        }
    }
}

int round_to_int(double v) {
    return static_cast<int>(std::lround(v));
}

// A point on a circle, angle in turns from the top, clockwise.
void on_circle(double cx, double cy, double r, double turns, int* x, int* y) {
    *x = round_to_int(cx + r * std::sin(2 * PI * turns));
    *y = round_to_int(cy - r * std::cos(2 * PI * turns));
}

// String art in the lower left corner, a circle with a seven-pointed star, and a spiral.
Picture line_drawing(int w, int h, bool mono) {
    Picture p(w, h, WHITE);
    // The P4 writer judges darkness by the red channel alone, and RED has 200 there, so it would
    // vanish as white; mono drawings use black for every ink.
    Colour ink[3] = {mono ? BLACK : BLUE, mono ? BLACK : RED, mono ? BLACK : GREEN};
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        // Each string joins a point going down the left side to one going right along the base. At
        // 320 x 240, i = 0 gives the upright (16,24) to (16,216), i = 8 gives (16,120) to
        // (88,216), and i = 16 the base out to (160,216).
        line(p, w / 20, h / 10 + i * (h * 8 / 10) / steps, w / 20 + i * (w * 9 / 20) / steps,
             h * 9 / 10, ink[0]);
    }
    double cx = w * 0.72, cy = h * 0.36, r = h * 0.28;
    for (int i = 0; i < 360; ++i) {
        int x0, y0, x1, y1;
        on_circle(cx, cy, r, i / 360.0, &x0, &y0);
        on_circle(cx, cy, r, (i + 1) / 360.0, &x1, &y1);
        line(p, x0, y0, x1, y1, BLACK);
    }
    for (int i = 0; i < 7; ++i) {
        int x0, y0, x1, y1;
        on_circle(cx, cy, r, i / 7.0, &x0, &y0);
        // Joining each point to the third one on visits 0, 3, 6, 2, 5, 1, 4 and returns to 0: one
        // closed star, because 3 and 7 share no factor.
        on_circle(cx, cy, r, (i + 3) / 7.0, &x1, &y1);
        line(p, x0, y0, x1, y1, ink[1]);
    }
    double sx = w * 0.72, sy = h * 0.8;
    int px = round_to_int(sx), py = round_to_int(sy);
    for (int i = 1; i < 400; ++i) {
        // The radius grows with the angle, which ends at 19.95 radians, a little over three turns.
        // At h = 240 that is about 48 pixels across, and 0.6 of it in height.
        double a = i * 0.05, rr = h * 0.01 * a;
        int x = round_to_int(sx + rr * std::cos(a)), y = round_to_int(sy + rr * std::sin(a) * 0.6);
        line(p, px, py, x, y, ink[2]);
        px = x, py = y;
    }
    return p;
}

Picture checker(int w, int h, int square) {
    Picture p(w, h, WHITE);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((x / square + y / square) % 2 == 0) {
                p.set(x, y, BLACK);
            }
        }
    }
    return p;
}

// The 6 x 6 x 6 colour cube as 18 x 12 swatches of 12 x 12 pixels.
Picture colour_cube() {
    Picture p(216, 144, BLACK);
    for (int i = 0; i < 216; ++i) {
        auto level = [](int v) { return static_cast<uint8_t>(v * 51); };
        // The index is read as three base-6 digits, red first. Swatch 100 has digits 2, 4, 4, so
        // its colour is (102, 204, 204), and it sits at left 120, top 60.
        Colour c{level(i / 36), level(i / 6 % 6), level(i % 6)};
        int left = i % 18 * 12, top = i / 18 * 12;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                p.set(left + x, top + y, c);
            }
        }
    }
    return p;
}

// Interfering waves, each channel in four levels: 64 colours.
Picture waves() {
    Picture p(200, 120, BLACK);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            auto level = [](double v) {
                // Values from -1 to 1 map to 0 to 4, and the clamp folds the single top value 4
                // into level 3. It also lifts the blue channel's values below -1, which go down to
                // -2.6, to level 0.
                int step = static_cast<int>((v + 1) * 2);
                return static_cast<uint8_t>(std::clamp(step, 0, 3) * 85);
            };
            double u = x / 200.0, v = y / 120.0;
            p.set(x, y,
                  Colour{level(std::sin(9 * u + 4 * v)), level(std::sin(7 * v - 5 * u + 1)),
                         level(std::cos(11 * (u - 0.5) * (v - 0.3)) * 1.8 - 0.8)});
        }
    }
    return p;
}

// A quilt of 8 x 8 tiles in 12 colours, each tile split on its diagonal.
Picture tiles() {
    static const Colour table[12] = {{230, 80, 60},  {240, 170, 50},  {250, 230, 110},
                                     {120, 190, 80}, {40, 140, 90},   {60, 170, 180},
                                     {50, 100, 170}, {110, 80, 160},  {190, 90, 160},
                                     {140, 100, 70}, {230, 225, 210}, {60, 60, 70}};
    Picture p(128, 128, BLACK);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            int tx = x / 16, ty = y / 16;
            bool upper = x % 16 > y % 16;
            // The offset 7 is not a multiple of 12, so the halves of a tile always differ. Tile
            // (1,2) sums to 13, colour 1, below the diagonal and to 20, colour 8, above it.
            p.set(x, y, table[(tx * 3 + ty * 5 + (upper ? 7 : 0)) % 12]);
        }
    }
    return p;
}

// Concentric rings whose hue turns with the radius: 128 colours.
Picture rings() {
    Picture p(192, 256, BLACK);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            double d = std::hypot(x - 96.0, y - 128.0);
            // One step spans 1.25 pixels of radius. The farthest corner, at distance 160, reaches
            // 128, and the remainder takes it back to step 0.
            int step = static_cast<int>(d * 0.8) % 128;
            double a = 2 * PI * step / 128.0;
            auto channel = [&](double phase) {
                return static_cast<uint8_t>(round_to_int(127.5 + 127.5 * std::cos(a + phase)));
            };
            // Phases a third of a turn apart keep the channels out of step: step 0 gives (255, 64,
            // 64).
            p.set(x, y, Colour{channel(0), channel(2 * PI / 3), channel(4 * PI / 3)});
        }
    }
    return p;
}

// Red at the top turning blue at the bottom, a little brighter to the right: 63 colours.
Picture ramp() {
    Picture p(9, 7, BLACK);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            p.set(x, y,
                  Colour{static_cast<uint8_t>(230 - y * 36), static_cast<uint8_t>(10 + x * 9),
                         static_cast<uint8_t>(30 + y * 36 + x * 3)});
        }
    }
    return p;
}

void write_ppm(const Picture& p) {
    std::printf("P6\n%d %d\n255\n", p.width, p.height);
    for (const Colour& c : p.pixels) {
        std::fputc(c.r, stdout), std::fputc(c.g, stdout), std::fputc(c.b, stdout);
    }
}

void write_pbm(const Picture& p) {
    std::printf("P4\n%d %d\n", p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; x += 8) {
            int byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // The width test comes first because it guards the index: in a last byte only
                // partly filled, x + bit would otherwise read the next row or run past the end.
                // Padding bits stay 0.
                bool dark = x + bit < p.width &&
                            p.pixels[static_cast<size_t>(y) * p.width + x + bit].r < 128;
                // In P4 a set bit is black, and the leftmost pixel takes the highest bit.
                byte |= dark ? 0x80 >> bit : 0;
            }
            std::fputc(byte, stdout);
        }
    }
}

// A horizontal ramp from black to white in 16-bit grey.
void write_gradient(int w, int h) {
    std::printf("P5\n%d %d\n65535\n", w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column exactly 65535, so w must be at least 2. At w
            // = 240, column 1 is 274, written as bytes 01 12 in hex, since Netpbm wants the high
            // byte first.
            auto v = static_cast<unsigned>(round_to_int(65535.0 * x / (w - 1)));
            std::fputc(static_cast<int>(v >> 8), stdout),
                std::fputc(static_cast<int>(v & 0xFF), stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count leaves the name empty, which matches no picture and ends in the usage
    // text with status 2.
    std::string name = argc == 2 ? argv[1] : "";
    if (name == "lines") {
        write_ppm(line_drawing(320, 240, false));
    } else if (name == "lines-bw") {
        write_pbm(line_drawing(256, 192, true));
    } else if (name == "checker") {
        write_pbm(checker(160, 120, 10));
    } else if (name == "gradient") {
        write_gradient(240, 60);
    } else if (name == "cube") {
        write_ppm(colour_cube());
    } else if (name == "waves") {
        write_ppm(waves());
    } else if (name == "tiles") {
        write_ppm(tiles());
    } else if (name == "rings") {
        write_ppm(rings());
    } else if (name == "ramp") {
        write_ppm(ramp());
    } else {
        std::fprintf(
            stderr,
            "usage: draw_demo lines|lines-bw|checker|gradient|cube|waves|tiles|rings|ramp\n");
        return 2;
    }
    // Output is buffered, so flushing here lets a failure to write the last bytes show as exit
    // status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
