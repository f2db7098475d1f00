/*
 * Writes pictures, frames, page numbers and job structure as PostScript text to the run's printer
 * port, and gathers these steps in one table of functions for the printing code. Beginning a
 * picture first sends the job header and page comment if they are still due, then a small image
 * program that reads its samples as hexadecimal text from the job itself. Every promised row must
 * therefore follow, through send_row or as white through finish_white, before other program text.
 * Between calls run.postscript carries the page count, the open flags, the sample remap and the
 * position in the hexadecimal line.
 */
#include "pxr/print/postscript.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "pxr/print/label_fonts.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/remap_dither.h"

namespace pxr {

namespace {

// The format may use fewer than three %u, since snprintf ignores surplus arguments. Output beyond
// 199 characters would be cut off, so formats must stay short.
void put_formatted(PrinterPort& port, const char* format, unsigned a, unsigned b, unsigned c) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    printer_put_string(port, text);
}

void put_point(PrinterPort& port, const char* verb, double x, double y) {
    std::string text = postscript_number(x) + " " + postscript_number(y) + " " + verb + "\r\n";
    printer_put_string(port, text.c_str());
}

// Samples as hexadecimal text, HEX_PAIRS_PER_LINE to a text line (the count runs on across
// rows), a piece at a time: each sample through `remap` when there is one, or the one value
// `fill` for every sample when `samples` is null.
constexpr uint32_t HEX_PIECE = 1024;

struct HexDigits {
    uint8_t pair[256][2];
};

constexpr HexDigits make_hex_digits() {
    const char digits[] = "0123456789ABCDEF";
    HexDigits hex = {};
    for (int b = 0; b < 256; ++b) {
        hex.pair[b][0] = static_cast<uint8_t>(digits[b >> 4]);
        hex.pair[b][1] = static_cast<uint8_t>(digits[b & 0x0F]);
    }
    return hex;
}

constexpr HexDigits HEX_DIGITS = make_hex_digits();

void put_hex_samples(PrintRun& run, const uint8_t* samples, uint32_t count, const uint8_t* remap,
                     uint8_t fill) {
    uint8_t values[HEX_PIECE];
    // Two digits a sample, plus a CR LF for each line end. The + 1 covers a piece that starts in
    // mid-line: with 16 pairs already on the line, 1024 samples end 61 lines, while 1024 / 17
    // gives 60.
    uint8_t text[HEX_PIECE * 2 + (HEX_PIECE / HEX_PAIRS_PER_LINE + 1) * 2];
    while (count > 0) {
        uint32_t piece = std::min(count, HEX_PIECE);
        if (samples == nullptr) {
            std::memset(values, fill, piece);
        } else if (remap != nullptr) {
            for (uint32_t i = 0; i < piece; ++i) {
                values[i] = remap[samples[i]];
            }
        } else {
            std::memcpy(values, samples, piece);
        }
        uint32_t length = 0;
        int on_line = run.postscript.bytes_on_line;
        for (uint32_t i = 0; i < piece; ++i) {
            text[length] = HEX_DIGITS.pair[values[i]][0];
            text[length + 1] = HEX_DIGITS.pair[values[i]][1];
            length += 2;
            if (++on_line == HEX_PAIRS_PER_LINE) {
                text[length] = '\r';
                text[length + 1] = '\n';
                length += 2;
                on_line = 0;
            }
        }
        // Kept for the next piece or row, so that lines stay 17 pairs long across calls.
        run.postscript.bytes_on_line = on_line;
        printer_put_bytes(run.port, text, length);
        count -= piece;
        if (samples != nullptr) {
            samples += piece;
        }
    }
}

// A job begins with its header, and a page with its comment; no byte sent yet tells that a
// new job has begun.
void begin_document_and_page(PrintRun& run) {
    PostScriptDocument& document = run.postscript;
    if (run.port.job_bytes == 0) {
        document = PostScriptDocument{};
        printer_put_string(
            run.port,
            postscript_job_header(run.settings.paper, run.settings.labels == LABELS_HOST).c_str());
        document.open = true;
    }
    if (!document.page_open) {
        // Counted before the comment is written, so the ordinal starts at 1 in each job; the label
        // comes from the run's page number and can differ from it.
        ++document.pages;
        printer_put_string(
            run.port,
            postscript_page_comment(static_cast<uint16_t>(run.page.page_number + 1), document.pages)
                .c_str());
        document.page_open = true;
    }
}

// A frame side in whole points, as its rectangle is drawn.
unsigned frame_span(uint16_t dots) {
    return static_cast<unsigned>(dots / DOTS_PER_POINT);
}

// The frame's rectangle as drawn: its right edge 0.96 point beyond the whole points.
struct FramePoints {
    double width, height;
};

// The width includes the extra 0.96 so that a centred picture sits midway between the edges as
// drawn: 576 dots give 138 whole points and a width of 138.96.
FramePoints frame_points(const PageState& page) {
    return {frame_span(page.frame_width) + FRAME_RIGHT_EXTRA,
            double(frame_span(page.frame_height))};
}

PageGrid postscript_grid(uint16_t orientation, uint16_t paper, FrameSize frame) {
    return page_grid(true, orientation, paper, frame);
}

void postscript_download_fonts(PrintRun&) {}  // the printer's own fonts serve

void postscript_begin_placed(PrintRun& run, const PicturePlace& place) {
    postscript_begin_picture(run, place.x, place.y, place.e, place.n, place.bits_per_sample,
                             place.remap, place.components);
}

}  // namespace

// Any paper other than A4 is treated as Letter. The page count is still unknown here, so "(atend)"
// defers it to the trailer. The "where" test skips the page size request on interpreters that have
// no setpagedevice.
std::string postscript_job_header(uint16_t paper, bool host_labels) {
    const char* name = paper == PAPER_A4 ? "A4" : "Letter";
    const char* size = paper == PAPER_A4 ? "595 842" : "612 792";
    return std::string("%!PS-Adobe-3.0\r\n%%Creator: Pixorel catalogue printer\r\n") +
           "%%Pages: (atend)\r\n%%DocumentMedia: " + name + " " + size + " 0 () ()\r\n" +
           "%%EndComments\r\n" + (host_labels ? postscript_label_prolog() : std::string()) +
           "%%BeginSetup\r\n%%BeginFeature: *PageSize " + name + "\r\n" +
           "/setpagedevice where { pop 1 dict dup /PageSize [" + size +
           "] put setpagedevice } if\r\n%%EndFeature\r\n%%EndSetup\r\n";
}

std::string postscript_page_comment(uint16_t label, uint16_t ordinal) {
    return "%%Page: " + std::to_string(label) + " " + std::to_string(ordinal) + "\r\n";
}

void postscript_end_document(PrintRun& run) {
    PostScriptDocument& document = run.postscript;
    // With no bytes in the current job, an open flag is left from an earlier job, so the state is
    // cleared and no trailer is sent.
    if (!document.open || run.port.job_bytes == 0) {
        document = PostScriptDocument{};
        return;
    }
    printer_put_string(
        run.port,
        ("%%Trailer\r\n%%Pages: " + std::to_string(document.pages) + "\r\n%%EOF\r\n").c_str());
    document = PostScriptDocument{};
}

// The result is not null-terminated by to_chars, so the string is built from the end pointer.
std::string postscript_number(double value) {
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

std::string postscript_escape(const std::string& text, bool backslashes_doubled) {
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || (c == '\\' && !backslashes_doubled)) {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

void postscript_begin_picture(PrintRun& run, uint16_t x, uint16_t y, uint16_t e, uint16_t n,
                              uint16_t bits_per_sample, const uint8_t* remap, uint16_t components) {
    PrinterPort& port = run.port;
    begin_document_and_page(run);
    // Bytes in one row, which is also the length of picstr: 1-bit samples are packed eight to a
    // byte and rounded up, so 576 samples take 72 bytes and 577 take 73; 100 colour pixels take
    // 300.
    unsigned row_bytes = bits_per_sample == 1 ? (e + 7u) / 8u : e * components;
    put_formatted(port, "\r\ngsave\r\n/picstr %u string def\r\n", row_bytes, 0, 0);
    put_formatted(port, "/dopic {\r\ngsave %u %u %u\r\n", e, n, bits_per_sample);
    // Maps the unit square to the samples with the first row at the top. The format has no signed
    // field, so PostScript's neg makes the minus sign.
    put_formatted(port, "[%u 0 0 %u neg 0 %u]\r\n", e, n, n);
    printer_put_string(port, components == 3 ? "{currentfile picstr readhexstring pop}\r\n"
                                               "false 3 colorimage grestore } def\r\n"
                                             : "{currentfile picstr readhexstring pop}\r\n"
                                               "image grestore } def\r\n");
    double size = bits_per_sample == 1 ? POINTS_PER_DEVICE_DOT : 1.0 / DOTS_PER_POINT;
    std::string corner;
    if (run.settings.look.centred) {
        FramePoints frame = frame_points(run.page);
        // Half the spare space goes on each side: a 576-sample 1-bit row is 138.24 points wide, so
        // in a frame of 138.96 it starts 0.36 point from the left edge.
        corner = postscript_number(x + (frame.width - e * size) / 2) + " " +
                 postscript_number(y + (frame.height - n * size) / 2);
    } else {
        // The picture's top edge at the frame's top.
        uint16_t frame_height = run.page.frame_height;
        // Raises a picture shorter than its frame: 416 dots of difference lift it 100 points. One
        // as tall as the frame or taller stays at y rather than dropping below it.
        double v = n < frame_height ? (frame_height - n) / DOTS_PER_POINT : 0.0;
        corner = std::to_string(x) + " " + postscript_number(y + v);
    }
    // dopic starts reading samples as soon as it runs, so it must be the last thing sent before
    // the first row.
    std::string place = corner + " translate " + postscript_number(e * size) + " " +
                        postscript_number(n * size) + " scale\r\ndopic\r\n";
    printer_put_string(port, place.c_str());
    // A byte of 1-bit samples holds eight pixels, so a lookup by byte value would scramble them.
    // The table is not copied and must outlive the picture's rows.
    run.postscript.sample_remap = bits_per_sample == 8 ? remap : nullptr;
    run.postscript.bytes_on_line = 0;
}

void postscript_send_row(PrintRun& run, const uint8_t* row, uint16_t row_bytes) {
    put_hex_samples(run, row, row_bytes, run.postscript.sample_remap, 0);
}

void postscript_finish_white(PrintRun& run, uint16_t rows_left, uint16_t row_bytes) {
    // 0xFF is white for 1-bit, grey and colour samples alike, and goes out without the remap. The
    // product is widened first, as rows times bytes can exceed 16 bits.
    put_hex_samples(run, nullptr, uint32_t{rows_left} * row_bytes, nullptr, 0xFF);
    postscript_close_picture(run);
}

void postscript_close_picture(PrintRun& run) {
    // The leading line break ends a hexadecimal line that may be part full; grestore undoes the
    // picture's translate and scale.
    printer_put_string(run.port, "\r\ngrestore\r\n");
    run.postscript.sample_remap = nullptr;
}

void postscript_draw_frame(PrintRun& run, uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    PrinterPort& port = run.port;
    printer_put_string(port, "\r\n.1 setlinewidth 0 setgray newpath\r\n");
    put_point(port, "moveto", x0, y0);
    put_point(port, "lineto", x1 + FRAME_RIGHT_EXTRA, y0);
    put_point(port, "lineto", x1 + FRAME_RIGHT_EXTRA, y1);
    put_point(port, "lineto", x0, y1);
    put_point(port, "lineto", x0, y0);
    printer_put_string(port, "closepath stroke\r\n");
}

// The picture is closed first so that frame and labels are drawn in page points, not in the
// picture's scaled unit square. The frame ends on whole points: 576 dots from x = 40 give x1 =
// 178, drawn at 178.96.
void postscript_end_picture(PrintRun& run, uint16_t x, uint16_t y, const PictureLabels& labels) {
    postscript_close_picture(run);
    const PageState& p = run.page;
    auto x1 = static_cast<uint16_t>(x + frame_span(p.frame_width));
    auto y1 = static_cast<uint16_t>(y + frame_span(p.frame_height));
    postscript_draw_frame(run, x, y, x1, y1);
    postscript_labels(run, x, y, labels);
}

void postscript_end_page(PrintRun& run, uint16_t page) {
    PrinterPort& port = run.port;
    if (run.settings.page_numbers == 1) {
        printer_put_string(port, "/Helvetica-Bold findfont 6 scalefont setfont\r\n");
        printer_put_string(port, "0 setgray\r\n");
        put_formatted(port, "%u %u moveto (P%u) show\n", run.page.page_number_x,
                      run.page.page_number_y, page);
    }
    printer_put_string(port, "\r\nshowpage\r\n");
    // Makes the next picture send a new page comment; the document itself stays open until its
    // trailer.
    run.postscript.page_open = false;
}

// The entries are matched to PrinterLanguage by position, so their order must follow its fields.
const PrinterLanguage POSTSCRIPT_LANGUAGE = {
    true,  // halftones_grey: with DITHER_HALFTONE grey samples go to the printer's halftoning
    REMAP_POSTSCRIPT,
    true,  // doubles_backslashes
    true,  // prints_colour
    postscript_grid,
    postscript_download_fonts,
    postscript_begin_placed,
    postscript_send_row,
    postscript_finish_white,
    postscript_end_picture,
    postscript_end_page,
    postscript_end_document,
};

}  // namespace pxr
