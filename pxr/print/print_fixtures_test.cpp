// The shared fixtures of the printing tests (no tests of its own).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/console.h"
#include "common/resfile.h"
#include "modules/module_image.h"
#include "platform/real_memory.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/print_test_support.h"
#include "pxr/print/printer_port.h"
#include "pxr/services/resources.h"
#include "pxr/services/screen_driver.h"
#include "pxr/store/line_store.h"

namespace pxr::testing_support {

namespace fs = std::filesystem;

// Maps each grey to itself, so a picture sent through this table keeps its tones and a test sees
// the dithering alone.
std::string identity_table() {
    std::string t(256, '\0');
    for (int g = 0; g < 256; ++g) {
        t[g] = static_cast<char>(g);
    }
    return t;
}

// Builds the resource file in memory: an 8-byte signature, the description, a 16-bit entry count,
// then for each entry a 4-character type, a 32-bit number, a 16-bit size and the data. Numbers go
// low byte first, so a count of 3 becomes 03 00. The size field has 16 bits, so one resource can
// hold at most 65,535 bytes. built_resources reads the same entry layout back.
std::string resource_file_bytes(const std::vector<TestResource>& resources) {
    std::string out = "VRAXRSRC";
    std::string description = "Printing test resources";
    // Padded to a fixed length so that the entry count and the first entry fall at fixed offsets.
    description.resize(RES_DESCRIPTION_SIZE, '\0');
    out += description;
    out.push_back(static_cast<char>(resources.size() & 0xFF));
    out.push_back(static_cast<char>(resources.size() >> 8));
    for (const auto& r : resources) {
        std::string type = r.type;
        // Types shorter than four characters are filled up with spaces, since the entry header has
        // no length for them.
        type.resize(4, ' ');
        out += type;
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<char>((r.number >> (8 * i)) & 0xFF));
        }
        out.push_back(static_cast<char>(r.data.size() & 0xFF));
        out.push_back(static_cast<char>((r.data.size() >> 8) & 0xFF));
        out += r.data;
    }
    return out;
}

// Steps from entry to entry by the sizes stored in them and stops when less than an entry header
// is left; the count in the file header is not consulted. A file that cannot be opened reads as no
// bytes and gives an empty list, so callers must check that they found what they wanted.
std::vector<TestResource> built_resources() {
    std::ifstream in(std::string(PXR_BUILD_DIR) + "/PXR.RES", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TestResource> out;
    size_t at = RES_HEADER_SIZE;
    while (at + RES_ENTRY_HEADER_SIZE <= bytes.size()) {
        // The cast through uint8_t keeps a byte such as 0x80 from being sign-extended to
        // 0xFFFFFF80, which would spoil the other bytes when they are joined with OR.
        auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
        uint32_t number =
            byte(at + 4) | byte(at + 5) << 8 | byte(at + 6) << 16 | byte(at + 7) << 24;
        uint32_t size = byte(at + 8) | byte(at + 9) << 8;
        out.push_back(
            {bytes.substr(at, 4), number, bytes.substr(at + RES_ENTRY_HEADER_SIZE, size)});
        at += RES_ENTRY_HEADER_SIZE + size;
    }
    return out;
}

// Joins the real label font to the identity tone tables, so labels print with the built glyphs
// while picture tones stay uncorrected.
std::vector<TestResource> resources_with_label_font() {
    std::vector<TestResource> resources = PrintBench::default_resources();
    for (const TestResource& r : built_resources()) {
        if (r.type == "LJFT") {
            resources.push_back(r);
        }
    }
    return resources;
}

std::vector<TestResource> formats_and_data() {
    std::vector<TestResource> kept;
    for (const TestResource& r : built_resources()) {
        if (r.type == "IFMT" || r.type == "RMAP" || r.type == "LJFT") {
            kept.push_back(r);
        }
    }
    return kept;
}

std::vector<TestResource> PrintBench::default_resources() {
    return {{"RMAP", 1, identity_table()},
            {"RMAP", 2, identity_table()},
            {"RMAP", 3, identity_table()}};
}

// Saves the global configuration before overwriting it, so the destructor can put it back and one
// test's settings do not reach the next. The settings have to be filled in before begin_run, which
// starts the run from settings_now().
PrintBench::PrintBench(const std::vector<TestResource>& resources) : saved_config_(config()) {
    ConfigBlock& cfg = config();
    cfg.printer_port = 0;
    cfg.printer_type = PRINTER_LASERJET;
    cfg.dither_method = DITHER_BAYER;
    cfg.orientation = ORIENT_PORTRAIT;
    cfg.fit_to_frame = 0;
    cfg.detailed_names = 0;
    cfg.memory_overhead_kb = 16;
    cfg.eject_delay = 0;
    cfg.page_numbers = 0;
    cfg.memory_type = MEM_VIRTUAL;
    cfg.normal_colour = 0x1E;
    cfg.inverse_colour = 0x71;
    cfg.bright_colour = 0x1F;
    cfg.dim_colour = 0x17;
    std::vector<uint8_t> driver = build_module_image("SCRD", 5);
    // The driver image lives in a far block owned by this bench; the destructor frees it.
    screen_driver = far_alloc(static_cast<uint32_t>(driver.size()));
    std::memcpy(screen_driver, driver.data(), driver.size());
    screen_driver_init(screen_driver, 80, 25, cfg.normal_colour, cfg.inverse_colour,
                       cfg.bright_colour, cfg.dim_colour, 3);
    screen_address = find_text_screen();
    // The DOS pages, byte for byte: their labels (the 8.3 name and the DOS directory text).
    tp.system.env["PXR_LABELS"] = "dos";
    begin_run();
    if (tp.files != nullptr) {
        tp.write_host_file("PXR.RES", resource_file_bytes(resources));
        resource_handle = res_open("C:\\PXR.RES");
        // A handle of 0 is only recorded here and raises no test failure, so a test that depends
        // on the resources has to assert resources_ready() itself.
        resource_ready_ = resource_handle != 0;
    }
}

// Undoes the constructor and allocate_store. The store is released only if it was allocated, and
// the global screen pointers are cleared because the block behind the driver is gone.
PrintBench::~PrintBench() {
    if (store_allocated_) {
        line_store_release();
    }
    if (resource_handle != 0) {
        res_close(resource_handle);
        resource_handle = 0;
    }
    far_free(screen_driver);
    screen_driver = nullptr;
    screen_address = nullptr;
    config() = saved_config_;
}

PrintRun& PrintBench::begin_run() {
    // The pxr:: qualifier is needed: inside the class the plain name finds this member, which
    // takes no arguments, and hides the free function.
    pxr::begin_run(run, settings_now());
    return run;
}

bool PrintBench::allocate_store(uint16_t line_bytes, uint16_t line_count) {
    line_store.line_bytes = line_bytes;
    line_store.line_count = line_count;
    // Recorded before the probe, so that the destructor releases the store even when the probe
    // fails.
    store_allocated_ = line_store_allocate() != 0;
    if (!store_allocated_) {
        return false;
    }
    std::vector<uint8_t> probe(line_bytes, 0x5A);
    line_store_put(probe.data(), 0);
    const uint8_t* back = line_store_get(0);
    return back != nullptr && back[0] == 0x5A;
}

// Fits the line to the store's width: a short line is filled up with 0xFF and a long one is cut.
// With 576-byte lines, 384 bytes of input leave bytes 384 to 575 at 0xFF.
void PrintBench::put_line(uint16_t index, const std::vector<uint8_t>& line) {
    std::vector<uint8_t> full(line_store.line_bytes, 0xFF);
    std::memcpy(full.data(), line.data(), std::min(line.size(), full.size()));
    uint8_t* far_line = far_alloc(line_store.line_bytes);
    std::memcpy(far_line, full.data(), full.size());
    line_store_put(far_line, index);
    far_free(far_line);
}

// Returns a copy of the first count bytes, or an empty vector when the store gives no line. count
// must not exceed the store's line length, since it is not checked here.
std::vector<uint8_t> PrintBench::get_line(uint16_t index, uint16_t count) {
    const uint8_t* p = line_store_get(index);
    return p == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(p, p + count);
}

// ---------------------------------------------------------------- Ghostscript

namespace {

// Reads a binary PGM with one byte per pixel, which is what the pgmraw device writes for a maximum
// value of 255.
Pgm read_pgm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Pgm pgm;
    std::string magic, line;
    in >> magic;
    // Takes the newline after the magic number, so that peek sees the first character of the next
    // line and can recognise comment lines.
    in.get();
    while (in.peek() == '#') {
        std::getline(in, line);
    }
    int maxval = 0;
    in >> pgm.width >> pgm.height >> maxval;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
    // general would also swallow leading pixels whose values happen to be whitespace codes, such
    // as 10 or 32.
    in.get();
    pgm.pixels.resize(static_cast<size_t>(pgm.width) * pgm.height);
    in.read(reinterpret_cast<char*>(pgm.pixels.data()),
            static_cast<std::streamsize>(pgm.pixels.size()));
    return pgm;
}

fs::path page_file(const fs::path& dir, int page) {
    return dir / ("page" + std::string(page < 10 ? "0" : "") + std::to_string(page) + ".pgm");
}

}  // namespace

// The shell returns 0 only if gs was found and ran, so tests can ask this before they call
// render_postscript.
bool ghostscript_available() {
    return std::system("gs --version > /dev/null 2>&1") == 0;
}

// Writes the job to a folder of its own under the build folder, runs Ghostscript on it and loads
// the pages it made. The job, the log and the pages stay there for inspection until the next call
// with the same name.
std::vector<Pgm> render_postscript(const std::string& postscript, const std::string& name,
                                   double resolution, const std::string& media_options,
                                   std::string* messages) {
    fs::path dir = fs::path(PXR_BUILD_DIR) / "ps_render" / name;
    // Pages left from an earlier, longer job would otherwise be picked up by the loop that looks
    // for page files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the whole job is on disk
    // before Ghostscript opens it.
    std::ofstream(dir / "job.ps", std::ios::binary) << postscript;
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%.6f", resolution);
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::string(dpi) +
                          " " + media_options + " -sOutputFile=" + (dir / "page%02d.pgm").string() +
                          " " + (dir / "job.ps").string() + " > " + (dir / "gs.log").string() +
                          " 2>&1";
    int status = std::system(command.c_str());
    // The log is copied before the status is looked at, so the caller gets the messages of a
    // failed job too.
    if (messages != nullptr) {
        std::stringstream log;
        log << std::ifstream(dir / "gs.log").rdbuf();
        *messages = log.str();
    }
    std::vector<Pgm> pages;
    if (status != 0) {
        ADD_FAILURE() << "Ghostscript failed; see " << (dir / "gs.log");
        return pages;
    }
    // Ghostscript numbers its pages from 1; the first missing number ends the list.
    for (int i = 1; fs::exists(page_file(dir, i)); ++i) {
        pages.push_back(read_pgm(page_file(dir, i)));
    }
    return pages;
}

// ---------------------------------------------------------------- PCL reader

namespace {

// One parameter of an escape sequence. For ESC *p300X the family is '*', the group 'p', the value
// 300 and the letter 'X'.
struct PclCommand {
    char family = 0;  // the character after escape
    char group = 0;   // lowercase group character, or 0
    char letter = 0;  // parameter character, upper case
    long value = 0;
    bool has_value = false;
};

// Interprets a PCL byte stream as a small printer would, keeping a cursor in dots, the current
// page and the downloaded fonts. Mistakes in the stream are added to the document's errors and
// reading goes on, so one pass can report several; a test should therefore check errors first.
class PclReader {
  public:
    PclReader(const std::string& bytes, const PclPaper& printer_paper)
        : in_(bytes), printer_paper_(printer_paper), page_(printer_paper) {}

    PclDocument read() {
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            if (c == '\x1b') {
                escape();
            } else {
                text_byte(c);
            }
        }
        // Only a reset moves a page into pages. What was drawn after the last one is handed over
        // separately, so a test can tell a page still open from an ejected one.
        doc_.unfinished = page_;
        doc_.unfinished_has_content = page_has_content_;
        return doc_;
    }

  private:
    void error(const std::string& what) { doc_.errors.push_back(what); }

    void escape() {
        // An escape sequence ends the current text run, so characters after a cursor move or font
        // change start a new entry with their own position and font.
        text_open_ = false;
        if (pos_ >= in_.size()) {
            return error("escape at end");
        }
        char family = in_[pos_++];
        if (family < 0x21 || family > 0x2F) {
            if (family == 'E') {
                reset();
            } else {
                error(std::string("two-character escape ") + family);
            }
            return;
        }
        char group = 0;
        if (pos_ < in_.size() && in_[pos_] >= 0x60 && in_[pos_] <= 0x7E) {
            group = in_[pos_++];
        }
        // Handles combined sequences, in which family and group hold for several parameters: ESC
        // *p300x400Y runs *pX with 300, then *pY with 400.
        while (pos_ < in_.size()) {
            PclCommand cmd{family, group};
            std::string digits;
            while (pos_ < in_.size() &&
                   (std::isdigit(static_cast<unsigned char>(in_[pos_])) || in_[pos_] == '+' ||
                    in_[pos_] == '-' || in_[pos_] == '.')) {
                digits.push_back(in_[pos_++]);
            }
            cmd.has_value = !digits.empty();
            // A missing number counts as 0, and stol stops at a decimal point, so 10.5 is read as
            // 10.
            cmd.value = digits.empty() ? 0 : std::stol(digits);
            if (pos_ >= in_.size()) {
                return error("command cut off");
            }
            char p = in_[pos_++];
            // An upper-case character ends the sequence and a lower-case one announces another
            // parameter. Both are stored in upper case, so that run needs only one key for each
            // command.
            bool last = p >= 0x40 && p <= 0x5E;
            cmd.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p)));
            run(cmd);
            if (last) {
                return;
            }
        }
    }

    // Hands out the binary bytes that follow a command and moves past them, so they are not parsed
    // as text or escapes. If fewer remain than announced, the error is noted and the rest is
    // returned.
    std::string take(long count) {
        if (count < 0 || pos_ + static_cast<size_t>(count) > in_.size()) {
            error("data cut off");
            count = static_cast<long>(in_.size() - pos_);
        }
        std::string data = in_.substr(pos_, static_cast<size_t>(count));
        pos_ += static_cast<size_t>(count);
        return data;
    }

    void run(const PclCommand& c) {
        // A space stands for a missing group, so the key always has three characters: ESC (10U
        // gives "( U" and ESC &l26A gives "&lA".
        std::string key{c.family, c.group ? c.group : ' ', c.letter};
        if (key == "*pX") {
            x_ = static_cast<int>(c.value);
        } else if (key == "*pY") {
            y_ = static_cast<int>(c.value);
        } else if (key == "*tR") {
            // The page has 300 dots per inch, so only at this resolution does one raster bit match
            // one page dot, as raster_row assumes.
            if (c.value != 300) {
                error("raster resolution not 300");
            }
        } else if (key == "*rA") {
            raster_ = true;
            // A value of 1 starts the rows at the cursor's column; otherwise they start at column
            // 0.
            raster_left_ = c.value == 1 ? x_ : 0;
        } else if (key == "*rB") {
            raster_ = false;
        } else if (key == "*bW") {
            raster_row(take(c.value));
        } else if (key == "*cA") {
            rect_w_ = static_cast<int>(c.value);
        } else if (key == "*cB") {
            rect_h_ = static_cast<int>(c.value);
        } else if (key == "*cG") {
            shade_ = static_cast<int>(c.value);
        } else if (key == "*cP") {
            fill_rect(c.value);
        } else if (key == "*cF") {
            font_control(c.value);
        } else if (key == "*cD") {
            font_id_ = static_cast<int>(c.value);
        } else if (key == "*cE") {
            char_code_ = static_cast<int>(c.value);
        } else if (key == ")sW") {
            doc_.fonts[font_id_].descriptor = take(c.value);
        } else if (key == "(sW") {
            glyph(take(c.value));
        } else if (key == "( X") {
            font_ = static_cast<int>(c.value);
        } else if (c.family == '(' && (c.group == 's' || key == "( U" || key == "( N")) {
            // A selection by characteristics (a symbol set is one): the internal fixed-pitch
            // font.
            font_ = -1;
        } else if (key == "&lA") {
            page_size(c.value);
        } else if (key == "&lO") {
            if (c.value != 0) {
                error("orientation not portrait");
            }
        } else {
            error(std::string("unknown command ") + key);
        }
    }

    // Bits run from the highest to the lowest, and only set bits mark a dot: with the left edge at
    // 100, the byte 0x81 marks columns 100 and 107. Clear bits leave earlier dots in place.
    void raster_row(const std::string& data) {
        if (!raster_) {
            error("raster row outside raster graphics");
        }
        for (size_t i = 0; i < data.size() * 8; ++i) {
            if ((static_cast<uint8_t>(data[i / 8]) & (0x80 >> (i % 8))) != 0) {
                mark(raster_left_ + static_cast<int>(i), y_);
            }
        }
        // The cursor moves down even after a row without data, so an empty row leaves one blank
        // line.
        ++y_;
    }

    void fill_rect(long pattern) {
        // Solid black is either pattern 0 or pattern 2 with a shade of 100. Other fills are
        // reported but still drawn as black.
        if (!(pattern == 0 || (pattern == 2 && shade_ == 100))) {
            error("rule not black");
        }
        for (int dy = 0; dy < rect_h_; ++dy) {
            for (int dx = 0; dx < rect_w_; ++dx) {
                mark(x_ + dx, y_ + dy);
            }
        }
    }

    void font_control(long value) {
        // This deletes permanent fonts as well, whereas a reset spares them.
        if (value == 0) {
            doc_.fonts.clear();
        } else if (value == 5) {
            doc_.fonts[font_id_].permanent = true;
        } else {
            error("font control " + std::to_string(value));
        }
    }

    // Expects a 16-byte header and then the bitmap, in rows padded to whole bytes: a glyph 10 wide
    // and 12 high needs 2 * 12 = 24 bytes. It is stored under the font id and character code set
    // by earlier commands, so those must come first.
    void glyph(const std::string& data) {
        if (data.size() < 16) {
            return error("character data too short");
        }
        auto u16 = [&](size_t at) {
            return (static_cast<uint8_t>(data[at]) << 8) | static_cast<uint8_t>(data[at + 1]);
        };
        // Offsets and the advance may be negative: the bytes FF FE are 65534 unsigned but -2 here.
        auto s16 = [&](size_t at) { return static_cast<int>(static_cast<int16_t>(u16(at))); };
        PclGlyph g;
        g.left = s16(6);
        g.top = s16(8);
        g.width = u16(10);
        g.height = u16(12);
        g.delta_x = s16(14);
        g.rows.assign(data.begin() + 16, data.end());
        if (data[0] != 4 || data[2] != 14 || data[3] != 1) {
            error("character descriptor not a class-1 bitmap");
        }
        if (g.rows.size() != static_cast<size_t>((g.width + 7) / 8 * g.height)) {
            error("character rows do not match the size of character " +
                  std::to_string(char_code_));
        }
        doc_.fonts[font_id_].glyphs[char_code_] = g;
    }

    void page_size(long value) {
        const PclPaper* paper = value == 2 ? &PCL_LETTER : value == 26 ? &PCL_A4 : nullptr;
        if (paper == nullptr) {
            return error("page size " + std::to_string(value));
        }
        // Choosing a size replaces the page with a blank one, so it is allowed only while nothing
        // has been printed on it.
        if (page_has_content_) {
            return error("page size chosen on a page that holds something");
        }
        page_ = PclPage(*paper);
        x_ = y_ = 0;
    }

    void text_byte(char c) {
        if (c == '\r' || c == '\n') {
            text_open_ = false;
            return;
        }
        if (!text_open_) {
            // The entry keeps the cursor and font of the run's first character; later characters
            // only extend its text.
            page_.texts.push_back({x_, y_, "", font_});
            text_open_ = true;
            text_x_quarters_ = x_ * 4;
        }
        page_.texts.back().text.push_back(c);
        page_has_content_ = true;
        draw_character(static_cast<uint8_t>(c));
    }

    // A soft-font character is drawn at the cursor on its baseline and the cursor advances by
    // its width (in quarter dots); the internal font only advances.
    void draw_character(uint8_t code) {
        auto font = doc_.fonts.find(font_);
        if (font_ < 0 || font == doc_.fonts.end()) {
            text_x_quarters_ += 120;  // 10 characters per inch
            x_ = text_x_quarters_ / 4;
            return;
        }
        auto glyph = font->second.glyphs.find(code);
        if (glyph == font->second.glyphs.end()) {
            const std::string& d = font->second.descriptor;
            // A character without a glyph, such as the space in the label font, advances by the
            // pitch in descriptor bytes 16 and 17, high byte first and in quarter dots.
            int pitch = d.size() >= 18
                            ? (static_cast<uint8_t>(d[16]) << 8 | static_cast<uint8_t>(d[17]))
                            : 0;
            text_x_quarters_ += pitch;
        } else {
            const PclGlyph& g = glyph->second;
            int stride = (g.width + 7) / 8;
            for (int r = 0; r < g.height; ++r) {
                for (int col = 0; col < g.width; ++col) {
                    if ((g.rows[static_cast<size_t>(r * stride + col / 8)] & (0x80 >> (col % 8))) !=
                        0) {
                        // top counts the rows above the baseline: with the cursor at y 100 and a
                        // top of 12, the first row lands on y 88 and the twelfth on y 99.
                        mark(text_x_quarters_ / 4 + g.left + col, y_ - g.top + r);
                    }
                }
            }
            text_x_quarters_ += g.delta_x;
        }
        // The exact position stays in quarter dots and only the cursor is rounded down. Two
        // advances of 10 quarters give 5 dots; rounding each one would give 4.
        x_ = text_x_quarters_ / 4;
    }

    void mark(int x, int y) {
        // The check keeps the index below inside the dot array; each dot outside the page adds an
        // error of its own.
        if (x < 0 || y < 0 || x >= page_.paper.width || y >= page_.paper.height) {
            error("dot outside the page");
            return;
        }
        page_.dots[static_cast<size_t>(y) * page_.paper.width + x] = 1;
        page_has_content_ = true;
    }

    void reset() {
        // A page without content is dropped, so the resets at the start and end of a job add no
        // blank pages.
        if (page_has_content_) {
            doc_.pages.push_back(page_);
        }
        // Returns to the printer's own paper, undoing a size chosen by the job.
        page_ = PclPage(printer_paper_);
        page_has_content_ = false;
        raster_ = false;
        x_ = y_ = 0;
        font_ = -1;
        for (auto it = doc_.fonts.begin(); it != doc_.fonts.end();) {
            // erase returns the following element, which keeps the iterator valid while temporary
            // fonts are removed.
            it = it->second.permanent ? std::next(it) : doc_.fonts.erase(it);
        }
    }

    // Held by reference, so the caller's bytes must outlive the reader.
    const std::string& in_;
    const PclPaper printer_paper_;
    size_t pos_ = 0;
    PclDocument doc_;
    PclPage page_;
    bool page_has_content_ = false;
    bool text_open_ = false;
    bool raster_ = false;
    int x_ = 0, y_ = 0, raster_left_ = 0;
    int rect_w_ = 0, rect_h_ = 0, shade_ = 0;
    int font_id_ = 0, char_code_ = 0, font_ = -1;
    int text_x_quarters_ = 0;
};

}  // namespace

const PclPaper PCL_LETTER = {"letter", 2400, 3150, 2550, 3300, 75, 150};
const PclPaper PCL_A4 = {"A4", 2338, 3358, 2480, 3508, 71, 150};

// Each call starts with a fresh reader, so even permanent fonts do not carry over; a stream that
// uses a soft font must contain its download.
PclDocument read_pcl(const std::string& bytes, const PclPaper& printer_paper) {
    return PclReader(bytes, printer_paper).read();
}

}  // namespace pxr::testing_support
