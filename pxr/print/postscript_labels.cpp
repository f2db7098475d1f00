// PostScript label lines: the DOS ones, or the host's names in re-encoded fonts, fitted to the
// frame.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pxr/print/label_lines.h"
#include "pxr/print/postscript.h"
#include "pxr/print/printer_port.h"

namespace pxr {

namespace {

// Drops any fraction, so 12.0 becomes "12"; label sizes need to be whole points to reach the
// printer unchanged.
std::string point_size(double points) {
    return std::to_string(static_cast<int>(points));
}

// Two ten-digit numbers with " moveto " and the closing null take 30 bytes, so place holds the
// widest coordinates.
void put_show(PrinterPort& port, unsigned x, unsigned y, const std::string& shown) {
    char place[40];
    std::snprintf(place, sizeof place, "%u %u moveto ", x, y);
    printer_put_string(port, (place + shown + "\n").c_str());
}

// The DOS text of a line: its parts escaped, the directory's backslashes already doubled.
std::string part_text(const PictureLabels& labels, size_t line) {
    // With the name alone there is one text, so the line index is not looked at.
    if (!labels.detailed) {
        return postscript_escape(labels.file_name, false);
    }
    if (line == 0) {
        return postscript_escape(labels.file_name + dos_details_text(labels), false);
    }
    // Escaped separately because passing false for the directory would double its backslashes a
    // second time.
    return postscript_escape(dos_volume_text(labels), false) +
           postscript_escape(labels.directory, true);
}

}  // namespace

// Cuts the codes into strings with boxes between them: A, placeholder, B at 12 points gives "(A)
// show 12 pxrbox (B) show".
std::string postscript_show_codes(const std::string& codes, double points) {
    std::string out, text;
    auto flush_text = [&] {
        if (!text.empty()) {
            out += (out.empty() ? "(" : " (") + text + ") show";
            text.clear();
        }
    };
    for (char c : codes) {
        auto code = static_cast<uint8_t>(c);
        if (code == POSTSCRIPT_PLACEHOLDER) {
            // The text gathered so far must go out first, or the box would be drawn ahead of it.
            flush_text();
            out += (out.empty() ? "" : " ") + point_size(points) + " pxrbox";
        } else if (code == '(' || code == ')' || code == '\\') {
            text.push_back('\\');
            text.push_back(c);
        } else if (code < 0x20 || code >= 0x7F) {
            // Three digits always, so a digit that follows is not taken into the escape: 0xE9 then
            // '1' gives \3511.
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", code);
            text += octal;
        } else {
            text.push_back(c);
        }
    }
    flush_text();
    return out.empty() ? std::string("() show") : out;
}

void postscript_labels(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels) {
    PrinterPort& port = run.port;
    bool latin1 = labels.host_names;
    const LabelFont& font = postscript_label_font(labels.detailed, latin1);
    double points = labels.detailed ? DETAIL_POINTS : NAME_POINTS;
    // The room from the label's start to the frame's right edge, in whole points as the frame.
    double room = std::floor(run.page.frame_width / DOTS_PER_POINT) * DOTS_PER_POINT;
    std::vector<LabelLine> lines = fitted_label_lines(labels, font, room, true);
    // Must choose by the same two flags as postscript_label_font, whose font the lines were fitted
    // with.
    const char* family = labels.detailed ? (latin1 ? "/PxrHelvetica" : "/Helvetica")
                                         : (latin1 ? "/PxrCourier" : "/Courier");
    printer_put_string(port, ("\r\n" + std::string(family) + " findfont " + point_size(points) +
                              " scalefont setfont\r\n")
                                 .c_str());
    printer_put_string(port, "0 setgray\r\n");
    // Points below y for each line: detailed labels at 597 land on 591 and 585. Each row holds two
    // lines at most.
    const unsigned drops[2][2] = {{9, 9}, {6, 12}};
    for (size_t i = 0; i < lines.size(); ++i) {
        // part_text knows nothing of the fitting and returns the full text, so a shortened line
        // has to be built from its codes.
        std::string shown = !latin1 && lines[i].whole
                                ? "(" + part_text(labels, i) + ") show"
                                : postscript_show_codes(lines[i].codes, points);
        put_show(port, x, y - drops[labels.detailed ? 1 : 0][i], shown);
    }
}

}  // namespace pxr
