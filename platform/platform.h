// The host layer: every DOS, BIOS and memory-manager service the programs use goes through
// the one Platform object installed with set_platform(). The host implementation maps the
// services onto Linux (ncursesw terminal, host files, printer destinations); the test
// implementation (platform/testing) offers a headless console with scripted keys, an
// in-memory printer and a drive map over temporary folders.
//
// Services that behave alike on both sides (the text pages, the BIOS video state, the
// conventional arena, the emulated EMS and XMS managers) are plain code in this folder and
// are reached through the same object.
//
// Threads: every service is for the program's main thread, except where a call says that
// another thread may make it: a FileReader once opened, System::get_env,
// System::available_memory, System::processor_count and System::hand_back_freed_memory. The print
// job's read-ahead workers use only those; set_platform is never called while they run. The host's
// signal handlers call none of the services: a stop signal only records itself and wakes the
// keyboard (see System::stop_requested), a crash restores the terminal and removes the temporary
// files with async-signal-safe calls of the host layer's own. The one program callback that a
// signal handler may run is the keyboard-break handler (set_break_handler), for a SIGINT: it may
// only read and write plain memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pxr {

// ---------------------------------------------------------------- DOS files and directories

// DOS file attributes.
constexpr uint8_t ATTR_READ_ONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_ARCHIVE = 0x20;

// DOS error codes returned by the file services.
constexpr uint16_t DOS_ERR_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_ERR_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_ERR_ACCESS_DENIED = 5;
constexpr uint16_t DOS_ERR_INVALID_HANDLE = 6;
constexpr uint16_t DOS_ERR_NOT_SAME_DEVICE = 17;
constexpr uint16_t DOS_ERR_NO_MORE_FILES = 18;
// DOS's "invalid disk change": the name of a listed entry now stands for another file than the
// one the directory search found (it was replaced since).
constexpr uint16_t DOS_ERR_FILE_REPLACED = 34;

// Access modes of open_file.
constexpr uint8_t OPEN_READ = 0;
constexpr uint8_t OPEN_WRITE = 1;
constexpr uint8_t OPEN_READ_WRITE = 2;

// Device information word of IOCTL 4400h: bit 7 set for a character device.
constexpr uint16_t DEVICE_INFO_CHARACTER = 0x80;

// One match of a directory search, as DOS puts it in the disk transfer area.
struct DosFindResult {
    uint8_t attributes = 0;
    uint16_t file_time = 0;
    uint16_t file_date = 0;
    uint32_t file_size = 0;
    char file_name[13] = {};  // 8.3 upper case (or alias), NUL-terminated
};

// Result of a DOS call that can fail: ok, or the DOS error code.
struct DosStatus {
    bool ok = false;
    uint16_t error = 0;
};

// How a whole-file update (DosFiles::open_replacement) ended.
enum class ReplaceResult {
    replaced,          // the new content took the file's place in one step
    written_in_place,  // the folder could not take a copy: the content was written over the
                       // file itself and read back
    unchanged,         // nothing of the file was changed
    damaged,           // writing over the file itself failed part way: it may be damaged
};

// What a drive letter stands for on the host (DosFiles::describe_drive), for the messages
// about a drive that cannot be read.
struct DriveDescription {
    bool known = false;       // false: the file layer cannot tell (nothing below is set)
    bool mapped = false;      // the letter stands for a host folder or for removable media
    bool removable = false;   // it is the removable medium mounted most recently
    bool ready = false;       // it can be read now
    bool missing = false;     // not ready because its folder does not exist
    std::string folder;       // the host folder it reads; "" when there is none
    std::string reason;       // when it is not ready: the host's words for why
    std::string media_roots;  // for removable media: where the host mounts them
};

// Called by the file layer for a disk error (a drive that is off line) while a handler is
// installed; returns nothing, the failing request then ends with error 2 (DOS "fail").
using CriticalErrorHandler = std::function<void(int drive, bool disk_error)>;

// A file opened for reading by a thread other than the main one: open_reader resolves the
// name (drive, current directory, aliases) on the main thread; the reader then shares nothing
// with the handles of DosFiles, and one thread at a time, any thread, may read it and destroy
// it.
class FileReader {
  public:
    virtual ~FileReader() = default;
    // The file's size when it was opened, at most 0xFFFFFFFE.
    virtual uint32_t size() = 0;
    // Copies up to count bytes from the position on; returns how many came (0 at the end or
    // on an error).
    virtual uint32_t read_at(uint32_t position, void* buffer, uint32_t count) = 0;
    // The host's words for why the last read that failed did ("Input/output error"); "" when
    // none has failed or this layer cannot tell. The thread reading the file may call it.
    virtual std::string failure_reason() { return std::string(); }
};

class DosFiles {
  public:
    virtual ~DosFiles() = default;

    // INT 21h 3Ch: create or truncate, normal attribute. Returns the handle, 0 on failure.
    virtual uint16_t create_file(const char* path) = 0;
    // A temporary file: as create_file, but a symbolic link at the path is never followed (the
    // call fails) and the file is private to the user (mode 0600); an existing file that
    // cannot be made so (another user's) is refused. If the process ends at once (a crash)
    // before the file has been deleted, the host removes it.
    virtual uint16_t create_file_no_follow(const char* path) = 0;
    // INT 21h 3Dh with the access mode. Returns the handle, 0 on failure.
    virtual uint16_t open_file(const char* path, uint8_t mode) = 0;
    // INT 21h 3Eh. Returns 0 on success, the DOS error code otherwise.
    virtual uint16_t close_file(uint16_t handle) = 0;
    // INT 21h 3Fh / 40h. Bytes moved; 0 on failure or at end of file.
    virtual uint16_t read_file(uint16_t handle, void* buffer, uint16_t count) = 0;
    virtual uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count) = 0;
    // INT 21h 42h, method 0 (start), 1 (current), 2 (end). New position or 0xFFFFFFFF.
    virtual uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) = 0;
    // INT 21h 4400h: device information word of the handle.
    virtual DosStatus device_info(uint16_t handle, uint16_t* info) = 0;
    // INT 21h 41h / 56h. Rename fails when the new name exists; it never replaces.
    virtual DosStatus delete_file(const char* path) = 0;
    virtual DosStatus rename_file(const char* old_path, const char* new_path) = 0;
    // True when the path names an existing file or directory.
    virtual bool exists(const char* path) = 0;
    // INT 21h 68h: commits the handle's data to the disk. A layer without buffers of its own
    // has nothing to do.
    virtual DosStatus commit_file(uint16_t /*handle*/) { return DosStatus{true, 0}; }
    // True when both paths name one existing file (after symbolic links, by identity).
    virtual bool same_file(const char* /*path*/, const char* /*other_path*/) { return false; }

    // Whole-file updates. open_replacement gives a handle to a new, empty file, private to the
    // user, that is to take the place of the existing writable file at path (of its target,
    // through symbolic links); the caller writes the complete new content through the handle
    // (and may read it back), then calls finish_replacement, which closes the handle. With
    // keep, the content takes the file's place and the file keeps its mode, and its owner and
    // group where the user may give them; without keep, the content is thrown away. The
    // content goes to a copy beside the file that is renamed over it in one step; when the
    // folder refuses the copy (the user may not write it, or it is read-only), the content is
    // held in memory and written over the file itself, then read back. open_replacement
    // returns 0 when the file is missing or may not be written, or the copy cannot be made
    // for another reason (a full disk).
    virtual uint16_t open_replacement(const char* /*path*/) { return 0; }
    virtual ReplaceResult finish_replacement(uint16_t /*handle*/, bool /*keep*/) {
        return ReplaceResult::unchanged;
    }

    // INT 21h 4Eh / 4Fh. find_first returns a search id (non-zero) with the first match;
    // find_next continues it. Both return false when nothing (more) matches.
    virtual bool find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                            uint32_t* search_id) = 0;
    virtual bool find_next(uint32_t search_id, DosFindResult* out) = 0;
    virtual void find_close(uint32_t search_id) = 0;

    // Drives are numbered A = 0. INT 21h 19h / 0Eh / 47h / 3Bh.
    virtual int current_drive() = 0;
    virtual void set_current_drive(int drive) = 0;
    // The current directory of a drive without drive letter and leading backslash
    // ("IMAGES\\1990", or "" at the root). False when the drive is not available.
    virtual bool current_directory(int drive, std::string* out) = 0;
    // Fails (access denied) for a folder the user may not list.
    virtual DosStatus change_directory(const char* path) = 0;
    // The current drive and directory as a mark that leads back to the same folder whatever
    // names change meanwhile (the return point of the DOS shell). This default keeps the DOS
    // path, "C:\\IMAGES".
    virtual std::string current_place();
    // Makes the marked drive and folder current again. False when the folder is gone; the
    // nearest folder above it that still exists is then current.
    virtual bool return_to_place(const std::string& place);

    // INT 21h 0Dh: the disks may have been changed. A drive that follows the removable medium
    // takes the one mounted most recently, or none; when that is another medium than before,
    // or the drive's current folder is not on it, the drive's current directory is its root.
    // Until the next reset the drive stays with its medium: one removed meanwhile is off line.
    virtual void disk_reset() {}
    // What the letter stands for (see DriveDescription); this default cannot tell.
    virtual DriveDescription describe_drive(int /*drive*/) { return DriveDescription{}; }

    // The host's own names of what DOS paths name, for what is printed and shown. host_name
    // gives the host name (UTF-8) of the file or folder a path names ("Été à Paris.jpg" for
    // ETEAPA~1.JPG), "" when it names nothing; host_folder the host folder that is a drive's
    // current directory, as an absolute host path, "" when the drive cannot be read. Neither
    // is a request that fails: failure_reason() stays as it was, and no critical-error handler
    // is called. This default has no host names: the last part of the path as given, and "".
    virtual std::string host_name(const char* path);
    virtual std::string host_folder(int /*drive*/) { return std::string(); }

    // Installs the critical-error handler (null to remove) and returns the previous one.
    virtual CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) = 0;

    // Opens an existing regular file for reading by another thread (see FileReader); null
    // when it cannot be opened, or when this file layer offers no such readers.
    virtual std::unique_ptr<FileReader> open_reader(const char* /*path*/) { return nullptr; }

    // The host's words for why the last request of the main thread that failed did
    // ("Permission denied", "Read-only file system", "a file of that name exists"); "" when
    // none has failed since forget_failure(), or when this layer cannot tell. Callers show it
    // after their own message.
    virtual std::string failure_reason() { return std::string(); }
    virtual void forget_failure() {}

    // The DOS place of a file named by its host path (absolute, or from the host's working
    // folder of the process): the drive whose folder holds it most closely (C:, the host's
    // root, at the least) and the folder holding it become current, and *listed_name is the
    // name a directory search of that folder lists it under ("HOLIDA~1.JPG"). False, with
    // nothing changed and failure_reason() saying why, when it does not exist or no drive
    // holds it.
    virtual bool enter_folder_of(const std::string& /*host_path*/, std::string* /*listed_name*/) {
        return false;
    }
};

// A file layer that hands every call to another one, as it is (LevelDB's EnvWrapper does the
// same for its Env): a decorator or a fake derives from it and overrides only what it
// changes, and a call added to DosFiles reaches the wrapped layer without a word more. The
// threads are the wrapped layer's.
class DosFilesWrapper : public DosFiles {
  public:
    explicit DosFilesWrapper(DosFiles& target) : target_(target) {}
    DosFiles& target() const { return target_; }

    uint16_t create_file(const char* path) override { return target_.create_file(path); }
    uint16_t create_file_no_follow(const char* path) override {
        return target_.create_file_no_follow(path);
    }
    uint16_t open_file(const char* path, uint8_t mode) override {
        return target_.open_file(path, mode);
    }
    uint16_t close_file(uint16_t handle) override { return target_.close_file(handle); }
    uint16_t read_file(uint16_t handle, void* buffer, uint16_t count) override {
        return target_.read_file(handle, buffer, count);
    }
    uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count) override {
        return target_.write_file(handle, buffer, count);
    }
    uint32_t seek_file(uint16_t handle, int32_t offset, uint8_t method) override {
        return target_.seek_file(handle, offset, method);
    }
    DosStatus device_info(uint16_t handle, uint16_t* info) override {
        return target_.device_info(handle, info);
    }
    DosStatus delete_file(const char* path) override { return target_.delete_file(path); }
    DosStatus rename_file(const char* old_path, const char* new_path) override {
        return target_.rename_file(old_path, new_path);
    }
    bool exists(const char* path) override { return target_.exists(path); }
    DosStatus commit_file(uint16_t handle) override { return target_.commit_file(handle); }
    bool same_file(const char* path, const char* other_path) override {
        return target_.same_file(path, other_path);
    }
    uint16_t open_replacement(const char* path) override { return target_.open_replacement(path); }
    ReplaceResult finish_replacement(uint16_t handle, bool keep) override {
        return target_.finish_replacement(handle, keep);
    }
    bool find_first(const char* pattern, uint8_t attributes, DosFindResult* out,
                    uint32_t* search_id) override {
        return target_.find_first(pattern, attributes, out, search_id);
    }
    bool find_next(uint32_t search_id, DosFindResult* out) override {
        return target_.find_next(search_id, out);
    }
    void find_close(uint32_t search_id) override { target_.find_close(search_id); }
    int current_drive() override { return target_.current_drive(); }
    void set_current_drive(int drive) override { target_.set_current_drive(drive); }
    bool current_directory(int drive, std::string* out) override {
        return target_.current_directory(drive, out);
    }
    DosStatus change_directory(const char* path) override { return target_.change_directory(path); }
    std::string current_place() override { return target_.current_place(); }
    bool return_to_place(const std::string& place) override {
        return target_.return_to_place(place);
    }
    void disk_reset() override { target_.disk_reset(); }
    DriveDescription describe_drive(int drive) override { return target_.describe_drive(drive); }
    std::string host_name(const char* path) override { return target_.host_name(path); }
    std::string host_folder(int drive) override { return target_.host_folder(drive); }
    CriticalErrorHandler set_critical_error_handler(CriticalErrorHandler handler) override {
        return target_.set_critical_error_handler(handler);
    }
    std::unique_ptr<FileReader> open_reader(const char* path) override {
        return target_.open_reader(path);
    }
    std::string failure_reason() override { return target_.failure_reason(); }
    void forget_failure() override { target_.forget_failure(); }
    bool enter_folder_of(const std::string& host_path, std::string* listed_name) override {
        return target_.enter_folder_of(host_path, listed_name);
    }

  private:
    DosFiles& target_;
};

// ---------------------------------------------------------------- keyboard and screen

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // INT 16h function 1: is a key waiting. The host's terminal is asked at most every 2 ms
    // (platform/key_poll_gate.h): a key typed is seen that much later at the most.
    virtual bool key_waiting() = 0;
    // INT 16h function 0 as the programs read it: one byte; 0 announces an extended key whose
    // scan code is the next byte.
    virtual uint8_t read_key_byte() = 0;
};

// Presents the active text page (in the emulated memory) to the user.
class Display {
  public:
    virtual ~Display() = default;
    // Pushes changed cells and the cursor to the terminal.
    virtual void present() = 0;
    // True while the full-screen presentation is active (stdout then goes to the text page).
    virtual bool active() = 0;
    // Starts the full-screen presentation (first call) or resumes it after suspend().
    virtual void start() = 0;
    // Gives the terminal back to the host (for the DOS shell and at exit).
    virtual void suspend() = 0;
    // True when the program has a terminal to show its full screen on and read keys from
    // (standard input and output are both one). Asked before start(); writes nothing.
    virtual bool terminal_attached() { return true; }
};

// ---------------------------------------------------------------- printer, sound, system

// Why a printer port stopped taking bytes for good, or how its last job ended badly.
constexpr uint8_t PRINTER_FAULT_NONE = 0;
constexpr uint8_t PRINTER_FAULT_OPEN = 1;            // the destination could not be opened
constexpr uint8_t PRINTER_FAULT_NO_READER = 2;       // a FIFO that nobody reads (any more)
constexpr uint8_t PRINTER_FAULT_COMMAND_ENDED = 3;   // the print command ended before the job
constexpr uint8_t PRINTER_FAULT_WRITE = 4;           // the destination refused a write
constexpr uint8_t PRINTER_FAULT_FULL = 5;            // no room: a full disk or a size limit
constexpr uint8_t PRINTER_FAULT_COMMAND_FAILED = 6;  // the job went out; the command failed

struct PrinterFault {
    uint8_t kind = PRINTER_FAULT_NONE;
    std::string destination;  // the port's path or "|command", as set
    std::string reason;       // the host's words for the error, or ""
    int exit_status = -1;     // the print command's exit status; -1 when unknown
    int signal = 0;           // the signal that ended the print command; 0 for none
    bool cut_back = false;    // a file was cut back to its length at the job's start
};

constexpr uint8_t PRINTER_NOT_BUSY = 0x80;
constexpr uint8_t PRINTER_IO_ERROR = 0x08;

// The parallel ports. Called from the main thread only.
class Printer {
  public:
    virtual ~Printer() = default;
    // INT 17h function 2: status byte; bit 7 set = not busy, bit 3 set = the port failed
    // (fault() says why): it will take no more bytes of this job.
    virtual uint8_t status(uint16_t port) = 0;
    // INT 17h function 0: sends one byte, returns the status.
    virtual uint8_t put(uint16_t port, uint8_t byte) = 0;
    // Sends bytes from the start of `bytes` for as long as the port takes them without a wait,
    // exactly as put() would one by one while status() reports it not busy; returns how many
    // went (0 when the port is busy or failing now).
    virtual uint32_t put_block(uint16_t port, const uint8_t* bytes, uint32_t count) {
        uint32_t sent = 0;
        while (sent < count &&
               (status(port) & (PRINTER_NOT_BUSY | PRINTER_IO_ERROR)) == PRINTER_NOT_BUSY) {
            put(port, bytes[sent++]);
        }
        return sent;
    }
    // Ends the current job on every port: buffered bytes go out, the destination is closed.
    // The next byte starts a new job, whatever happened to this one.
    virtual void end_job() = 0;
    // Hands the bytes held back for the port to its destination, as far as it takes them
    // now; the status is not busy once nothing is held back.
    virtual uint8_t flush(uint16_t port) { return status(port); }
    // Drops the bytes held back for the port: the job was given up.
    virtual void discard(uint16_t /*port*/) {}
    // While the port fails: why. After end_job, until the next job starts: what went wrong
    // with the job that ended, if anything (a print command that reported failure).
    virtual PrinterFault fault(uint16_t /*port*/) { return PrinterFault{}; }
    // From the next job on, the port prints to `target` instead: a file or device path,
    // "|command", or "-" for the host's standard output. False for a port that does not exist.
    virtual bool set_destination(uint16_t /*port*/, const std::string& /*target*/) { return false; }
    // The port's destination as the user named it: the path or "|command" as set, "standard
    // output", or the file of a port left unset ("LPT1.PRN").
    virtual std::string destination_name(uint16_t port) { return "LPT" + std::to_string(port + 1); }
};

// The sheets the printer holds.
constexpr uint16_t PAPER_LETTER = 0;
constexpr uint16_t PAPER_A4 = 1;

// The host's paper setting. Called from the main thread when a print run starts.
class Paper {
  public:
    virtual ~Paper() = default;
    // PAPER_LETTER or PAPER_A4.
    virtual uint16_t paper_size() = 0;
};

class System {
  public:
    virtual ~System() = default;
    // Environment variable; false when unset. Any thread may call it (nothing sets the
    // environment while the program runs).
    virtual bool get_env(const char* name, std::string* value) = 0;
    // Bytes of host memory a decoder may still take for itself (the host's available memory),
    // 0 when the host cannot tell. Any thread may call it.
    virtual uint64_t available_memory() { return 0; }
    // Bytes of memory the machine has (its physical memory), 0 when the host cannot tell.
    virtual uint64_t physical_memory() { return 0; }
    // Bytes of memory this process holds now (resident), 0 when the host cannot tell.
    virtual uint64_t resident_memory() { return 0; }
    // From now on, a large block of host memory that the program frees goes back to the host
    // at once, whichever thread freed it, instead of staying with its thread for that thread's
    // next allocation (and what the threads keep now goes back too): the process then holds
    // what its threads hold, not the most each ever held. Costs the mapping of fresh pages for
    // every large block. Any thread may call it.
    virtual void hand_back_freed_memory() {}
    // The processors the program may run on (online and allowed to it), at least 1. Any
    // thread may call it.
    virtual uint32_t processor_count() { return 1; }
    // Runs a program (no arguments) with the terminal handed over, and waits for it.
    // Returns false when it cannot be started, with the host's words for why in
    // *failure_reason ("No such file or directory").
    virtual bool run_program(const char* path, std::string* failure_reason) = 0;
    // PC speaker: a tone of the frequency until nosound; pauses really pause.
    virtual void sound(uint16_t hertz) = 0;
    virtual void nosound() = 0;
    virtual void delay_ms(uint32_t ms) = 0;
    // Writes bytes to the host's standard output (used while no full screen is active).
    virtual void write_stdout(const char* bytes, size_t count) = 0;
    // Writes bytes to the host's standard error (usage errors and what stops the program
    // before its screen is up).
    virtual void write_stderr(const char* bytes, size_t count) = 0;
    // Installs the keyboard-break handler: called for Ctrl-C; returns true to resume.
    virtual void set_break_handler(std::function<bool()> handler) = 0;
    // For a program at work without its screen: from this call on a keyboard break (Ctrl-C)
    // asks the program to stop as a stop signal does (status 130) instead of calling the
    // break handler.
    virtual void catch_break_as_stop() {}
    // True when the host's standard output is a terminal.
    virtual bool standard_output_is_terminal() { return false; }
    // One line of progress at the foot of a terminal that is the host's standard error: each
    // call replaces the line shown (cut to the terminal's width), "" takes it away, and
    // write_stderr takes it away before its bytes. Nothing when standard error is no terminal.
    virtual void show_progress_line(const std::string& /*text*/) {}
    // From this call on, SIGTERM, SIGHUP and SIGQUIT ask the program to stop instead of ending
    // it at once (until then they end it after the terminal has been restored and the
    // temporary files removed).
    virtual void catch_stop_signals() {}
    // A request to stop the work and leave the program without questions: a caught stop
    // signal, or Esc or Ctrl-C on a terminal too small to show the screen. While one is
    // pending the keyboard reports Esc to every poll and every read, so that the work ends at
    // its next poll as Esc would end it, and pauses end early.
    virtual bool stop_requested() { return false; }
    // The status to end the program with after a stop: 128 + the signal number, or 0 when
    // the user quit.
    virtual int stop_exit_status() { return 0; }
    // Ends the process.
    [[noreturn]] virtual void exit_program(int status) = 0;
    // The host's number of this process (0 when it has none), which tells apart the
    // temporary files of programs that run at the same time. Main thread.
    virtual uint32_t process_id() { return 0; }
    // The installer's personal copy of a program the user may not change (host paths): the
    // folders of `to` are made when missing, the file at `from` is copied there with its mode
    // unless a file is there already (which is kept), and a symbolic link `link_name` beside
    // it that names it is made when missing. False, with the host's reason, when that fails.
    virtual bool make_program_copy(const std::string& /*from*/, const std::string& /*to*/,
                                   const std::string& /*link_name*/, std::string* reason) {
        *reason = "not possible here";
        return false;
    }
};

// ---------------------------------------------------------------- the platform object

class BiosVideo;
class EmsManager;
class XmsDriver;

struct Platform {
    DosFiles* files = nullptr;
    Keyboard* keyboard = nullptr;
    Display* display = nullptr;
    Printer* printer = nullptr;
    Paper* paper = nullptr;  // none: Letter
    System* system = nullptr;
    BiosVideo* video = nullptr;
    EmsManager* ems = nullptr;
    XmsDriver* xms = nullptr;
};

// The installed platform. The programs' main() installs the host platform; tests install
// the test platform.
Platform& platform();
void set_platform(const Platform& p);

// The installed platform's paper; Letter when the platform has no paper service.
uint16_t paper_size();

}  // namespace pxr
