#include "pxr/print/print_job.h"

#include <string>

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/read_ahead.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/floppy_mode.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

uint16_t fonts_downloaded = 0;

namespace {

// What the current run has met so far: the calls of the walk over the tagged files, the files
// passed over with a message, and whether a printer failure has been shown.
struct RunState {
    uint16_t files_handed = 0;
    uint16_t files_skipped = 0;
    bool failure_shown = false;
};

RunState run;

// Ends the run's last page and its job (a PostScript job with its trailer): the bytes go out
// and the destination is closed. Returns the printer failure that has not been shown yet, or "".
std::string end_run_job() {
    end_job_output();
    if (printer_end_job() || run.failure_shown) {
        return {};
    }
    run.failure_shown = true;
    return printer_failure_text();
}

// The start of a print run: the previous run's last page goes out as one job, the main
// screen's banner and key legend are drawn, and the page state starts afresh. A failure of
// that job (a print command that finished late) is shown over the legend.
void start_print_run() {
    read_ahead_end();
    std::string failure = end_run_job();
    const ConfigBlock& cfg = config();
    std::string banner = format_message(35, cfg.version >> 8, cfg.version & 0xFF);
    put_text(screen_address, banner.c_str(), 4, 21, cfg.bright_colour);
    put_text(screen_address, message_text(36), 0, 22, cfg.dim_colour);
    if (!failure.empty()) {
        show_status_text(failure.c_str());
    }
    run = RunState{};
    page_number = 0;
    images_printed = 0;
    frame_index = 0;
    fonts_downloaded = 0;
    set_frame_size();
    layout_frames();
}

// Shows the printer's failure on the status row, once a run; the result stops the walk over
// the tagged files and asks for the "All done" box, so that the message can be read.
uint16_t report_printer_failure() {
    if (!run.failure_shown) {
        show_status_text(printer_failure_text().c_str());
        run.failure_shown = true;
    }
    return ACTION_STOP | ACTION_ERROR;
}

// Called after each file of a walk over count tagged files. After the last one, or a stop,
// the run is over: its last page and its job end at once, so that what the printer said of
// the job can still be shown. A run that passed over a file with a message, or whose printer
// failed, ends with the "All done" box.
uint16_t end_of_walk(uint16_t count, uint16_t result) {
    ++run.files_handed;
    if ((result & ACTION_STOP) == 0 && run.files_handed < count) {
        return result;
    }
    read_ahead_end();
    std::string failure = end_run_job();
    if (!failure.empty()) {
        scroll_status_area();
        show_status_text(failure.c_str());
        result |= ACTION_ERROR;
    }
    if (run.files_skipped != 0) {
        result |= ACTION_DONE;
    }
    return result;
}

// Esc typed during the work stops a walk over tagged files.
uint16_t stop_on_escape(uint16_t result) {
    if (key_waiting() && read_key() == KEY_ESC) {
        result |= ACTION_STOP;
    }
    return result;
}

void free_picture_buffers() {
    if (scale_table != nullptr) {
        far_free(scale_table);
        scale_table = nullptr;
    }
    if (frame_line != nullptr) {
        far_free(frame_line);
        frame_line = nullptr;
    }
}

// Prints the acquired picture and reports it; returns the picture's result code.
uint16_t print_acquired(const FileEntry& entry, uint16_t total, uint16_t* result) {
    uint16_t page = page_number + 1;
    uint16_t r = output_picture(image_info, entry.file_name, total);
    if (printer_failed) {
        *result = report_printer_failure();
        return r == RESULT_OK ? RESULT_ABORTED : r;
    }
    if (r == RESULT_OK && printer_aborted) {
        *result = ACTION_STOP;  // Esc while the page end waited for the printer
    }
    if (r == RESULT_OK) {
        ++images_printed;
        show_status_text(format_message(29, entry.file_name, images_printed, total, page).c_str());
    } else if (r == RESULT_ABORTED) {
        *result = ACTION_STOP;
        show_file_failure(30, entry.file_name);
    } else {
        show_file_failure(31, entry.file_name);
    }
    return r;
}

// F1: the soft font goes out before the run's first file.
uint16_t print_tagged(const FileEntry& entry, uint16_t count) {
    if (fonts_downloaded == 0) {
        clear_status_area();
        download_fonts();
        fonts_downloaded = 1;
    }
    if (printer_failed) {
        return report_printer_failure();
    }
    return print_file(entry, count);
}

// Floppy mode prints each disk's files as a walk of their own: read ahead, and the plan ended
// before the disk is changed.
class DiskWalk : public DiskPrinting {
  public:
    void begin_disk(const FileEntry* entries, uint32_t count) override {
        read_ahead_begin(entries, count);
    }
    uint16_t print_file(const FileEntry& entry, uint16_t total) override {
        return pxr::print_file(entry, total);
    }
    void end_disk() override { read_ahead_end(); }
};

uint16_t run_floppy_mode() {
    clear_status_area();
    download_fonts();
    if (printer_failed) {
        return report_printer_failure();
    }
    DiskWalk walk;
    return floppy_mode(walk);
}

}  // namespace

uint16_t print_file(const FileEntry& entry, uint16_t total) {
    uint16_t result = ACTION_OK;
    if ((entry.attributes & 0x10) != 0) {
        return result;
    }
    read_ahead_turn(entry);
    scroll_status_area();
    int outcome = acquire_image(entry);
    if (outcome < 0) {
        ++run.files_skipped;
    } else {
        auto r = static_cast<uint16_t>(outcome);
        if (scale_table != nullptr) {
            fit_image_size(image_info);
        }
        if (r == RESULT_OK) {
            r = print_acquired(entry, total, &result);
        } else if (r == RESULT_ABORTED) {
            result = ACTION_STOP;
            show_file_failure(19, entry.file_name);
        } else if (r == RESULT_NO_MEMORY) {
            show_file_failure(20, entry.file_name);
        } else {
            show_read_failure(22, entry.file_name);
        }
        if (r != RESULT_OK) {
            result |= ACTION_ERROR;
        }
        line_store_release();
    }
    free_picture_buffers();
    return result;
}

void announce_walk(const FileEntry* entries, uint32_t count, uint16_t key) {
    if (key == KEY_F1) {
        read_ahead_begin(entries, count);
    }
}

uint16_t file_action(const FileEntry& entry, uint16_t key, uint16_t count) {
    if (key == 0) {
        // The selector ignores this call's result, so it leaves typed-ahead keys alone.
        start_print_run();
        return ACTION_DONE;
    }
    if (key == KEY_F1 && count != 0) {
        return end_of_walk(count, stop_on_escape(print_tagged(entry, count)));
    }
    if (key == KEY_F2) {
        return end_of_walk(count, stop_on_escape(run_floppy_mode()));
    }
    return stop_on_escape(ACTION_OK);
}

}  // namespace pxr
