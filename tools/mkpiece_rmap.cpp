// Writes 60_RMAP.RES: the three tone tables of PXR.RES.
//
//   mkpiece_rmap DIR
//
// A 300-dpi laser printer spreads toner around every black dot, so a dithered area prints
// darker than the share of black dots in it ("dot gain"). With a fraction a of black dots the
// printed darkness is modelled as a + 4 g a (1 - a): nothing changes at white and black, and
// the gain is largest at mid-grey, where it reaches g. Each table asks for the share of dots
// that prints the wanted darkness, by solving that quadratic for a:
//   RMAP 1, palette pictures dithered by the program:      g = 0.20
//   RMAP 3, colour pictures dithered by the program:       g = 0.20, after a gentle S curve
//           (contrast 1.15 around mid-grey) that gives photographs back the punch the grey
//           conversion and the dithering take from them
//   RMAP 2, grey samples halftoned by a PostScript printer: g = 0.10, since its clustered
//           halftone dots lose less to spreading than single dithered dots
// Black stays 0 and white stays 255 in every table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "platform/host_platform.h"

namespace {

// Share of black dots that prints the darkness t under a dot gain of g.
double dots_for_darkness(double t, double g) {
    double b = 1.0 + 4.0 * g;
    return (b - std::sqrt(b * b - 16.0 * g * t)) / (8.0 * g);
}

double s_curve(double level, double contrast) {
    double centred = (level - 0.5) * contrast;
    // A smooth curve whose slope at mid-grey is `contrast` and which keeps 0 and 1 in place.
    double limit = std::tanh(0.5 * contrast);
    return 0.5 + 0.5 * std::tanh(centred) / limit;
}

std::vector<uint8_t> tone_table(double gain, double contrast) {
    std::vector<uint8_t> table(256);
    for (int g = 0; g < 256; ++g) {
        double level = g / 255.0;
        if (contrast != 1.0) {
            level = s_curve(level, contrast);
        }
        double dots = dots_for_darkness(1.0 - level, gain);
        table[g] = static_cast<uint8_t>(std::clamp(std::lround(255.0 * (1.0 - dots)), 0L, 255L));
    }
    table[0] = 0;
    table[255] = 255;
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpiece_rmap DIR\n  writes 60_RMAP.RES (RMAP 1, 2 and 3)\n");
        return 2;
    }
    pxr::install_host_platform();
    std::string path = std::string(argv[1]) + "/60_RMAP.RES";
    struct Table {
        uint32_t number;
        double gain, contrast;
    };
    const Table tables[] = {{1, 0.20, 1.0}, {2, 0.10, 1.0}, {3, 0.20, 1.15}};
    uint16_t handle = 0;
    bool ok = pxr::res_create(path.c_str(), "Pixorel tone tables") &&
              (handle = pxr::res_open(path.c_str())) != 0;
    for (const auto& t : tables) {
        std::vector<uint8_t> data = tone_table(t.gain, t.contrast);
        ok = ok && pxr::res_append(handle, "RMAP", t.number, 256, data.data());
    }
    if (handle != 0) {
        pxr::res_close(handle);
    }
    if (!ok) {
        std::fprintf(stderr, "mkpiece_rmap: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
