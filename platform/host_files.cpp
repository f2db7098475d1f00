/*
 * Carries out DOS file, folder and drive calls on the host file system. A DOS path goes through
 * locate, which picks the drive and walks the folder components with enter; existing_host_path or
 * target_host_path then turns the last component into a host name with the help of names_. Opened
 * files are kept in handles_ under DOS handle numbers, and the read, write, seek and close calls
 * find them there by handle_of. The current drive and each drive's current folder, held as host
 * names below the drive's root, decide what later relative paths mean. Failures reach the caller
 * as DOS codes or zero results, while note_failure keeps the readable reason in failure_.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/ems.h"
#include "platform/host_emergency.h"
#include "platform/host_files_impl.h"
#include "platform/host_paths.h"

namespace pxr {

namespace {

constexpr uint16_t FIRST_HANDLE = 5;  // 0 to 4 are the standard DOS handles
constexpr const char* NOT_A_FILE_NAME = "not a valid file name";
constexpr const char* NAME_TAKEN = "a file of that name exists";
constexpr const char* NOT_THE_LISTED_FILE = "no longer the file listed";
constexpr const char* NAME_OF_GONE_FILE = "the name stood for a file that has gone";
constexpr uint16_t EMS_DEVICE_INFO = 0xC080;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// Leading and doubled separators leave no empty parts, but the last component is pushed even when
// empty, so the result has at least one entry and locate may call back() on it. "\A\\B" gives
// {"A", "B"}, "A\" gives {"A", ""} and "" gives {""}.
std::vector<std::string> split_components(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (is_separator(c)) {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    parts.push_back(part);  // the last component, possibly empty
    return parts;
}

// Host errors without a case of their own, such as EEXIST, EISDIR or EINTR, become access denied.
// Callers that need another code note the failure and return their own, as enter does.
uint16_t dos_error_of(int error) {
    switch (error) {
        case ENOENT:
            return DOS_ERR_FILE_NOT_FOUND;
        case ENOTDIR:
            return DOS_ERR_PATH_NOT_FOUND;
        case EXDEV:
            return DOS_ERR_NOT_SAME_DEVICE;
        default:
            return DOS_ERR_ACCESS_DENIED;
    }
}

DosStatus failed(uint16_t error) {
    return DosStatus{false, error};
}

// Opens a host file without ever blocking on a FIFO or device, and keeps it only when it is a
// regular file.
int open_regular(const std::string& host_path, int flags, mode_t mode = 0) {
    int fd = open(host_path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself. The info struct starts zeroed, so a
        // failed fstat ends as EACCES, not as EISDIR.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    // Only the open had to be non-blocking; the flag is taken off again so that later reads and
    // writes work on an ordinary descriptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// O_TRUNC empties a file that is already there, as a DOS create does. open_private adds O_EXCL, so
// its first attempt fails on an existing file before anything is cut.
constexpr int CREATE_FLAGS = O_RDWR | O_CREAT | O_TRUNC;
constexpr mode_t PRIVATE_MODE = 0600;

// A temporary file private to the user: created with mode 0600, a symbolic link under the
// name never followed; a regular file left under the name (by an earlier run) is reused only
// when it can be made private, that is when it is the user's own.
int open_private(const std::string& host_path) {
    int fd = open_regular(host_path, CREATE_FLAGS | O_EXCL | O_NOFOLLOW, PRIVATE_MODE);
    if (fd >= 0 || errno != EEXIST) {
        return fd;
    }
    // Opened without O_TRUNC, because the file may turn out to be another's: the content stays
    // until ftruncate, the last test of the condition below. A link count other than 1 is refused,
    // since emptying the file would also empty it under its other name.
    fd = open_regular(host_path, O_RDWR | O_NOFOLLOW);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || info.st_uid != geteuid() || info.st_nlink != 1 ||
                    fchmod(fd, PRIVATE_MODE) != 0 || ftruncate(fd, 0) != 0)) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// A temporary copy is gone on a crash or a stop signal too: it is remembered for the clean-up
// as it is made, with this thread's signals held back in between, so that one sent at that
// moment cannot leave the file behind: it is handled here once the file is remembered, or by
// another thread, whose clean-up waits for the file.
int create_temporary(const std::string& host_path) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    int fd = -1;
    if (begin_temporary_file()) {
        fd = open_private(host_path);
        if (fd >= 0) {
            remember_temporary_file(host_path.c_str());
        }
        end_temporary_file();
    } else {
        // When begin_temporary_file refuses, no file is made and end_temporary_file is not called;
        // EINTR gives create_common an error to note.
        errno = EINTR;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return fd;
}

// Renames without replacing an existing target.
int rename_no_replace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE makes the kernel test the target and rename in one step.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL means that the file system does not know the flag, ENOSYS that the kernel lacks the
    // call; only these two go on to the separate test and rename. Other errors are final.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    struct stat info {};
    // lstat rather than stat, so that a symbolic link pointing nowhere still counts as a taken
    // name.
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

}  // namespace

// A new name whose extension is the DOS form of the host file's own ("PHONE2.WEB" for
// "phone.webp") takes the host file's extension as it is written ("PHONE2.webp").
static std::string with_host_extension(const std::string& new_name, const std::string& host_name) {
    size_t dot = new_name.find('.');
    std::string extension = dot == std::string::npos ? std::string() : new_name.substr(dot + 1);
    size_t host_dot = host_name.rfind('.');
    // A host name without a dot, or with only a leading one (".profile"), has no extension to
    // lend, and a new name without an extension asks for none. In "PHONE2.WEB" the dot is at 6 and
    // in "phone.webp" at 5, so "PHONE2" is joined to ".webp".
    if (host_dot == std::string::npos || host_dot == 0 || extension.empty() ||
        upper_ascii(extension) != alias_extension(host_name)) {
        return new_name;
    }
    return new_name.substr(0, dot) + host_name.substr(host_dot);
}

// Both "c:" and "C:\X" give drive 2. Without a prefix *drive is left alone, which locate relies
// on: it stores the current drive there beforehand. The letter need not belong to a drive that
// exists.
bool drive_prefix(const std::string& path, int* drive) {
    if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) {
        return false;
    }
    *drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder and can be entered.
bool is_directory(const std::string& host_path) {
    struct stat info {};
    return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Everything from the first dot on is dropped before the comparison, so "EMMXXXX0.TXT" names the
// device as well.
bool is_ems_device_name(const std::string& component) {
    return upper_ascii(component.substr(0, component.find('.'))) == "EMMXXXX0";
}

// ---------------------------------------------------------------- construction

// Repeats a read or write until `count` bytes moved, the end of the file or an error; an
// interrupted call is repeated. Returns the bytes moved.
template <typename Step>
static uint16_t transfer_all(uint16_t count, Step step) {
    // The step is given the bytes already moved as its offset into the buffer. With a count of
    // 1000 and a first read of 600, the second call asks for 400 at offset 600; if that one fails,
    // 600 is returned. The total cannot pass count, so it fits 16 bits.
    size_t done = 0;
    while (done < count) {
        ssize_t n = step(done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<uint16_t>(done);
}

// The host names of `directory` below `root` ("/home/me" below "/" is {"home", "me"}); empty
// when it does not lie below the root.
static std::vector<std::string> host_parts_below(const std::string& root,
                                                 const std::string& directory) {
    // Trailing slashes go so that the boundary test below looks at the right character; the root
    // "/" keeps its one.
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    // A shared beginning is not enough: "/home/me" starts with "/home/m", but the next character
    // is "e" and not a slash, so it is not below it. The root "/" is exempt because its own slash
    // is the boundary.
    if (directory.compare(0, base.size(), base) != 0 ||
        (base != "/" && directory.size() > base.size() && directory[base.size()] != '/')) {
        return {};
    }
    std::vector<std::string> parts;
    size_t at = base.size();
    while (at < directory.size()) {
        size_t next = directory.find('/', at);
        if (next == std::string::npos) {
            next = directory.size();
        }
        std::string part = directory.substr(at, next - at);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = next + 1;
    }
    return parts;
}

HostFiles::HostFiles(const DriveMap& map) : current_drive_(map.current_drive) {
    for (const auto& [drive, root] : map.roots) {
        drives_[drive].root = root;
    }
    attach_media(map);
    // A current drive without a root stays selected, and drive_online then answers false for it.
    // An initial folder outside the root gives no parts, so the drive starts at its root.
    auto current = drives_.find(map.current_drive);
    if (current == drives_.end()) {
        return;
    }
    if (!map.initial_host_directory.empty()) {
        current->second.current =
            host_parts_below(current->second.root, map.initial_host_directory);
    }
}

// Updates never finished are thrown away before the descriptors are closed. Device handles hold -1
// and have nothing to close.
HostFiles::~HostFiles() {
    for (const auto& [handle, pending] : replacements_) {
        discard(pending);
    }
    for (auto& [number, open] : handles_) {
        if (open.fd >= 0) {
            close(open.fd);
        }
    }
}

// Takes an errno value, so it has to be called before another library call can change errno. It is
// const although it writes failure_, because const lookups report failures too.
uint16_t HostFiles::note_failure(int host_error) const {
    failure_ = std::strerror(host_error);
    return dos_error_of(host_error);
}

uint16_t HostFiles::note_failure(uint16_t dos_error, const char* reason) const {
    failure_ = reason;
    return dos_error;
}

// The previous handler is handed back so that the caller can restore it later. An empty handler
// makes drive_failure report the error without calling anyone.
CriticalErrorHandler HostFiles::set_critical_error_handler(CriticalErrorHandler handler) {
    CriticalErrorHandler previous = std::move(critical_handler_);
    critical_handler_ = std::move(handler);
    return previous;
}

// ---------------------------------------------------------------- drives and paths

bool HostFiles::drive_online(int drive) const {
    auto it = drives_.find(drive);
    // Tested on the disk at each call and not remembered, since a medium or mount can go away
    // between two calls. The root must be both listable and searchable.
    return it != drives_.end() && is_directory(it->second.root) &&
           access(it->second.root.c_str(), R_OK | X_OK) == 0 && medium_in_place(it->second);
}

uint16_t HostFiles::drive_failure(int drive) {
    if (critical_handler_) {
        // The handler runs from a copy, so that it may install another handler while it runs
        // without destroying itself. It has no say in the outcome: the call fails afterwards in
        // either case.
        CriticalErrorHandler handler = critical_handler_;
        handler(drive, true);
    }
    return note_failure(DOS_ERR_FILE_NOT_FOUND, "the drive is off line");
}

std::string HostFiles::current_host_directory() const {
    auto drive = drives_.find(current_drive_);
    return drive == drives_.end() ? std::string()
                                  : host_directory(current_drive_, drive->second.current);
}

// drives_.at throws for an unknown drive, so callers must first have found the drive in drives_ or
// had it accepted by locate.
std::string HostFiles::host_directory(int drive, const std::vector<std::string>& parts) const {
    return join_host_path(drives_.at(drive).root, parts);
}

// Moves one component down or up from parts, and leaves parts unchanged on an error.
uint16_t HostFiles::enter(int drive, std::vector<std::string>* parts,
                          const std::string& component) const {
    if (component == ".") {
        return 0;
    }
    if (component == "..") {
        // No path climbs above the drive's root: from {"home"} one ".." gives the root, and a
        // second one fails. Going up drops the last name instead of asking the host, so a folder
        // entered through a link is left to where the link stands.
        if (parts->empty()) {
            note_failure(ENOENT);
            return DOS_ERR_PATH_NOT_FOUND;
        }
        parts->pop_back();
        return 0;
    }
    std::string here = host_directory(drive, *parts);
    NoMatch why = NoMatch::missing;
    std::string name = names_.match_component(here, component, &why);
    if (name.empty()) {
        // The component stands for a folder, so a plain miss becomes path not found; a replaced
        // entry keeps its own code so that the caller can tell the two apart.
        return note_missing(here, why) == DOS_ERR_FILE_REPLACED ? DOS_ERR_FILE_REPLACED
                                                                : DOS_ERR_PATH_NOT_FOUND;
    }
    if (!is_directory(here + "/" + name)) {
        note_failure(ENOTDIR);
        return DOS_ERR_PATH_NOT_FOUND;
    }
    parts->push_back(name);
    return 0;
}

uint16_t HostFiles::note_missing(const std::string& host_directory, NoMatch why) const {
    if (why == NoMatch::replaced) {
        return note_failure(DOS_ERR_FILE_REPLACED, NOT_THE_LISTED_FILE);
    }
    // The DOS code is the same in both cases, but the reason kept differs: a folder that may not
    // be searched gives its own error instead of a missing file.
    note_failure(access(host_directory.c_str(), X_OK) != 0 ? errno : ENOENT);
    return DOS_ERR_FILE_NOT_FOUND;
}

// The last component is handed back without looking it up, so the same walk serves files still to
// be created. For "D:PICS\A.GIF" the drive becomes 3, the walk starts in the current folder of D:,
// enters PICS and leaves "A.GIF" in last. A null path counts as empty and means the current
// folder.
uint16_t HostFiles::locate(const char* path, LocatedPath* out) {
    std::string text = path != nullptr ? path : "";
    out->drive = current_drive_;
    if (drive_prefix(text, &out->drive)) {
        text.erase(0, 2);
    }
    // Must come before drives_.at below, which throws for a drive that does not exist;
    // drive_online is false for such a drive.
    if (!drive_online(out->drive)) {
        return drive_failure(out->drive);
    }
    out->parts.clear();
    if (text.empty() || !is_separator(text[0])) {
        out->parts = drives_.at(out->drive).current;
    }
    std::vector<std::string> components = split_components(text);
    out->last = components.back();
    components.pop_back();
    for (const std::string& component : components) {
        uint16_t error = enter(out->drive, &out->parts, component);
        if (error != 0) {
            return error;
        }
    }
    return 0;
}

// An empty last component, as in "C:\" or "PICS\", means that the walk has already arrived. The
// outputs are written only on success.
uint16_t HostFiles::locate_directory(const char* path, int* drive,
                                     std::vector<std::string>* parts) {
    LocatedPath at;
    uint16_t error = locate(path, &at);
    if (error != 0) {
        return error;
    }
    error = at.last.empty() ? 0 : enter(at.drive, &at.parts, at.last);
    if (error != 0) {
        return error;
    }
    *drive = at.drive;
    *parts = at.parts;
    return 0;
}

std::string HostFiles::existing_host_path(const LocatedPath& at, uint16_t* error) const {
    std::string here = host_directory(at.drive, at.parts);
    NoMatch why = NoMatch::missing;
    std::string name = names_.match_component(here, at.last, &why);
    // The truncated form is tried only after a plain miss. If the name's file was replaced, that
    // finding goes to the caller instead of some other match.
    if (name.empty() && why == NoMatch::missing) {
        // A name longer than 8.3 stands for its truncated form, as when it was created.
        std::string truncated = short_name_for_new_file(at.last);
        if (!truncated.empty() && truncated != at.last) {
            name = names_.match_component(here, truncated, &why);
        }
    }
    if (name.empty()) {
        uint16_t missing = note_missing(here, why);
        if (error != nullptr) {
            *error = missing;
        }
        return std::string();
    }
    return here + "/" + name;
}

// A miss is an ordinary answer here, not a failure, so the reason that existing_host_path notes is
// put back to what it was.
bool HostFiles::present(const LocatedPath& at) const {
    std::string kept = failure_;
    bool found = !existing_host_path(at).empty();
    failure_ = kept;
    return found;
}

// An existing file that the DOS name matches wins over a new name, so creating it again reuses
// that host file instead of adding a second one beside it.
std::string HostFiles::target_host_path(const LocatedPath& at) const {
    std::string existing = existing_host_path(at);
    if (!existing.empty()) {
        return existing;
    }
    std::string name = short_name_for_new_file(at.last);
    if (name.empty()) {
        note_failure(DOS_ERR_ACCESS_DENIED, NOT_A_FILE_NAME);
        return std::string();
    }
    return host_directory(at.drive, at.parts) + "/" + name;
}

// An unknown drive is ignored without a report, while a known one is accepted even when off line;
// the failure then comes with the first path used on it.
void HostFiles::set_current_drive(int drive) {
    if (drives_.count(drive) != 0) {
        current_drive_ = drive;
    }
}

bool HostFiles::current_directory(int drive, std::string* out) {
    if (!drive_online(drive)) {
        drive_failure(drive);
        return false;
    }
    const HostDrive& d = drives_.at(drive);
    std::string text;
    std::vector<std::string> parent;
    for (const std::string& part : d.current) {
        // A short name belongs to the listing of its parent folder, so parent grows in step with
        // the loop. The text has no drive letter and no leading backslash, and is empty at the
        // root.
        std::string shown = names_.short_name_of(join_host_path(d.root, parent), part);
        if (!text.empty()) {
            text.push_back('\\');
        }
        // With no short name to show, the host name in capitals stands in, so that the path keeps
        // all its levels.
        text.append(shown.empty() ? upper_ascii(part) : shown);
        parent.push_back(part);
    }
    *out = text;
    return true;
}

DosStatus HostFiles::change_directory(const char* path) {
    int drive = 0;
    std::vector<std::string> parts;
    uint16_t error = locate_directory(path, &drive, &parts);
    if (error != 0) {
        return failed(error);
    }
    // A folder that cannot be listed is not entered: the programs would find nothing there,
    // not even the way back.
    std::string host = host_directory(drive, parts);
    if (access(host.c_str(), R_OK | X_OK) != 0) {
        note_failure(errno);
        return failed(DOS_ERR_ACCESS_DENIED);
    }
    // Sets the folder of the drive named in the path only; "D:\PICS" leaves the current drive as
    // it is, as in DOS.
    drives_[drive].current = parts;
    return DosStatus{true, 0};
}

// The drive letter, a colon and the host folder: "C:/home/me/My Pictures".
std::string HostFiles::current_place() {
    std::string place(1, static_cast<char>('A' + current_drive_));
    place.push_back(':');
    place.append(current_host_directory());
    return place;
}

// Goes down as far as the folders still exist and returns true only when the whole way was found.
// With root "/" and "C:/home/me/pics" where pics has gone, it ends in /home/me and returns false.
// A malformed place or unknown drive changes nothing.
bool HostFiles::return_to_place(const std::string& place) {
    if (place.size() < 3 || place[1] != ':') {
        return false;
    }
    auto drive = drives_.find(place[0] - 'A');
    if (drive == drives_.end()) {
        return false;
    }
    current_drive_ = drive->first;
    std::vector<std::string> wanted = host_parts_below(drive->second.root, place.substr(2));
    std::vector<std::string> reached;
    for (const std::string& part : wanted) {
        std::string next = host_directory(drive->first, reached);
        next.push_back('/');
        next.append(part);
        if (!is_directory(next)) {
            break;
        }
        reached.push_back(part);
    }
    drive->second.current = reached;
    return reached.size() == wanted.size();
}

bool HostFiles::exists(const char* path) {
    LocatedPath at;
    if (locate(path, &at) != 0) {
        return false;
    }
    if (at.last.empty() || at.last == "." || at.last == "..") {
        // An empty or "." component is the folder the walk has reached, so it exists; ".." exists
        // only below the root.
        return at.last != ".." || !at.parts.empty();
    }
    return present(at);
}

// ---------------------------------------------------------------- handles

uint16_t HostFiles::add_handle(const OpenHandle& open) {
    // Hands out the lowest free number. The counter is 32 bits wide because a 16-bit one would
    // wrap after 0xFFFF and the loop would not end. The result 0 means failure, which is
    // unambiguous since numbering starts at 5.
    for (uint32_t number = FIRST_HANDLE; number <= 0xFFFF; ++number) {
        if (handles_.count(static_cast<uint16_t>(number)) == 0) {
            handles_[static_cast<uint16_t>(number)] = open;
            return static_cast<uint16_t>(number);
        }
    }
    // add_handle owns the descriptor from the call on, so it closes it when no number is free.
    if (open.fd >= 0) {
        close(open.fd);
    }
    return 0;
}

// The pointer leads into handles_ and must not be used once the handle is erased.
OpenHandle* HostFiles::handle_of(uint16_t handle) {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : &it->second;
}

uint16_t HostFiles::create_common(const char* path, bool no_follow) {
    LocatedPath at;
    if (locate(path, &at) != 0) {
        return 0;
    }
    std::string host_path = target_host_path(at);
    if (host_path.empty()) {
        return 0;
    }
    int fd = no_follow ? create_temporary(host_path) : open_regular(host_path, CREATE_FLAGS, 0666);
    if (fd < 0) {
        note_failure(errno);
        return 0;
    }
    FileIdentity created;
    // The identity is read from the descriptor, so it is that of the file opened, whatever happens
    // to the name meanwhile. If it cannot be read, the file still opens and only the note is left
    // out. The rfind below finds a slash because target_host_path puts one before the name.
    if (identity_of(fd, "", AT_EMPTY_PATH, &created)) {
        size_t slash = host_path.rfind('/');
        names_.note_created(host_path.substr(0, slash), host_path.substr(slash + 1), created);
    }
    return add_handle(OpenHandle{fd, false, at.drive});
}

uint16_t HostFiles::create_file(const char* path) {
    return create_common(path, false);
}

uint16_t HostFiles::create_file_no_follow(const char* path) {
    return create_common(path, true);
}

uint16_t HostFiles::open_file(const char* path, uint8_t mode) {
    LocatedPath at;
    if (locate(path, &at) != 0 || mode > OPEN_READ_WRITE) {
        return 0;
    }
    // Comes before the disk lookup, so with EMS installed a file of that name is not reached;
    // without it the name is an ordinary file name. The device handle has no descriptor, hence the
    // -1.
    if (is_ems_device_name(at.last) && platform().ems != nullptr && platform().ems->installed()) {
        return add_handle(OpenHandle{-1, true, at.drive});
    }
    std::string host_path = existing_host_path(at);
    if (host_path.empty()) {
        return 0;
    }
    int flags = mode == OPEN_READ ? O_RDONLY : mode == OPEN_WRITE ? O_WRONLY : O_RDWR;
    int fd = open_regular(host_path, flags);
    if (fd < 0) {
        note_failure(errno);
        return 0;
    }
    return add_handle(OpenHandle{fd, false, at.drive});
}

uint16_t HostFiles::close_file(uint16_t handle) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr) {
        return DOS_ERR_INVALID_HANDLE;
    }
    if (replacements_.count(handle) != 0) {
        finish_replacement(handle, false);  // an update closed unfinished is thrown away
        return 0;
    }
    int result = open->fd >= 0 ? close(open->fd) : 0;
    // The handle goes even when close reports an error, since the descriptor is not to be used
    // again; the error still reaches the caller.
    handles_.erase(handle);
    return result == 0 ? 0 : DOS_ERR_ACCESS_DENIED;
}

uint16_t HostFiles::read_file(uint16_t handle, void* buffer, uint16_t count) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr || open->device) {
        return 0;
    }
    return transfer_all(count, [&](size_t done) {
        ssize_t n = read(open->fd, static_cast<char*>(buffer) + done, count - done);
        // An interrupted read is repeated by transfer_all, so noting it would leave a failure
        // reason behind a read that succeeds. The write below follows the same rule.
        if (n < 0 && errno != EINTR) {
            note_failure(errno);
        }
        return n;
    });
}

// A count of 0 writes nothing (the file is not cut at the position).
uint16_t HostFiles::write_file(uint16_t handle, const void* buffer, uint16_t count) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr) {
        return 0;
    }
    // The device takes any write and reports it complete, though nothing is stored.
    if (open->device) {
        return count;
    }
    return transfer_all(count, [&](size_t done) {
        ssize_t n = write(open->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno != EINTR) {
            note_failure(errno);
        }
        return n;
    });
}

uint32_t HostFiles::seek_file(uint16_t handle, int32_t offset, uint8_t method) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr || method > 2) {
        return 0xFFFFFFFFu;
    }
    if (open->device) {
        return 0;
    }
    // From the start of the file the offset is unsigned, so the bit pattern 0x80000000 means
    // 2147483648 and not a negative number. From the current position or the end it stays signed:
    // -10 with method 2 is ten bytes before the end.
    off_t distance = method == 0 ? static_cast<off_t>(static_cast<uint32_t>(offset)) : offset;
    int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
    off_t position = lseek(open->fd, distance, whence);
    // 0xFFFFFFFF is the failure result, so a position must lie below it to be told apart.
    if (position < 0 || position >= static_cast<off_t>(0xFFFFFFFFu)) {
        note_failure(position < 0 ? errno : EFBIG);
        return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(position);
}

// A disk file answers with its drive number in the low six bits, 2 for C:, and the device with its
// fixed word.
DosStatus HostFiles::device_info(uint16_t handle, uint16_t* info) {
    OpenHandle* open = handle_of(handle);
    if (open == nullptr) {
        return failed(DOS_ERR_INVALID_HANDLE);
    }
    *info = open->device ? EMS_DEVICE_INFO : static_cast<uint16_t>(open->drive & 0x3F);
    return DosStatus{true, 0};
}

// ---------------------------------------------------------------- names

DosStatus HostFiles::delete_file(const char* path) {
    LocatedPath at;
    uint16_t error = locate(path, &at);
    if (error != 0) {
        return failed(error);
    }
    std::string host_path = existing_host_path(at, &error);
    if (host_path.empty()) {
        return failed(error);
    }
    // A file the user may not write is read-only to DOS, and DOS deletes no read-only file.
    if (is_directory(host_path) || access(host_path.c_str(), W_OK) != 0) {
        note_failure(is_directory(host_path) ? EISDIR : errno);
        return failed(DOS_ERR_ACCESS_DENIED);
    }
    if (unlink(host_path.c_str()) != 0) {
        return failed(note_failure(errno));
    }
    // This method cannot tell whether the file was a temporary one, so it reports each deleted
    // path to the clean-up list.
    forget_temporary_file(host_path.c_str());
    return DosStatus{true, 0};
}

// Locates the two paths of a rename; 0, or the DOS error (both must be on one drive).
uint16_t HostFiles::locate_pair(const char* old_path, const char* new_path, LocatedPath* from,
                                LocatedPath* to) {
    uint16_t error = locate(old_path, from);
    // The second path is looked at only when the first was found, so the reason kept belongs to
    // the first failure.
    if (error == 0) {
        error = locate(new_path, to);
    }
    if (error == 0 && from->drive != to->drive) {
        error = note_failure(DOS_ERR_NOT_SAME_DEVICE, "the names are on two drives");
    }
    return error;
}

DosStatus HostFiles::rename_file(const char* old_path, const char* new_path) {
    LocatedPath from;
    LocatedPath to;
    uint16_t error = locate_pair(old_path, new_path, &from, &to);
    if (error != 0) {
        return failed(error);
    }
    std::string source = existing_host_path(from, &error);
    if (source.empty()) {
        return failed(error);
    }
    std::string name = short_name_for_new_file(to.last);
    if (name.empty()) {
        return failed(note_failure(DOS_ERR_ACCESS_DENIED, NOT_A_FILE_NAME));
    }
    // Looks the target up as a DOS name. rename_no_replace compares only the exact host name and
    // would not notice a file that is listed under this name but written differently on the host.
    if (present(to)) {
        return failed(note_failure(DOS_ERR_ACCESS_DENIED, NAME_TAKEN));
    }
    std::string from_directory = host_directory(from.drive, from.parts);
    std::string to_directory = host_directory(to.drive, to.parts);
    // Taken before the host extension is put back, so it stays the 8.3 name the program asked for:
    // "PHONE2.WEB" while the file becomes "PHONE2.webp".
    std::string dos_name = upper_ascii(name);
    if (names_.names_gone_entry(to_directory, dos_name)) {
        return failed(note_failure(DOS_ERR_ACCESS_DENIED, NAME_OF_GONE_FILE));
    }
    std::string source_name = source.substr(source.rfind('/') + 1);
    name = with_host_extension(name, source_name);
    if (rename_no_replace(source, to_directory + "/" + name) != 0) {
        // The name can still prove taken here, because the host extension may have changed it
        // since the test above or another process may have made the file.
        return failed(errno == EEXIST ? note_failure(DOS_ERR_ACCESS_DENIED, NAME_TAKEN)
                                      : note_failure(errno));
    }
    // Told only after the rename succeeded, so that the name table does not describe a move that
    // never happened.
    names_.note_renamed(from_directory, source_name, to_directory, name, dos_name);
    return DosStatus{true, 0};
}

std::unique_ptr<DosFiles> make_host_files(const DriveMap& map) {
    return std::make_unique<HostFiles>(map);
}

}  // namespace pxr
