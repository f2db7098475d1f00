#include "pxr/selector/floppy_mode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/selector/drive_probe.h"
#include "pxr/selector/file_list.h"
#include "pxr/selector/file_ops.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/resources.h"
#include "pxr/services/status_row.h"

namespace pxr {

namespace {

constexpr int BOX_COLUMN = 26;
constexpr int BOX_ROW = 10;
constexpr int SAVED_WIDTH = 30;
constexpr int SAVED_HEIGHT = 7;
const char* const CAMERA_FOLDER = "\\DCIM";
constexpr size_t STATUS_WIDTH = 78;  // a status text that stays on its row

// Shows a box over saved cells, waits for one key and puts the cells back.
uint16_t ask_in_box(int entry, char drive_letter) {
    uint8_t* saved = save_screen_rect(BOX_COLUMN, BOX_ROW, SAVED_WIDTH, SAVED_HEIGHT);
    draw_message_box(entry, drive_letter);
    if (entry == 50) {
        disk_change_beep();
    }
    // Keys typed ahead are dropped, so the answer was given after the box appeared.
    flush_keys();
    uint16_t key = read_key();
    // With no saved cells the question still works, but the box stays on the screen.
    if (saved != nullptr) {
        restore_screen_rect(BOX_COLUMN, BOX_ROW, saved);
        far_free(saved);
    }
    return key;
}

// One folder of a disk whose images are printed: its DOS path ("" for the current directory),
// its reading and the number of images in it.
struct DiskFolder {
    std::string path;
    DirectoryScan scan;
    uint32_t count = 0;
};

// What the disk loop knows of the disk being printed.
struct DiskRun {
    int drive = 0;
    uint16_t total = 0;   // images_so_far, the total of the status texts
    uint32_t left = 0;    // images of the disk not handed to print_file yet
    bool gone = false;    // the disk went away before its images were all printed
    bool camera = false;  // the disk is a camera's card
};

bool is_directory_entry(const DosFindResult& found) {
    return (found.attributes & ATTR_DIRECTORY) != 0 && std::strcmp(found.file_name, ".") != 0 &&
           std::strcmp(found.file_name, "..") != 0;
}

// A camera's card: at the root of the disk (the current directory) a DCIM folder holds the
// pictures in folders of its own (100CANON, 101CANON, ...). Those folders in name order, or
// none for any other disk.
std::vector<std::string> camera_folders() {
    DosFiles* files = platform().files;
    std::string current;
    DosFindResult found;
    uint32_t search = 0;
    if (!files->current_directory(files->current_drive(), &current) || !current.empty() ||
        !files->find_first(CAMERA_FOLDER, ATTR_DIRECTORY, &found, &search)) {
        return {};
    }
    files->find_close(search);
    std::vector<std::string> names;
    std::string pattern = std::string(CAMERA_FOLDER) + "\\*.*";
    bool more = (found.attributes & ATTR_DIRECTORY) != 0 &&
                files->find_first(pattern.c_str(), ATTR_DIRECTORY, &found, &search);
    for (; more; more = files->find_next(search, &found)) {
        if (is_directory_entry(found)) {
            names.push_back(std::string(CAMERA_FOLDER) + "\\" + found.file_name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the folders of the disk and counts their images: the camera folders of a camera's
// card, else the current directory alone.
std::vector<DiskFolder> read_disk(const std::vector<std::string>& items, DiskRun* run) {
    std::vector<std::string> paths = camera_folders();
    run->camera = !paths.empty();
    if (!run->camera) {
        paths.emplace_back();
    }
    std::vector<DiskFolder> folders(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        folders[i].path = paths[i];
        if (run->camera && !platform().files->change_directory(paths[i].c_str()).ok) {
            continue;
        }
        folders[i].scan.read();
        for (const std::string& item : items) {
            folders[i].count += folders[i].scan.count(item.c_str(), 0);
        }
        run->left += folders[i].count;
    }
    return folders;
}

// After each file: when the disk has gone (a card pulled), the rest of its files are not
// tried; the status area says so, with the host's words for why, in one row.
bool disk_gone(DiskRun* run) {
    // Not the drive probe, which would take a medium inserted meanwhile for this one.
    DriveDescription d = platform().files->describe_drive(run->drive);
    if (!d.known || d.ready) {
        return false;
    }
    std::string count;
    if (run->left != 0) {
        count = "; " + std::to_string(run->left) + (run->left == 1 ? " file" : " files") +
                " not printed";
    }
    std::string text =
        "Drive " + std::string(1, static_cast<char>('A' + run->drive)) + ": disk gone";
    if (!d.reason.empty()) {
        text += " (" + d.reason.substr(0, STATUS_WIDTH - text.size() - count.size() - 3) + ")";
    }
    text += count;
    scroll_status_area();
    show_status_text(text.c_str());
    run->gone = true;
    return true;
}

// The images of a folder of the disk, as many as fit from `first` to `limit`, in name order;
// returns how many were put there.
uint32_t collect_images(const DiskFolder& folder, const std::vector<std::string>& items,
                        FileEntry* first, FileEntry* limit) {
    FileEntry* end = first;
    for (const std::string& item : items) {
        end = folder.scan.collect(end, limit, item.c_str(), 0);
    }
    auto count = static_cast<uint32_t>(end - first);
    sort_entries(first, count);
    return count;
}

// The images of a folder of the disk, in name order, in host memory.
std::vector<FileEntry> folder_entries(const DiskFolder& folder,
                                      const std::vector<std::string>& items) {
    std::vector<FileEntry> entries(folder.count);
    entries.resize(collect_images(folder, items, entries.data(), entries.data() + entries.size()));
    return entries;
}

// The files of a disk that went away before their turn, for the box that ends the run.
void note_not_printed(const DiskFolder& folder, const FileEntry* entries, size_t count) {
    std::string where = folder.path.empty() ? std::string() : folder.path.substr(1) + "\\";
    for (size_t i = 0; i < count; ++i) {
        note_walk_failure(entries[i].file_name,
                          where + entries[i].file_name + " not printed: the disk was removed");
    }
}

// Prints the images of one folder of the disk, in name order; returns the last status.
uint16_t print_folder(DiskPrinting& printing, const DiskFolder& folder,
                      const std::vector<std::string>& items, DiskRun* run) {
    FileList list;
    if (!allocate_file_list(folder.count, &list)) {
        return ACTION_OK;
    }
    uint32_t found = collect_images(folder, items, list.records, list.records + list.capacity);
    if (list.capacity < folder.count) {
        show_partial_list_notice(list.capacity, folder.count);
    }
    uint16_t status = ACTION_OK;
    printing.begin_disk(list.records, found);
    for (uint32_t i = 0; i < found && status == ACTION_OK; ++i) {
        status = printing.print_file(list.records[i], run->total);
        --run->left;
        bool look = (status & ACTION_STOP) == 0 && (run->left != 0 || status != ACTION_OK);
        if (look && disk_gone(run)) {
            note_not_printed(folder, list.records + i + 1, found - i - 1);
            status = ACTION_OK;  // the next disk is asked for
            break;
        }
    }
    printing.end_disk();
    free_file_list(&list);
    return status;
}

// Prints every image of the disk; returns the last status. A disk without images is told
// with entry 51, whose key is kept in *key.
uint16_t print_disk(DiskPrinting& printing, const std::vector<std::string>& items, DiskRun* run,
                    uint16_t* key) {
    draw_message_box(38);
    std::vector<DiskFolder> folders = read_disk(items, run);
    if (run->left == 0) {
        *key = ask_in_box(51, static_cast<char>('A' + run->drive));
    }
    run->total = static_cast<uint16_t>(run->total + run->left);
    uint16_t status = ACTION_OK;
    for (const DiskFolder& folder : folders) {
        if (folder.count == 0 || status != ACTION_OK) {
            continue;
        }
        if (run->gone) {
            std::vector<FileEntry> entries = folder_entries(folder, items);
            note_not_printed(folder, entries.data(), entries.size());
            continue;
        }
        if (run->camera && !platform().files->change_directory(folder.path.c_str()).ok) {
            run->left -= folder.count;
            continue;
        }
        status = print_folder(printing, folder, items, run);
    }
    if (run->camera) {
        platform().files->change_directory("\\");
    }
    return status;
}

}  // namespace

void disk_change_beep() {
    if (config().floppy_beep != 1) {
        return;
    }
    System& system = *platform().system;
    system.sound(660);
    system.delay_ms(150);
    system.sound(524);
    system.delay_ms(75);
    system.nosound();
}

uint16_t floppy_mode(DiskPrinting& printing) {
    std::vector<std::string> items = split_patterns(pattern_list);
    DosFiles* files = platform().files;
    DiskRun run;
    bool cut_short = false;
    uint16_t status = ACTION_OK;
    uint16_t key = 0;
    do {
        unload_format_modules();
        run.drive = files->current_drive();
        key = ask_in_box(50, static_cast<char>('A' + run.drive));
        if (key == KEY_ESC) {
            break;
        }
        // The probe looks for the next medium, wherever the host mounted it.
        if (drive_is_offline(run.drive)) {
            show_offline_drive(run.drive);
            continue;
        }
        run.left = 0;
        run.gone = false;
        status = print_disk(printing, items, &run, &key);
        cut_short = cut_short || run.gone;
    } while (key != KEY_ESC && status == ACTION_OK);
    // A disk cut short ends the run with the "All done" box, so that its message is read.
    return cut_short ? static_cast<uint16_t>(status | ACTION_DONE) : status;
}

}  // namespace pxr
