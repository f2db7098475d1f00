// Counts the pages and the pictures a catalogue tool printed, so that the benchmark times only
// tools that printed everything: each page is divided into the tool's grid of frames, and a
// frame holds a picture when the middle of it has ink.
//
//   page_pictures LAYOUT EXPECTED PAGE.pgm...   pages rendered by Ghostscript
//   page_pictures LAYOUT EXPECTED FILE.pcl      a PCL stream (rasters placed on pages)
//
// LAYOUT is pxr (the catalogue printer's portrait frames, 4 x 4 on a Letter page for
// PostScript, at its LaserJet dot positions for PCL), grid (a page that is a montage of 4 x 4
// tiles, used or not: ImageMagick) or fitted (a montage of as many columns as pictures up to
// 4 and as many rows as they fill: GraphicsMagick). EXPECTED is the number of pictures sent,
// 16 to a page. Prints "pages P pictures N"; exits 0 when every page
// holds what it should (and, for pxr, nothing where no picture belongs), 1 otherwise.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PER_PAGE = 16;
constexpr int COLUMNS = 4;
constexpr double INK = 0.005;  // mean darkness of a frame's middle that counts as a picture

// Darkness (0 white, 1 black) on a grid of samples, and the part of it the page's content
// covers, in samples.
struct Page {
    int width = 0, height = 0;
    std::vector<float> dark;
    double left = 0, top = 0, right = 0, bottom = 0;  // content box
    double units_per_point = 1, units_per_dot = 1;    // sample size of the source's units
    bool pcl = false;
};

struct Box {
    double left, top, right, bottom;
};

double mean_dark(const Page& page, const Box& box) {
    // The middle of the box: a fifth is left off every side (labels, frame lines, margins).
    double w = box.right - box.left, h = box.bottom - box.top;
    int x0 = std::max(0, static_cast<int>(box.left + w / 5)),
        x1 = std::min(page.width, static_cast<int>(box.right - w / 5));
    int y0 = std::max(0, static_cast<int>(box.top + h / 5)),
        y1 = std::min(page.height, static_cast<int>(box.bottom - h / 5));
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            sum += page.dark[static_cast<size_t>(y) * page.width + x];
            ++n;
        }
    }
    return n > 0 ? sum / n : 0;
}

// The frames of the catalogue printer's portrait grid (576 x 720 dots), in samples.
std::vector<Box> pxr_frames(const Page& page) {
    std::vector<Box> frames;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < COLUMNS; ++j) {
            if (page.pcl) {
                double x = (5 + 594.0 * j) * page.units_per_dot,
                       y = (5 + 772.0 * i) * page.units_per_dot;
                frames.push_back(
                    {x, y, x + 576 * page.units_per_dot, y + 720 * page.units_per_dot});
            } else {
                double x = std::trunc(600 / 4.16 * j + 20.0);
                double y = std::trunc(785.0 - 780 / 4.16 * (i + 1));  // bottom edge, from below
                double u = page.units_per_point;
                frames.push_back(
                    {x * u, (792 - y - 720 / 4.16) * u, (x + 576 / 4.16) * u, (792 - y) * u});
            }
        }
    }
    return frames;
}

// The tiles of a montage filling the content box: 4 x 4, or just enough for `pictures`.
std::vector<Box> montage_tiles(const Page& page, int pictures, bool fitted) {
    int columns = fitted ? std::min(pictures, COLUMNS) : COLUMNS;
    int rows = fitted ? (pictures + COLUMNS - 1) / COLUMNS : PER_PAGE / COLUMNS;
    std::vector<Box> tiles;
    double w = (page.right - page.left) / std::max(columns, 1),
           h = (page.bottom - page.top) / std::max(rows, 1);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            tiles.push_back({page.left + w * j, page.top + h * i, page.left + w * (j + 1),
                             page.top + h * (i + 1)});
        }
    }
    return tiles;
}

bool read_file(const char* path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return static_cast<bool>(in);
}

// A binary PGM (P5) as Ghostscript writes it; the page is Letter for the pxr layout.
bool read_pgm(const char* path, Page* page) {
    std::string bytes;
    if (!read_file(path, &bytes) || bytes.compare(0, 2, "P5") != 0) {
        return false;
    }
    size_t at = 2;
    int numbers[3] = {};
    for (int& value : numbers) {
        while (at < bytes.size() &&
               (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                at = bytes.find('\n', at);
            } else {
                ++at;
            }
        }
        value = std::atoi(bytes.c_str() + at);
        while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) {
            ++at;
        }
    }
    ++at;
    page->width = numbers[0];
    page->height = numbers[1];
    size_t count = static_cast<size_t>(page->width) * page->height;
    if (numbers[2] != 255 || page->width <= 0 || bytes.size() < at + count) {
        return false;
    }
    page->dark.resize(count);
    for (size_t i = 0; i < count; ++i) {
        page->dark[i] = 1.0f - static_cast<uint8_t>(bytes[at + i]) / 255.0f;
    }
    page->right = page->width;
    page->bottom = page->height;
    page->units_per_point = page->width / 612.0;
    return true;
}

// ---------------------------------------------------------------- PCL

// Rasters of a PCL stream laid on pages of 300-dot units, kept as darkness samples of
// SAMPLE x SAMPLE dots. Compression methods 0 to 3 and 24-bit direct colour are understood;
// text and rules are left aside (a picture is its raster).
class PclPages {
  public:
    static constexpr int SAMPLE = 10;
    static constexpr int PAGE_DOTS_WIDE = 2550, PAGE_DOTS_HIGH = 3300;

    explicit PclPages(const std::string& in) : in_(in) { start_page(); }

    std::vector<Page> read() {
        while (pos_ < in_.size()) {
            uint8_t c = static_cast<uint8_t>(in_[pos_++]);
            if (c == 0x1B) {
                escape();
            } else if (c == '\f') {
                end_page();
            }
        }
        end_page();
        return pages_;
    }

  private:
    void start_page() {
        page_ = Page{};
        page_.pcl = true;
        page_.width = PAGE_DOTS_WIDE / SAMPLE;
        page_.height = PAGE_DOTS_HIGH / SAMPLE;
        page_.dark.assign(static_cast<size_t>(page_.width) * page_.height, 0);
        page_.units_per_dot = 1.0 / SAMPLE;
        sums_.assign(page_.dark.size(), 0);
        content_ = false;
        x_ = y_ = 0;
    }

    void end_page() {
        if (!content_) {
            return;
        }
        double per_sample = SAMPLE * SAMPLE;
        for (size_t i = 0; i < sums_.size(); ++i) {
            page_.dark[i] = static_cast<float>(std::min(1.0, sums_[i] / per_sample));
        }
        page_.left = box_left_ / SAMPLE;
        page_.top = box_top_ / SAMPLE;
        page_.right = box_right_ / SAMPLE;
        page_.bottom = box_bottom_ / SAMPLE;
        pages_.push_back(page_);
        start_page();
    }

    void escape() {
        if (pos_ >= in_.size()) {
            return;
        }
        char family = in_[pos_++];
        if (family < 0x21 || family > 0x2F) {
            if (family == 'E') {
                end_page();
            }
            return;
        }
        char group = 0;
        if (pos_ < in_.size() && in_[pos_] >= 0x60 && in_[pos_] <= 0x7E) {
            group = in_[pos_++];
        }
        while (pos_ < in_.size()) {
            bool relative = in_[pos_] == '+' || in_[pos_] == '-';
            size_t start = pos_;
            while (pos_ < in_.size() &&
                   (std::isdigit(static_cast<unsigned char>(in_[pos_])) || in_[pos_] == '.' ||
                    in_[pos_] == '+' || in_[pos_] == '-')) {
                ++pos_;
            }
            double value = std::atof(in_.substr(start, pos_ - start).c_str());
            if (pos_ >= in_.size()) {
                return;
            }
            char terminator = in_[pos_++];
            bool last = terminator >= 0x40 && terminator <= 0x5E;
            command(family, group, static_cast<char>(last ? terminator : terminator - 0x20), value,
                    relative);
            if (last) {
                return;
            }
        }
    }

    void command(char family, char group, char name, double value, bool relative) {
        long n = static_cast<long>(value);
        if (family == '*' && group == 'p' && (name == 'X' || name == 'Y')) {
            double& at = name == 'X' ? x_ : y_;
            at = relative ? at + value : value;
        } else if (family == '*' && group == 't' && name == 'R') {
            resolution_ = n > 0 ? n : 300;
        } else if (family == '*' && group == 'r' && name == 'S') {
            raster_width_ = n;
        } else if (family == '*' && group == 'r' && name == 'A') {
            raster_x_ = n == 1 ? x_ : 0;
            seed_.assign(seed_.size(), 0);
        } else if (family == '*' && group == 'r' && (name == 'B' || name == 'C')) {
            x_ = raster_x_;
        } else if (family == '*' && group == 'b' && name == 'M') {
            compression_ = n;
        } else if (family == '*' && group == 'b' && name == 'Y') {
            y_ += n * 300.0 / resolution_;
            seed_.assign(seed_.size(), 0);
        } else if (family == '*' && group == 'v' && name == 'W') {
            std::string cid = take(n);
            direct_colour_ = cid.size() >= 6 && cid[1] == 3 && cid[3] == 8;
        } else if (family == '*' && group == 'b' && name == 'W') {
            raster_row(take(n));
        } else if (name == 'W' || (family == '&' && group == 'p' && name == 'X')) {
            take(n);  // fonts, patterns, transparent data
        }
    }

    std::string take(long n) {
        size_t count = std::min(in_.size() - pos_, static_cast<size_t>(std::max(0L, n)));
        std::string data = in_.substr(pos_, count);
        pos_ += count;
        return data;
    }

    void decompress(const std::string& data) {
        size_t row_bytes = direct_colour_ ? raster_width_ * 3 : (raster_width_ + 7) / 8;
        if (row_bytes == 0) {
            row_bytes = data.size();
        }
        seed_.resize(std::max(seed_.size(), row_bytes), 0);
        const auto* d = reinterpret_cast<const uint8_t*>(data.data());
        size_t n = data.size();
        if (compression_ == 0) {
            std::fill(seed_.begin(), seed_.end(), 0);
            std::copy(d, d + std::min(n, seed_.size()), seed_.begin());
        } else if (compression_ == 1) {
            std::vector<uint8_t> row;
            for (size_t i = 0; i + 1 < n; i += 2) {
                row.insert(row.end(), d[i] + 1u, d[i + 1]);
            }
            row.resize(seed_.size(), 0);
            seed_ = row;
        } else if (compression_ == 2) {
            std::vector<uint8_t> row;
            for (size_t i = 0; i < n;) {
                int control = static_cast<int8_t>(d[i++]);
                if (control >= 0) {
                    for (int k = 0; k <= control && i < n; ++k) {
                        row.push_back(d[i++]);
                    }
                } else if (control != -128 && i < n) {
                    row.insert(row.end(), 1 - control, d[i++]);
                }
            }
            row.resize(seed_.size(), 0);
            seed_ = row;
        } else if (compression_ == 3) {
            size_t at = 0;
            for (size_t i = 0; i < n;) {
                uint8_t control = d[i++];
                size_t count = (control >> 5) + 1;
                size_t offset = control & 0x1F;
                if (offset == 31) {
                    while (i < n) {
                        offset += d[i];
                        if (d[i++] != 255) {
                            break;
                        }
                    }
                }
                at += offset;
                for (size_t k = 0; k < count && i < n; ++k, ++at) {
                    if (at < seed_.size()) {
                        seed_[at] = d[i];
                    }
                    ++i;
                }
            }
        }
    }

    void raster_row(const std::string& data) {
        decompress(data);
        double dot = 300.0 / resolution_;
        size_t pixels = direct_colour_ ? seed_.size() / 3 : seed_.size() * 8;
        if (raster_width_ > 0) {
            pixels = std::min(pixels, raster_width_);
        }
        for (size_t i = 0; i < pixels; ++i) {
            double darkness;
            if (direct_colour_) {
                const uint8_t* p = &seed_[i * 3];
                darkness = 1.0 - (0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0;
            } else {
                darkness = (seed_[i / 8] & (0x80 >> (i % 8))) != 0 ? 1.0 : 0.0;
            }
            mark(raster_x_ + i * dot, y_, dot, darkness);
        }
        note_box(raster_x_, y_, raster_x_ + pixels * dot, y_ + dot);
        y_ += dot;
    }

    void mark(double x, double y, double dot, double darkness) {
        if (darkness <= 0) {
            return;
        }
        int sx = static_cast<int>(x) / SAMPLE, sy = static_cast<int>(y) / SAMPLE;
        if (sx < 0 || sy < 0 || sx >= page_.width || sy >= page_.height) {
            return;
        }
        sums_[static_cast<size_t>(sy) * page_.width + sx] += darkness * dot * dot;
    }

    void note_box(double left, double top, double right, double bottom) {
        if (!content_) {
            box_left_ = left, box_top_ = top, box_right_ = right, box_bottom_ = bottom;
        }
        box_left_ = std::min(box_left_, left);
        box_top_ = std::min(box_top_, top);
        box_right_ = std::max(box_right_, right);
        box_bottom_ = std::max(box_bottom_, bottom);
        content_ = true;
    }

    const std::string& in_;
    size_t pos_ = 0;
    std::vector<Page> pages_;
    Page page_;
    std::vector<double> sums_;
    bool content_ = false;
    double box_left_ = 0, box_top_ = 0, box_right_ = 0, box_bottom_ = 0;
    double x_ = 0, y_ = 0, raster_x_ = 0;
    long resolution_ = 75;
    size_t raster_width_ = 0;
    long compression_ = 0;
    bool direct_colour_ = false;
    std::vector<uint8_t> seed_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string layout = argc > 1 ? argv[1] : "";
    if (argc < 4 || (layout != "pxr" && layout != "grid" && layout != "fitted")) {
        std::fprintf(stderr,
                     "usage: page_pictures pxr|grid|fitted EXPECTED PAGE.pgm... | FILE.pcl\n");
        return 2;
    }
    int expected = std::atoi(argv[2]);
    std::vector<Page> pages;
    std::string first;
    if (!read_file(argv[3], &first)) {
        std::fprintf(stderr, "page_pictures: cannot read %s\n", argv[3]);
        return 1;
    }
    if (first.compare(0, 2, "P5") != 0) {
        pages = PclPages(first).read();
    } else {
        for (int i = 3; i < argc; ++i) {
            Page page;
            if (!read_pgm(argv[i], &page)) {
                std::fprintf(stderr, "page_pictures: %s is not a page\n", argv[i]);
                return 1;
            }
            pages.push_back(std::move(page));
        }
    }
    int expected_pages = (expected + PER_PAGE - 1) / PER_PAGE;
    int pictures = 0;
    bool right = static_cast<int>(pages.size()) == expected_pages;
    for (size_t p = 0; p < pages.size(); ++p) {
        int wanted = std::max(0, std::min(PER_PAGE, expected - static_cast<int>(p) * PER_PAGE));
        std::vector<Box> frames =
            layout == "pxr" ? pxr_frames(pages[p])
                            : montage_tiles(pages[p], std::max(wanted, 1), layout == "fitted");
        int on_page = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            bool ink = mean_dark(pages[p], frames[k]) > INK;
            on_page += ink ? 1 : 0;
            if (ink != (static_cast<int>(k) < wanted)) {
                right = false;
            }
        }
        if (on_page != wanted) {
            std::fprintf(stderr, "page_pictures: page %zu holds %d pictures, not %d\n", p + 1,
                         on_page, wanted);
        }
        pictures += on_page;
    }
    std::printf("pages %zu pictures %d\n", pages.size(), pictures);
    return right && pictures == expected ? 0 : 1;
}
