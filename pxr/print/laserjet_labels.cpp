// LaserJet label lines: the DOS ones, or the host's names (the soft font's Latin-1, the fixed-pitch
// font's Roman-8), fitted to the frame.
#include <string>
#include <vector>

#include "pxr/print/label_lines.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/printer_port.h"

namespace pxr {

namespace {

// The DOS text of a line.
std::string part_text(const PictureLabels& labels, size_t line) {
    if (!labels.detailed) {
        return labels.file_name;
    }
    return line == 0 ? labels.file_name + dos_details_text(labels)
                     : dos_volume_text(labels) + labels.directory;
}

}  // namespace

LabelFont laserjet_label_font(const PrintRun& run, bool detailed) {
    return detailed ? laserjet_soft_label_font(run.laserjet.label_font)
                    : laserjet_fixed_label_font();
}

void laserjet_labels(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels) {
    PrinterPort& port = run.port;
    uint16_t frame_height = run.page.frame_height;
    LabelFont font = laserjet_label_font(run, labels.detailed);
    // Without a soft font of known widths the DOS lines go as they are: what the printer
    // puts in its place cannot be measured.
    bool measured = !labels.detailed || labels.host_names || run.laserjet.label_font.known;
    std::vector<LabelLine> lines =
        fitted_label_lines(labels, font, measured ? run.page.frame_width : 1e9, false);
    // Baselines under the frame: two lines with details, the name alone lower.
    const unsigned below[2] = {labels.detailed ? 20u : 38u, 44u};
    if (labels.detailed) {
        printer_put_string(port, "\x1b&l0O\x1b(8X");
    } else {
        // With host names the fixed-pitch font is asked for in Roman-8, whose letters they use.
        printer_put_string(port,
                           labels.host_names ? "\x1b(8U\x1b(sp10h12vsb3T" : "\x1b(sp10h12vsb3T");
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        laserjet_move_to(port, x, y + frame_height + below[i]);
        bool as_given = !labels.host_names && lines[i].whole;
        printer_put_string(port, as_given ? part_text(labels, i).c_str() : lines[i].codes.c_str());
    }
}

}  // namespace pxr
