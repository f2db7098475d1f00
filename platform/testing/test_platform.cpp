/*
 * Stands in for the hardware and the host in tests. The constructor builds a drive map, a file
 * layer and memory managers, then publishes raw pointers to them and to the fakes as the current
 * platform. Each change to the drive map builds a new file layer and publishes again. Keys are
 * taken from a byte queue, screen queries read the active video page, and the printer and system
 * append to records the test inspects. The keyboard finds a pending stop through the published
 * platform, so the two fakes meet only there.
 */
#include "platform/testing/test_platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/real_memory.h"

namespace pxr {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- keyboard

void ScriptedKeyboard::push_key(uint16_t code) {
    // A code with a zero low byte becomes two reads, 0 and then the high byte: 0x3B00 gives 00,
    // 3B. Otherwise only the low byte is queued and the high byte is dropped.
    if ((code & 0xFF) == 0) {
        bytes_.push_back(0);
        bytes_.push_back(static_cast<uint8_t>(code >> 8));
    } else {
        bytes_.push_back(static_cast<uint8_t>(code & 0xFF));
    }
}

void ScriptedKeyboard::push_text(const std::string& text) {
    for (char c : text) {
        bytes_.push_back(static_cast<uint8_t>(c));
    }
}

namespace {

bool stop_pending() {
    return platform().system != nullptr && platform().system->stop_requested();
}

}  // namespace

// A pending stop counts as a waiting key, so a loop that polls before reading goes on to fetch the
// Esc.
bool ScriptedKeyboard::key_waiting() {
    return !bytes_.empty() || stop_pending();
}

uint8_t ScriptedKeyboard::read_key_byte() {
    // Tested before the queue, so the scripted bytes stay unread and no overrun is counted.
    if (stop_pending()) {
        return 0x1B;
    }
    if (bytes_.empty()) {
        ++overruns_;
        return 0x1B;
    }
    uint8_t b = bytes_.front();
    bytes_.pop_front();
    return b;
}

// ---------------------------------------------------------------- display

std::string HeadlessDisplay::text(int column, int row, int width) const {
    std::string out;
    const uint8_t* page = video_.page_address(video_.active_page());
    // A cell is two bytes, character then attribute. Columns past the right edge are cut off, so
    // the result can be shorter than width; the row is not checked.
    for (int c = column; c < column + width && c < TEXT_COLUMNS; ++c) {
        out.push_back(static_cast<char>(page[(row * TEXT_COLUMNS + c) * 2]));
    }
    return out;
}

std::string HeadlessDisplay::row_text(int row) const {
    return text(0, row, TEXT_COLUMNS);
}

uint8_t HeadlessDisplay::character(int column, int row) const {
    return video_.page_address(video_.active_page())[(row * TEXT_COLUMNS + column) * 2];
}

uint8_t HeadlessDisplay::attribute(int column, int row) const {
    return video_.page_address(video_.active_page())[(row * TEXT_COLUMNS + column) * 2 + 1];
}

// ---------------------------------------------------------------- printer

uint8_t MemoryPrinter::status(uint16_t) {
    if (failing()) {
        return PRINTER_IO_ERROR;
    }
    // Each call uses up one poll. With two polls per byte, two calls after a put answer 0x00 and
    // the third is ready, unless set_busy holds the port.
    if (busy_polls_left_ > 0) {
        --busy_polls_left_;
        return 0x00;
    }
    return busy_ ? 0x00 : PRINTER_NOT_BUSY;
}

// Returns the status as it stands, without counting as one of a slow printer's polls.
uint8_t MemoryPrinter::put(uint16_t port, uint8_t byte) {
    if (!failing()) {
        sent_[port].push_back(static_cast<char>(byte));
        ++total_sent_;
        busy_polls_left_ = busy_polls_per_byte_;
    }
    // Asked again because this byte may have reached the limit: after fail_after(3) the third byte
    // is recorded yet answers an error, and later ones are not recorded.
    if (failing()) {
        return PRINTER_IO_ERROR;
    }
    return busy_ || busy_polls_left_ > 0 ? 0x00 : PRINTER_NOT_BUSY;
}

void MemoryPrinter::end_job() {
    ++jobs_ended_;
    // Must come before fail_at_ is reset, since failing() would then be false and the fault lost.
    // A verdict set for the next job is used up here even when the fault wins.
    last_verdict_ = failing() ? fault_ : next_verdict_;
    next_verdict_ = PrinterFault{};
    fail_at_ = SIZE_MAX;
}

uint8_t MemoryPrinter::flush(uint16_t port) {
    // Recorded before the hook runs, so on_flush already sees this flush in the list.
    flushes_.push_back(bytes(port).size());
    if (on_flush) {
        on_flush();
    }
    return status(port);
}

PrinterFault MemoryPrinter::fault(uint16_t) {
    return failing() ? fault_ : last_verdict_;
}

bool MemoryPrinter::set_destination(uint16_t port, const std::string& target) {
    destinations_[port] = target == "-" ? "standard output" : target;
    return true;
}

std::string MemoryPrinter::destination_name(uint16_t port) {
    auto it = destinations_.find(port);
    return it != destinations_.end() ? it->second : "LPT" + std::to_string(port + 1) + ".PRN";
}

void MemoryPrinter::fail_after(size_t bytes, const PrinterFault& fault) {
    // The count covers all ports together, from the bytes sent so far; 0 makes them fail at once.
    fail_at_ = total_sent_ + bytes;
    fault_ = fault;
    last_verdict_ = PrinterFault{};
}

bool MemoryPrinter::failing() const {
    return total_sent_ >= fail_at_;
}

std::string MemoryPrinter::bytes(uint16_t port) const {
    auto it = sent_.find(port);
    return it == sent_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- system

bool TestSystem::get_env(const char* name, std::string* value) {
    auto it = env.find(name);
    if (it == env.end()) {
        return false;
    }
    *value = it->second;
    return true;
}

bool TestSystem::run_program(const char* path, std::string* failure_reason) {
    programs_run.emplace_back(path);
    if (!program_starts) {
        *failure_reason = start_failure;
    }
    return program_starts;
}

void TestSystem::sound(uint16_t hertz) {
    tones.push_back(hertz);
}

void TestSystem::nosound() {
    tones.push_back(0);
}

void TestSystem::delay_ms(uint32_t ms) {
    slept_ms += ms;
}

void TestSystem::write_stdout(const char* bytes, size_t count) {
    stdout_text.append(bytes, count);
}

void TestSystem::write_stderr(const char* bytes, size_t count) {
    stderr_text.append(bytes, count);
}

bool TestSystem::make_program_copy(const std::string& from, const std::string& to,
                                   const std::string& link_name, std::string* reason) {
    ++program_copies;
    // Plain joining of strings, so the path must bring its own leading slash.
    fs::path place = host_root + to;
    std::error_code error;
    fs::create_directories(place.parent_path(), error);
    if (!error && !fs::exists(place)) {
        fs::copy_file(host_root + from, place, error);
    }
    // symlink_status does not follow the link, so a dangling one counts as present and is left
    // alone. The new link holds just the file name, which resolves within its own folder.
    if (!error && !fs::exists(fs::symlink_status(place.parent_path() / link_name))) {
        fs::create_symlink(place.filename(), place.parent_path() / link_name, error);
    }
    *reason = error.message();
    return !error;
}

void TestSystem::set_break_handler(std::function<bool()> handler) {
    break_handler = std::move(handler);
}

void TestSystem::exit_program(int status) {
    throw ProgramExit{status};
}

// ---------------------------------------------------------------- platform

TestPlatform::TestPlatform(const TestPlatformOptions& options)
    : video(options.video_mode), display(video) {
    previous_ = platform();
    conventional_reset(options.conventional_kb);
    std::string pattern = (fs::temp_directory_path() / "pxr-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    root_ = made != nullptr ? std::string(made) : fs::temp_directory_path().string();
    drives_.roots[2] = root_;
    system.host_root = root_;
    drives_.current_drive = 2;
    ems = make_ems(options.ems_kb);
    xms = make_xms(options.xms_kb, options.xms_version);
    files = make_host_files(drives_);
    install();
}

TestPlatform::~TestPlatform() {
    // Done first, while the members the published pointers refer to are still alive.
    set_platform(previous_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TestPlatform::install() {
    Platform p;
    p.files = files.get();
    p.keyboard = &keyboard;
    p.display = &display;
    p.printer = &printer;
    p.paper = &paper;
    p.system = &system;
    p.video = &video;
    p.ems = ems.get();
    p.xms = xms.get();
    set_platform(p);
}

void TestPlatform::map_drive(char letter, const std::string& host_directory) {
    // Clearing bit 0x20 makes a letter upper case: 'c' (0x63) becomes 'C' (0x43), drive 2.
    int drive = (letter & ~0x20) - 'A';
    drives_.removable.erase(drive);
    if (host_directory.empty()) {
        drives_.roots.erase(drive);
    } else {
        std::error_code ignored;
        fs::create_directories(host_directory, ignored);
        drives_.roots[drive] = host_directory;
    }
    // Assigning destroys the old layer, so install() must follow to replace the published pointer.
    files = make_host_files(drives_);
    install();
}

void TestPlatform::map_removable(char letter, const MediaSource& media) {
    int drive = (letter & ~0x20) - 'A';
    drives_.roots.erase(drive);
    drives_.removable.insert(drive);
    // One media source serves all removable letters; the latest call replaces it.
    drives_.media = media;
    files = make_host_files(drives_);
    install();
}

void TestPlatform::set_current_drive(char letter) {
    drives_.current_drive = (letter & ~0x20) - 'A';
    files = make_host_files(drives_);
    install();
}

std::string TestPlatform::host_path(const std::string& relative) const {
    return (fs::path(root_) / relative).string();
}

void TestPlatform::write_host_file(const std::string& relative, const std::string& content) {
    fs::path p = fs::path(root_) / relative;
    std::error_code ignored;
    fs::create_directories(p.parent_path(), ignored);
    std::ofstream(p, std::ios::binary) << content;
}

std::string TestPlatform::read_host_file(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(fs::path(root_) / relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace pxr
