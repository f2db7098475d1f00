// Shared fixtures of the printing tests: a test platform with a PXR.RES of chosen data
// resources, a frame-sized picture in the line store, and a reader that rebuilds PCL output
// into page bitmaps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/test_platform.h"
#include "pxr/print/print_run.h"
#include "pxr/services/config.h"
#include "pxr/services/format_module.h"

namespace pxr::testing_support {

struct TestResource {
    std::string type;
    uint32_t number;
    std::string data;
};

// 256 bytes where byte g is g.
std::string identity_table();

// The bytes of a resource file holding the resources, in order.
std::string resource_file_bytes(const std::vector<TestResource>& resources);

// The resources of the PXR.RES that the build assembled.
std::vector<TestResource> built_resources();

// PrintBench's default resources with the built label soft font (LJFT) beside them.
std::vector<TestResource> resources_with_label_font();

// The built resources that printing files takes: the format modules (IFMT), the remap tables
// (RMAP) and the label soft font (LJFT).
std::vector<TestResource> formats_and_data();

// A test platform whose PXR.RES (drive C:) holds the given resources and is open as
// resource_handle; config() is reset to LaserJet, portrait, no details, port 0, the labels
// are the DOS ones (PXR_LABELS=dos; a test of host labels erases it), and `run` is a print run
// begun with those settings.
class PrintBench {
  public:
    explicit PrintBench(const std::vector<TestResource>& resources = default_resources());
    ~PrintBench();
    PrintBench(const PrintBench&) = delete;
    PrintBench& operator=(const PrintBench&) = delete;

    static std::vector<TestResource> default_resources();  // identity RMAP 1 to 3

    // True when the resource file could be opened (the units below are in place).
    bool resources_ready() const { return resource_ready_; }
    // Allocates the line store for line_count lines of line_bytes; false when it cannot.
    bool allocate_store(uint16_t line_bytes, uint16_t line_count);
    void put_line(uint16_t index, const std::vector<uint8_t>& line);
    std::vector<uint8_t> get_line(uint16_t index, uint16_t count);

    std::string printed() const { return tp.printer.bytes(0); }

    // Begins `run` again with the settings in force now (after a change to config() or the
    // paper): its frames laid out, its page state and port from 0.
    PrintRun& begin_run();

    TestPlatform tp;
    PrintRun run;

  private:
    ConfigBlock saved_config_;
    bool resource_ready_ = false;
    bool store_allocated_ = false;
};

// A rebuilt PCL page: its black dots and the texts placed on it. Positions are the
// printer's: dots from the left edge of the logical page and from the top margin, half an
// inch below the sheet's top. Texts in a downloaded soft font are drawn with its glyphs.
struct PclText {
    int x, y;
    std::string text;
    int font;  // primary font number selected, -1 for the fixed-pitch internal font
};

struct PclPaper {
    const char* name;
    int width, height;  // the page the positions address
    int sheet_width, sheet_height;
    int left_on_sheet, top_on_sheet;  // where position (0, 0) lies on the sheet
};
extern const PclPaper PCL_LETTER;  // 2400 x 3150 dots of a 2550 x 3300 sheet
extern const PclPaper PCL_A4;      // 2338 x 3358 dots of a 2480 x 3508 sheet

struct PclPage {
    explicit PclPage(const PclPaper& p = PCL_LETTER)
        : paper(p), dots(static_cast<size_t>(p.width) * p.height, 0) {}
    PclPaper paper;
    std::vector<uint8_t> dots;
    std::vector<PclText> texts;
    bool black(int x, int y) const {
        return x >= 0 && y >= 0 && x < paper.width && y < paper.height &&
               dots[static_cast<size_t>(y) * paper.width + x] != 0;
    }
};

struct PclGlyph {
    int left = 0, top = 0, width = 0, height = 0, delta_x = 0;
    std::vector<uint8_t> rows;  // (width + 7) / 8 bytes per row
};

struct PclFont {
    std::string descriptor;
    std::map<int, PclGlyph> glyphs;
    bool permanent = false;
};

struct PclDocument {
    std::vector<PclPage> pages;  // ended by a printer reset
    PclPage unfinished;          // drawn after the last reset
    bool unfinished_has_content = false;
    std::map<int, PclFont> fonts;  // downloaded soft fonts by number
    std::vector<std::string> errors;
};

// The smallest rectangle that holds every black dot of a region; empty when none is black.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The ink of a page (PclPage, Pgm) from (x0, y0) up to, not including, (x1, y1).
template <typename Page>
InkBox ink_in(const Page& page, int x0, int y0, int x1, int y1) {
    InkBox box;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (page.black(x, y)) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// A page rendered by Ghostscript, grey levels 0 (black) to 255.
struct Pgm {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool black(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               pixels[static_cast<size_t>(y) * width + x] < 128;
    }
};

// Renders PostScript text with Ghostscript at the resolution (dots per inch) on the medium
// that media_options fix ("-dDEVICEWIDTHPOINTS=612 ..."), in a folder of the build named
// after the test; one image per page, in page order. *messages receives what Ghostscript
// said. Adds a test failure when Ghostscript fails.
std::vector<Pgm> render_postscript(const std::string& postscript, const std::string& name,
                                   double resolution, const std::string& media_options,
                                   std::string* messages = nullptr);
bool ghostscript_available();

// Rebuilds the pages; a printer reset brings back printer_paper, as a real printer's reset
// brings back the paper of its control panel.
PclDocument read_pcl(const std::string& bytes, const PclPaper& printer_paper = PCL_LETTER);

}  // namespace pxr::testing_support
