/*
 * Shows the active BIOS text page through ncurses and turns terminal input into key bytes.
 * present() draws the cells that differ from a shadow copy, or a notice when the terminal is too
 * small. key_waiting and read_key_byte pass what they read to take_key, which queues bytes in
 * pending_, raises a break or handles a resize; read_key_byte then hands out the front of the
 * queue. The screen must be active for drawing, and read_key_byte starts it when needed. With a
 * HostSystem attached, pauses present the page and a pending stop reads as Esc.
 */
#include "platform/host_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/code_page_437.h"
#include "platform/host_emergency.h"
#include "platform/host_signals.h"
#include "platform/host_system.h"
#include "platform/key_poll_gate.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_probe.h"

namespace pxr {

namespace {

// How long ncurses waits after an Esc byte for the rest of a key sequence. A longer wait would
// make the Esc key itself feel slow.
constexpr int ESCAPE_DELAY_MS = 25;
// A program may poll for keys in a tight loop; this limits the redraws made by polling to about 33
// a second.
constexpr auto POLL_REDRAW_INTERVAL = std::chrono::milliseconds(30);
// Two bytes a cell, the character and then its attribute.
constexpr uint32_t PAGE_BYTES = TEXT_COLUMNS * TEXT_ROWS * 2;
constexpr int LOST_TERMINAL_FAILURES = 50;
constexpr uint8_t BYTE_ESC = 0x1B;
constexpr uint8_t PLAIN_ATTRIBUTE = 0x07;
constexpr char TOO_SMALL[] = "Pixorel needs a terminal of at least 80 x 25 characters.";
constexpr char TOO_SMALL_WAY_OUT[] = "Make it larger, or press Esc (or Ctrl-C) to quit.";

// The descriptor ncurses sets the terminal's modes on: its output, when that is a terminal.
int terminal_fd() {
    return isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
}

// The words of text in lines of at most width characters (a longer word is cut).
std::vector<std::string> wrapped(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        // The test for an empty line keeps an overlong first word from leaving a blank line before
        // it.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
    for (std::string& l : lines) {
        l.resize(std::min<size_t>(l.size(), static_cast<size_t>(width > 0 ? width : 0)));
    }
    return lines;
}

// ncursesw writes UTF-8 only under a UTF-8 character type; fall back to C.UTF-8.
void choose_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// start_color must succeed before COLORS and COLOR_PAIRS mean anything, and before define_pairs
// sets up pairs. Sixteen colours need enough pairs as well; a terminal short of them falls back to
// eight, then to monochrome.
ColourDepth colour_depth(bool monochrome_adapter) {
    if (monochrome_adapter || !has_colors() || start_color() == ERR) {
        return ColourDepth::MONOCHROME;
    }
    if (COLORS >= 16 && COLOR_PAIRS >= colour_pair_limit(ColourDepth::SIXTEEN)) {
        return ColourDepth::SIXTEEN;
    }
    return COLOR_PAIRS >= colour_pair_limit(ColourDepth::EIGHT) ? ColourDepth::EIGHT
                                                                : ColourDepth::MONOCHROME;
}

void define_pairs(ColourDepth depth) {
    if (depth == ColourDepth::EIGHT) {
        // Pair 0 is black on black, so that bold black (dark grey) can be shown.
        assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    }
    // Pair 0 holds the terminal's default colours and cannot be set with init_pair, so the loop
    // starts at 1.
    for (int pair = 1; pair < colour_pair_limit(depth); ++pair) {
        int foreground = 0;
        int background = 0;
        pair_colours(depth, pair, &foreground, &background);
        init_pair(static_cast<short>(pair), static_cast<short>(foreground),
                  static_cast<short>(background));
    }
}

// Home and End as the usual terminals send them, for a TERM whose description lacks them.
void define_common_keys() {
    const struct {
        const char* sequence;
        int key;
    } keys[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
    };
    for (const auto& k : keys) {
        // Zero means that the sequence is neither bound nor the start of a bound one, so keys the
        // terminal description already defines keep their meaning.
        if (key_defined(k.sequence) == 0) {
            define_key(k.sequence, k.key);
        }
    }
}

// The colour pair is not part of the result; callers pass it to curses separately.
attr_t curses_attributes(const CellStyle& s) {
    attr_t a = A_NORMAL;
    a |= s.bold ? A_BOLD : 0;
    a |= s.blink ? A_BLINK : 0;
    a |= s.reverse ? A_REVERSE : 0;
    a |= s.underline ? A_UNDERLINE : 0;
    return a;
}

// Owns the curses screen and the queue of key bytes, but neither the video nor the system, which
// must both outlive it. system_ may be null, and then there are no stops, breaks or wait hook.
class NcursesTerminal : public HostTerminal {
  public:
    NcursesTerminal(BiosVideo& video, HostSystem* system) : video_(video), system_(system) {
        if (system_ != nullptr) {
            // The hook holds this object's address, so the destructor removes it before a later
            // pause could call into a destroyed terminal.
            system_->set_wait_hook([this]() { present(); });
        }
    }
    ~NcursesTerminal() override {
        if (system_ != nullptr) {
            system_->set_wait_hook(nullptr);
        }
        if (active_) {
            // The terminal's own modes come back before the screen structure that curses works
            // with is freed.
            endwin();
            set_screen_active(false);
        }
        if (screen_ != nullptr) {
            delscreen(screen_);
        }
    }
    // A copy would free the same screen twice, and the wait hook would still point to the first
    // object.
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    bool key_waiting() override;
    uint8_t read_key_byte() override;
    void present() override;
    bool active() override { return active_; }
    void start() override;
    void suspend() override;
    bool terminal_attached() override { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

  private:
    bool initialise();
    bool too_small() const;
    void show_too_small();
    void draw_changed_cells(const uint8_t* page);
    void draw_cell(int row, int column, uint8_t character, uint8_t attribute);
    void place_cursor();
    void set_cursor_visibility(int visibility);
    void take_key(int result, wint_t code);
    void take_key_too_small(const DecodedKey& key);
    bool stop_requested() const { return system_ != nullptr && system_->stop_requested(); }
    bool wait_for_input();
    [[noreturn]] void lost_terminal();

    BiosVideo& video_;
    HostSystem* system_;
    SCREEN* screen_ = nullptr;
    bool active_ = false;
    // False makes the next draw write all cells, needed whenever the screen no longer shows what
    // shadow_ holds.
    bool shadow_valid_ = false;
    // True while the notice stands on the screen, so that repeated presents do not lay it out
    // again.
    bool showing_too_small_ = false;
    ColourDepth depth_ = ColourDepth::MONOCHROME;
    uint8_t shadow_[PAGE_BYTES] = {};
    // The value last given to curses; -1 is unknown and lets the next request through.
    int cursor_visibility_ = -1;
    // Decoded bytes not yet read. One key can add several, and they are handed out in order.
    std::deque<uint8_t> pending_;
    std::chrono::steady_clock::time_point last_present_{};
    KeyPollGate poll_gate_;
};

bool NcursesTerminal::initialise() {
    // The character type must be set before newterm, since ncurses relies on the locale in force
    // when it starts.
    choose_utf8_locale();
    TerminalProbe probe = probe_terminal(terminal_fd());
    if (!probe.usable) {
        return false;
    }
    // Comes before newterm, while curses has not yet changed the terminal's modes.
    remember_terminal(terminal_fd(), probe.leave_bytes.data(), probe.leave_bytes.size());
    // Unlike initscr, newterm returns null on failure instead of ending the program, so start()
    // can give its own message.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        return false;
    }
    set_term(screen_);
    raw();  // Ctrl-C arrives as a byte: the keyboard break
    noecho();
    // Keeps Enter as a carriage return instead of translating it to a newline.
    nonl();
    // Makes get_wch report function and arrow keys as single key codes, which take_key tells from
    // characters by the result.
    keypad(stdscr, TRUE);
    set_escdelay(ESCAPE_DELAY_MS);
    define_common_keys();
    // The depth is chosen once, from the video mode at the first start; later starts keep it.
    depth_ = colour_depth(video_.mode() == 7);
    define_pairs(depth_);
    return true;
}

void NcursesTerminal::start() {
    if (active_) {
        return;
    }
    if (screen_ == nullptr) {
        if (!initialise()) {
            std::fprintf(stderr, "Pixorel cannot use this terminal (check TERM)\n");
            std::fflush(stderr);
            std::exit(1);
        }
    } else {
        // The screen survives suspend(), so a later start returns to the curses modes. Other
        // output may have reached the terminal meanwhile, and clearok makes the next refresh
        // repaint it whole.
        reset_prog_mode();
        clearok(curscr, TRUE);
    }
    // Must be set before present(), which does nothing on an inactive terminal.
    active_ = true;
    set_screen_active(true);
    shadow_valid_ = false;
    cursor_visibility_ = -1;
    present();
}

void NcursesTerminal::suspend() {
    if (!active_) {
        return;
    }
    // The cursor may be hidden by the page, so it is shown again while curses still controls the
    // terminal. The screen itself is kept for the next start.
    set_cursor_visibility(1);
    endwin();
    set_screen_active(false);
    active_ = false;
}

bool NcursesTerminal::too_small() const {
    int rows = 0;
    int columns = 0;
    getmaxyx(stdscr, rows, columns);
    return rows < TEXT_ROWS || columns < TEXT_COLUMNS;
}

// The sizes needed and found, and the way out, word-wrapped into what the terminal has.
void NcursesTerminal::show_too_small() {
    // Laid out once, until a resize or a return to the page clears the flag. Lines below the last
    // row are dropped.
    if (!showing_too_small_) {
        int rows = 0;
        int columns = 0;
        getmaxyx(stdscr, rows, columns);
        CellStyle plain = style_for_attribute(PLAIN_ATTRIBUTE, depth_);
        wattr_set(stdscr, curses_attributes(plain), static_cast<short>(plain.pair), nullptr);
        erase();
        std::string found =
            "This one has " + std::to_string(columns) + " x " + std::to_string(rows) + ".";
        int row = 0;
        for (const char* text : {TOO_SMALL, found.c_str(), TOO_SMALL_WAY_OUT}) {
            for (const std::string& line : wrapped(text, columns)) {
                if (row < rows) {
                    mvaddstr(row++, 0, line.c_str());
                }
            }
        }
        set_cursor_visibility(0);
        showing_too_small_ = true;
        // The notice has replaced the page, so the shadow no longer describes the screen.
        shadow_valid_ = false;
    }
    refresh();
}

void NcursesTerminal::draw_cell(int row, int column, uint8_t character, uint8_t attribute) {
    CellStyle style = style_for_attribute(attribute, depth_);
    // Invisible text is drawn as a space with its attributes kept. setcchar takes a terminated
    // wide string, hence the second element.
    wchar_t glyph[2] = {static_cast<wchar_t>(style.invisible ? U' ' : cp437_glyph(character)),
                        L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, curses_attributes(style), static_cast<short>(style.pair), nullptr);
    mvadd_wch(row, column, &cell);
}

void NcursesTerminal::draw_changed_cells(const uint8_t* page) {
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            // With 80 columns, row 2 and column 5 give (160 + 5) * 2 = 330 for the character and
            // 331 for its attribute.
            uint32_t at = (row * TEXT_COLUMNS + column) * 2;
            if (shadow_valid_ && page[at] == shadow_[at] && page[at + 1] == shadow_[at + 1]) {
                continue;
            }
            draw_cell(row, column, page[at], page[at + 1]);
        }
    }
    std::memcpy(shadow_, page, PAGE_BYTES);
    shadow_valid_ = true;
}

void NcursesTerminal::set_cursor_visibility(int visibility) {
    if (visibility != cursor_visibility_) {
        curs_set(visibility);
        cursor_visibility_ = visibility;
    }
}

// Hidden when parked below the rows or switched off (start bit 5); scan lines 3-7 (or any
// tall shape) as the terminal's very visible cursor, the usual underline otherwise.
void NcursesTerminal::place_cursor() {
    if (!video_.cursor_visible()) {
        set_cursor_visibility(0);
        // The hidden cursor rests in the page's last corner, in case the terminal cannot hide it.
        move(TEXT_ROWS - 1, TEXT_COLUMNS - 1);
        return;
    }
    uint8_t row = 0;
    uint8_t column = 0;
    video_.get_cursor(video_.active_page(), &row, &column);
    CursorShape shape = video_.cursor_shape();
    set_cursor_visibility(shape.end >= shape.start + 3 ? 2 : 1);
    move(row, column);
}

void NcursesTerminal::present() {
    if (!active_) {
        return;
    }
    // Noted before the size check, so that polling is held to the redraw interval on a terminal
    // that is too small as well.
    last_present_ = std::chrono::steady_clock::now();
    if (too_small()) {
        show_too_small();
        return;
    }
    if (showing_too_small_) {
        erase();
        showing_too_small_ = false;
        shadow_valid_ = false;
    }
    draw_changed_cells(video_.page_address(video_.active_page()));
    // Drawing cells moves the curses cursor, so it is placed after them and just before the
    // refresh.
    place_cursor();
    refresh();
}

// While the screen cannot be shown, Esc and Ctrl-C are the way out and other keys are dropped.
void NcursesTerminal::take_key_too_small(const DecodedKey& key) {
    // One byte exactly, so a key whose several bytes begin with this value does not count as Esc.
    bool esc = key.kind == DecodedKey::BYTES && key.count == 1 && key.bytes[0] == BYTE_ESC;
    if ((esc || key.kind == DecodedKey::BREAK) && system_ != nullptr) {
        system_->request_quit();
    }
}

void NcursesTerminal::take_key(int result, wint_t code) {
    DecodedKey key = decode_terminal_key(result == KEY_CODE_YES, static_cast<uint32_t>(code));
    // A resize passes even when the terminal is too small, because enlarging it is how the page
    // comes back.
    if (key.kind != DecodedKey::RESIZE && too_small()) {
        take_key_too_small(key);
        return;
    }
    switch (key.kind) {
        case DecodedKey::BYTES:
            pending_.insert(pending_.end(), key.bytes, key.bytes + key.count);
            break;
        case DecodedKey::BREAK:
            if (system_ != nullptr) {
                system_->raise_break();
            }
            break;
        case DecodedKey::RESIZE:
            shadow_valid_ = false;
            showing_too_small_ = false;
            // The terminal may have moved or cut its contents, so curses must repaint everything
            // and not rely on what it last sent.
            clearok(curscr, TRUE);
            present();
            break;
        default:
            break;
    }
}

// A blocking read that keeps failing means the terminal has gone (closed input): waiting
// for keys that cannot come would hang, so the program ends.
void NcursesTerminal::lost_terminal() {
    // Leaves the curses screen first, so that the message is written to the ordinary terminal.
    suspend();
    std::fprintf(stderr, "Pixorel lost its terminal\n");
    std::exit(1);
}

// A pending stop reads as Esc at every poll; the bytes of a key already begun come first.
bool NcursesTerminal::key_waiting() {
    // Without a screen the terminal is not read; queued bytes and a stop are all that can count.
    if (!active_) {
        return !pending_.empty() || stop_requested();
    }
    auto now = std::chrono::steady_clock::now();
    if (now - last_present_ >= POLL_REDRAW_INTERVAL) {
        present();
    }
    if (stop_requested()) {
        return true;
    }
    if (!pending_.empty()) {
        return true;
    }
    if (!poll_gate_.due(now)) {
        return false;  // asked a moment ago
    }
    // A resize, a break or a dropped key adds no bytes, so reading goes on until something is
    // queued or the input is empty. The zero timeout keeps get_wch from blocking.
    while (pending_.empty()) {
        wint_t code = 0;
        timeout(0);
        int result = get_wch(&code);
        if (result == ERR) {
            break;
        }
        take_key(result, code);
    }
    return !pending_.empty();
}

// Waits for a byte from the terminal, a stop or a signal (a resize among them); true when the
// terminal has something to read or reports that it has gone.
bool NcursesTerminal::wait_for_input() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_wake_fd(), POLLIN, 0}};
    // There is no time limit. A signal makes poll fail, which counts as no answer and lets the
    // caller look again at stops and the screen size.
    if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) <= 0) {
        return false;
    }
    // A hang-up or an error counts too, not just readable input; the caller needs that to notice a
    // lost terminal.
    return fds[0].revents != 0;
}

uint8_t NcursesTerminal::read_key_byte() {
    // Checked before start(), so a pending stop does not bring up the screen just to be answered.
    if (pending_.empty() && stop_requested()) {
        return BYTE_ESC;
    }
    if (!active_) {
        start();
    }
    int failures = 0;
    bool terminal_answered = false;
    while (pending_.empty()) {
        if (stop_requested()) {
            return BYTE_ESC;
        }
        present();
        wint_t code = 0;
        timeout(0);
        int result = get_wch(&code);
        if (result != ERR) {
            failures = 0;
            take_key(result, code);
            continue;
        }
        // Readable, and yet nothing to read, time after time: the terminal has gone.
        if (terminal_answered && ++failures >= LOST_TERMINAL_FAILURES) {
            lost_terminal();
        }
        terminal_answered = wait_for_input();
    }
    uint8_t b = pending_.front();
    pending_.pop_front();
    poll_gate_.open();
    return b;
}

}  // namespace

std::unique_ptr<HostTerminal> make_host_terminal(BiosVideo& video, System& system) {
    // A System of another kind gives null, which the terminal accepts.
    return std::make_unique<NcursesTerminal>(video, dynamic_cast<HostSystem*>(&system));
}

}  // namespace pxr
