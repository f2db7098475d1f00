#include "pxr/startup/print_files.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "pxr/print/print_job.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/config.h"
#include "pxr/services/screen_driver.h"
#include "pxr/services/status_row.h"
#include "pxr/startup/long_options.h"
#include "pxr/startup/print_report.h"
#include "pxr/startup/script_console.h"

namespace pxr {

namespace {

constexpr int NOT_ALL_PRINTED_STATUS = 1;
constexpr size_t MOST_FILES = 0xFFFF;  // the print job counts the files of a walk in 16 bits
constexpr uint8_t ANY_ENTRY = ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM;

// A file to print: its place on the command line, as the user named it, the mark of its DOS
// folder, its listing's record.
struct NamedFile {
    size_t index = 0;
    std::string path;
    std::string place;
    FileEntry entry = {};
};

// The file's folder and record, as a listing of its folder shows it; false with the reason.
bool find_named_file(const std::string& path, NamedFile* out, std::string* why) {
    DosFiles& files = *platform().files;
    files.forget_failure();
    std::string listed;
    DosFindResult match;
    uint32_t search = 0;
    if (!files.enter_folder_of(path, &listed) ||
        !files.find_first(listed.c_str(), ANY_ENTRY, &match, &search)) {
        *why = files.failure_reason();
        return false;
    }
    files.find_close(search);
    if ((match.attributes & ATTR_DIRECTORY) != 0) {
        *why = "a folder";
        return false;
    }
    out->path = path;
    out->place = files.current_place();
    fill_entry(out->entry, match);
    return true;
}

// The files that can be printed; the others are named on standard error and marked in
// *not_printed.
std::vector<NamedFile> find_named_files(const std::vector<std::string>& paths,
                                        std::vector<bool>* not_printed) {
    std::vector<NamedFile> found;
    for (size_t i = 0; i < paths.size(); ++i) {
        NamedFile file;
        std::string why;
        if (find_named_file(paths[i], &file, &why)) {
            file.index = i;
            found.push_back(file);
            continue;
        }
        complain("can't print " + paths[i] + (why.empty() ? "" : " (" + why + ")"));
        (*not_printed)[i] = true;
    }
    return found;
}

// The files from `first` on that share its folder.
std::vector<FileEntry> folder_walk(const std::vector<NamedFile>& files, size_t first) {
    std::vector<FileEntry> walk;
    for (size_t i = first; i < files.size() && files[i].place == files[first].place; ++i) {
        walk.push_back(files[i].entry);
    }
    return walk;
}

uint16_t pictures_printed() {
    const PrintRun* run = current_print_run();
    return run != nullptr ? run->page.images_printed : 0;
}

// One walk of F1 over the files, entering each folder and announcing its files (for the
// read-ahead) as the walk comes to them; the files that did not print are marked in
// *not_printed.
void walk_named_files(const std::vector<NamedFile>& files, PrintReport& report,
                      std::vector<bool>* not_printed) {
    auto total = static_cast<uint16_t>(files.size());
    forget_walk_failures();
    bool stopped = false;
    for (size_t i = 0; i < files.size(); ++i) {
        if (stopped) {
            (*not_printed)[files[i].index] = true;
            continue;
        }
        if (i == 0 || files[i].place != files[i - 1].place) {
            platform().files->return_to_place(files[i].place);
            std::vector<FileEntry> walk = folder_walk(files, i);
            announce_walk(walk.data(), static_cast<uint32_t>(walk.size()), KEY_F1);
        }
        report.begin_file(static_cast<uint32_t>(i + 1), total);
        uint16_t before = pictures_printed();
        FileEntry entry = files[i].entry;
        uint16_t result = file_action(entry, KEY_F1, total);
        report.write_pending();  // what the walk's end showed
        if (pictures_printed() == before) {
            (*not_printed)[files[i].index] = true;
        }
        stopped = (result & ACTION_STOP) != 0;
    }
}

// "PXR: 2 files were not printed:" and their names, in the command line's order; false when
// every file printed.
bool name_not_printed(const std::vector<std::string>& paths, const std::vector<bool>& not_printed) {
    std::string names;
    size_t count = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (not_printed[i]) {
            names += "\n  " + paths[i];
            ++count;
        }
    }
    if (count == 0) {
        return false;
    }
    complain(std::to_string(count) +
             (count == 1 ? " file was not printed:" : " files were not printed:") + names);
    return true;
}

// The text page is drawn as in the selector, shown nowhere.
void start_screen(ScriptConsole& console) {
    install_script_console(console);
    screen_address = find_text_screen();
    hide_cursor();
    clear_screen(screen_address, config().normal_colour);
}

}  // namespace

int print_named_files(const PrintRequest& request) {
    if (request.files.size() > MOST_FILES) {
        complain("--print takes at most 65535 files at once");
        return USAGE_ERROR_STATUS;
    }
    if (request.has_output && request.output == "-" &&
        platform().system->standard_output_is_terminal()) {
        complain("--output=- sends the pages to standard output, which is a terminal");
        return USAGE_ERROR_STATUS;
    }
    Platform before = platform();
    ScriptConsole console;
    start_screen(console);
    if (request.has_output) {
        platform().printer->set_destination(config().printer_port, request.output);
    }
    PrintReport report;
    set_status_observer(&report);
    std::vector<bool> not_printed(request.files.size(), false);
    std::vector<NamedFile> files = find_named_files(request.files, &not_printed);
    FileEntry empty = {};
    file_action(empty, 0, 0);  // the run begins
    if (!files.empty()) {
        walk_named_files(files, report, &not_printed);
    }
    set_status_observer(nullptr);
    set_platform(before);
    bool all_printed = !name_not_printed(request.files, not_printed);
    if (stop_requested()) {
        return platform().system->stop_exit_status();
    }
    return all_printed ? 0 : NOT_ALL_PRINTED_STATUS;
}

}  // namespace pxr
