// The test implementation of the platform: a headless console with scripted keys and an
// inspectable text page, an in-memory printer, a drive map over temporary folders and memory
// managers of chosen sizes. Constructing a TestPlatform installs it; destroying it puts the
// previous platform back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/host_files.h"
#include "platform/memory_managers.h"
#include "platform/platform.h"

namespace pxr {

// Keys from a script. When the script is exhausted, read_key_byte() answers Esc (and counts
// an overrun), so that a test that forgot a key ends instead of hanging. While the installed
// System has a stop pending, every poll and read is Esc, as on the host.
class ScriptedKeyboard : public Keyboard {
  public:
    void push_key(uint16_t code);             // a BIOS key code (0x3B00 for F1, 'a', ...)
    void push_text(const std::string& text);  // ordinary characters
    bool key_waiting() override;
    uint8_t read_key_byte() override;
    size_t keys_left() const { return bytes_.size(); }
    int overruns() const { return overruns_; }

  private:
    std::deque<uint8_t> bytes_;
    int overruns_ = 0;
};

// The text page as a person would read it.
class HeadlessDisplay : public Display {
  public:
    explicit HeadlessDisplay(BiosVideo& video) : video_(video) {}
    void present() override { ++presents_; }
    bool active() override { return active_; }
    void start() override { active_ = true; }
    void suspend() override { active_ = false; }
    bool terminal_attached() override { return attached; }

    bool attached = true;                 // false: as if run from a pipe or cron
    std::string row_text(int row) const;  // 80 characters, code page 437 bytes
    std::string text(int column, int row, int width) const;
    uint8_t attribute(int column, int row) const;
    uint8_t character(int column, int row) const;

  private:
    BiosVideo& video_;
    bool active_ = false;
    int presents_ = 0;
};

// Everything sent to each port, where jobs ended and where the ports were flushed; a port
// can be made busy, or made to fail after some bytes.
class MemoryPrinter : public Printer {
  public:
    uint8_t status(uint16_t port) override;
    uint8_t put(uint16_t port, uint8_t byte) override;
    void end_job() override;
    uint8_t flush(uint16_t port) override;
    PrinterFault fault(uint16_t port) override;
    void discard(uint16_t /*port*/) override { ++discards_; }
    // The bytes still go to the port's record; the name is what destination_name() says.
    bool set_destination(uint16_t port, const std::string& target) override;
    std::string destination_name(uint16_t port) override;

    std::string bytes(uint16_t port = 0) const;
    int jobs_ended() const { return jobs_ended_; }
    int discards() const { return discards_; }
    void set_busy(bool busy) { busy_ = busy; }
    // A slow printer: after each byte it takes, the port is busy for that many polls.
    void set_busy_polls_per_byte(uint32_t polls) { busy_polls_per_byte_ = polls; }
    // Every port fails once `bytes` more bytes have been sent, until the job ends.
    void fail_after(size_t bytes, const PrinterFault& fault);
    // The next job that ends reports this (a print command that failed at the end).
    void end_next_job_with(const PrinterFault& fault) { next_verdict_ = fault; }
    // For each flush: the bytes sent to the port by then.
    const std::vector<size_t>& flushes() const { return flushes_; }
    // Called at each flush (a test's look at the world at that moment).
    std::function<void()> on_flush;

  private:
    bool failing() const;

    std::map<uint16_t, std::string> sent_;
    std::map<uint16_t, std::string> destinations_;
    int jobs_ended_ = 0;
    int discards_ = 0;
    bool busy_ = false;
    uint32_t busy_polls_per_byte_ = 0;
    uint32_t busy_polls_left_ = 0;
    size_t total_sent_ = 0;
    size_t fail_at_ = SIZE_MAX;
    PrinterFault fault_;
    PrinterFault next_verdict_;
    PrinterFault last_verdict_;
    std::vector<size_t> flushes_;
};

// The paper a test chooses; Letter unless it says otherwise.
class TestPaper : public Paper {
  public:
    uint16_t paper_size() override { return size; }
    uint16_t size = PAPER_LETTER;
};

// Environment, program runs, sound and stdout recorded for inspection.
class TestSystem : public System {
  public:
    bool get_env(const char* name, std::string* value) override;
    uint64_t available_memory() override { return available_memory_bytes; }
    uint32_t processor_count() override { return processors; }
    uint64_t physical_memory() override { return physical_memory_bytes; }
    uint64_t resident_memory() override { return resident_memory_bytes; }
    bool run_program(const char* path, std::string* failure_reason) override;
    void sound(uint16_t hertz) override;
    void nosound() override;
    void delay_ms(uint32_t ms) override;
    void write_stdout(const char* bytes, size_t count) override;
    void write_stderr(const char* bytes, size_t count) override;
    // As the host does it, with the host paths taken below host_root (the test's drive C:).
    bool make_program_copy(const std::string& from, const std::string& to,
                           const std::string& link_name, std::string* reason) override;
    void set_break_handler(std::function<bool()> handler) override;
    void catch_break_as_stop() override { break_stops = true; }
    bool standard_output_is_terminal() override { return stdout_terminal; }
    void show_progress_line(const std::string& text) override { progress_lines.push_back(text); }
    void catch_stop_signals() override { catching_stops = true; }
    bool stop_requested() override { return stop_status >= 0; }
    int stop_exit_status() override { return stop_status >= 0 ? stop_status : 0; }
    [[noreturn]] void exit_program(int status) override;

    // A test sets stop_status to what a caught stop signal would record (128 + its number).
    bool catching_stops = false;
    int stop_status = -1;
    // TEMP is set, empty: the temporary image file goes to the current folder, which a test
    // can look into; a test that erases it sees the host's temporary folder (C:/tmp/).
    std::map<std::string, std::string> env = {{"TEMP", ""}};
    uint64_t available_memory_bytes = 0;  // 0: the host cannot tell
    uint64_t physical_memory_bytes = 0;   // 0: the host cannot tell
    uint64_t resident_memory_bytes = 0;   // 0: the host cannot tell
    uint32_t processors = 1;
    std::vector<std::string> programs_run;
    bool program_starts = true;
    std::string start_failure = "No such file or directory";  // when it does not start
    std::vector<uint16_t> tones;                              // frequencies, 0 for nosound
    uint64_t slept_ms = 0;
    std::string stdout_text;
    std::string stderr_text;
    std::string host_root;
    uint32_t process_id() override { return pid; }
    uint32_t pid = 0x1234;
    int program_copies = 0;  // calls of make_program_copy
    std::function<bool()> break_handler;
    bool break_stops = false;
    bool stdout_terminal = false;
    std::vector<std::string> progress_lines;  // every progress line shown, "" when taken away
};

// Thrown by TestSystem::exit_program so that a test can see the status.
struct ProgramExit {
    int status;
};

struct TestPlatformOptions {
    uint32_t conventional_kb = 560;
    uint32_t ems_kb = 8192;
    uint32_t xms_kb = 8192;
    uint16_t xms_version = 0x0300;
    uint8_t video_mode = 3;
};

class TestPlatform {
  public:
    explicit TestPlatform(const TestPlatformOptions& options = {});
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // A fresh temporary folder mapped as drive C: (current, at its root) unless mapped
    // otherwise with map_drive; removed by the destructor.
    const std::string& root() const { return root_; }
    // Maps a drive letter to a host folder (created when missing) and rebuilds the file layer;
    // an empty folder unmaps the letter.
    void map_drive(char letter, const std::string& host_directory);
    // Makes a drive letter follow the removable medium mounted most recently, as the host
    // tells of media through `media` (a mount table and folders of the test's own), and
    // rebuilds the file layer.
    void map_removable(char letter, const MediaSource& media);
    void set_current_drive(char letter);
    // Host path of a file in the temporary folder; writes a file there.
    std::string host_path(const std::string& relative) const;
    void write_host_file(const std::string& relative, const std::string& content);
    std::string read_host_file(const std::string& relative) const;

    ScriptedKeyboard keyboard;
    MemoryPrinter printer;
    TestPaper paper;
    TestSystem system;
    BiosVideo video;
    HeadlessDisplay display;
    std::unique_ptr<DosFiles> files;
    std::unique_ptr<EmsManager> ems;
    std::unique_ptr<XmsDriver> xms;

  private:
    void install();

    Platform previous_;
    std::string root_;
    DriveMap drives_;
};

}  // namespace pxr
