// The drive probe: reads a drive once with our own critical-error handler installed, so that
// an empty or missing drive is reported instead of asking the user to abort, retry or fail.
#include "pxr/selector/drive_probe.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/selector/file_ops.h"
#include "pxr/selector/message_box.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"

namespace pxr {

namespace {

char probe_directory[81];
bool probe_error = false;

constexpr int DRIVE_C = 2;
constexpr size_t WRAP_WIDTH = 44;
constexpr size_t MOST_LINES = 8;
constexpr int OFFLINE_ENTRY = 2;

std::string drive_name(int drive) {
    return std::string(1, static_cast<char>('A' + drive)) + ":";
}

// "A: D:": the letters other than C: that stand for something on the host.
std::string mapped_letters(DosFiles* files) {
    std::string letters;
    for (int drive = 0; drive < 26; ++drive) {
        if (drive != DRIVE_C && files->describe_drive(drive).mapped) {
            letters += (letters.empty() ? "" : " ") + drive_name(drive);
        }
    }
    return letters;
}

// Why the drive cannot be read and what to do, in one paragraph.
std::string drive_problem(int drive, const DriveDescription& d) {
    std::string name = drive_name(drive);
    if (!d.mapped) {
        return name + " stands for no host folder.";
    }
    if (d.removable) {
        return name + " is the removable medium mounted most recently, and " +
               (d.reason.empty() ? std::string("it cannot be read") : d.reason) +
               ". Insert a card, stick or disc and try again once it is mounted (below " +
               d.media_roots + ").";
    }
    if (d.missing) {
        return name + " is the folder " + d.folder + ", which is missing.";
    }
    return name + " is the folder " + d.folder + ", which cannot be read (" + d.reason + ").";
}

// Remembers the current drive and directory ("C:\IMAGES") to go back to after a disk error.
void store_probe_directory(DosFiles* files) {
    int drive = files->current_drive();
    std::string directory;
    files->current_directory(drive, &directory);
    std::snprintf(probe_directory, sizeof probe_directory, "%c:\\%s", 'A' + drive,
                  directory.c_str());
}

void critical_error_handler(int, bool disk_error) {
    if (disk_error) {
        probe_error = true;
    }
}

}  // namespace

int drive_is_offline(int drive) {
    DosFiles* files = platform().files;
    if (drive < 0 || drive >= 26) {
        return 1;
    }
    // As a read of a floppy drive notices a changed disk: a drive that follows the removable
    // medium takes the one mounted now.
    files->disk_reset();
    CriticalErrorHandler saved = files->set_critical_error_handler(critical_error_handler);
    probe_error = false;
    store_probe_directory(files);
    char probe_path[16];
    std::snprintf(probe_path, sizeof probe_path, "%c:\\TEMP.DAT", 'A' + drive);
    uint16_t handle = files->open_file(probe_path, OPEN_READ);
    if (handle != 0) {
        files->close_file(handle);
    }
    files->set_critical_error_handler(saved);
    if (probe_error) {
        // The handler only notes the error; the directory is made current again here.
        change_to_path(probe_directory);
    }
    return probe_error ? 1 : 0;
}

std::vector<std::string> offline_drive_lines(int drive) {
    DosFiles* files = platform().files;
    DriveDescription d = files->describe_drive(drive);
    if (!d.known) {
        return {};
    }
    std::vector<std::string> lines = wrapped_lines(drive_problem(drive, d), WRAP_WIDTH);
    std::string letters = mapped_letters(files);
    std::string mapping = letters.empty()
                              ? std::string("PXR_DRIVES maps no letter; C: is the host's root.")
                              : "PXR_DRIVES maps " + letters + ".";
    std::vector<std::string> mapping_lines = wrapped_lines(mapping, WRAP_WIDTH);
    lines.insert(lines.end(), mapping_lines.begin(), mapping_lines.end());
    if (lines.size() > MOST_LINES) {
        lines.resize(MOST_LINES);
    }
    return lines;
}

void show_offline_drive(int drive) {
    const MessageEntry& entry = message_entry(OFFLINE_ENTRY);
    int column = (SCREEN_COLUMNS - entry.width) / 2;
    int row = (SCREEN_ROWS - entry.height) / 2;
    std::vector<std::string> lines = offline_drive_lines(drive);
    size_t inner = static_cast<size_t>(entry.width - 2);
    for (std::string& line : lines) {
        line.insert(0, " ");
        inner = std::max(inner, line.size() + 1);
    }
    int host_width = lines.empty() ? 0 : static_cast<int>(inner) + 2;
    int host_height = lines.empty() ? 0 : static_cast<int>(lines.size()) + 2;
    int host_column = (SCREEN_COLUMNS - host_width) / 2;
    int left = std::min(column, host_column);
    int width = std::max(column + entry.width, host_column + host_width) - left;
    int height = std::min(entry.height + host_height, SCREEN_ROWS - row);
    uint8_t* saved = save_screen_rect(left, row, width, height);
    draw_message_box(OFFLINE_ENTRY);
    if (!lines.empty()) {
        draw_lines_box_at(lines, inner, row + entry.height);
    }
    read_key();
    if (saved != nullptr) {
        restore_screen_rect(left, row, saved);
        far_free(saved);
    }
}

}  // namespace pxr
