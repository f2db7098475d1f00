#include "pxr/print/print_job.h"

#include <memory>
#include <string>

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/printer_language.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/read_ahead.h"
#include "pxr/print/run_summary.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/floppy_mode.h"
#include "pxr/selector/walk_failures.h"
#include "pxr/services/config.h"
#include "pxr/services/message_table.h"
#include "pxr/services/screen_driver.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

namespace {

// The run in force: from the key-0 call that began it to the next.
std::unique_ptr<PrintRun> run_in_force;
// What the last walk sent where, shown again under the key legend when the selector redraws.
std::string summary_to_show;

// The run in force; one that printed nothing when the selector has not begun one.
PrintRun& run_now() {
    if (run_in_force == nullptr) {
        run_in_force = std::make_unique<PrintRun>();
        begin_run(*run_in_force, settings_now());
    }
    return *run_in_force;
}

// Ends the run's last page and its job (a PostScript job with its trailer): the bytes go out
// and the destination is closed. Returns the printer failure that has not been shown yet, or "".
std::string end_run_job(PrintRun& run) {
    end_job_output(run);
    if (printer_end_job(run.port) || run.tally.failure_shown) {
        return {};
    }
    run.tally.failure_shown = true;
    return printer_failure_text(run.port);
}

// The start of a print run: the previous run's last page goes out as one job, the main
// screen's banner and key legend are drawn, and a new run begins with the settings in force.
// A failure of that job (a print command that finished late) is shown over the legend. Before
// the program's first run there is a run that printed nothing to end.
void start_print_run() {
    PrintRun& run = run_now();
    read_ahead_end(run);
    std::string failure = end_run_job(run);
    const ConfigBlock& cfg = config();
    std::string banner = format_message(35, cfg.version >> 8, cfg.version & 0xFF);
    put_text(screen_address, banner.c_str(), 4, 21, cfg.bright_colour);
    put_text(screen_address, message_text(36), 0, 22, cfg.dim_colour);
    if (!failure.empty()) {
        show_status_text(failure.c_str());
    } else if (!summary_to_show.empty()) {
        show_status_note(summary_to_show.c_str());  // under the keys, which stay in sight
    }
    summary_to_show.clear();
    begin_run(run, settings_now());
}

// Shows the printer's failure on the status row, once a run; the result stops the walk over
// the tagged files and asks for the "All done" box, so that the message can be read.
uint16_t report_printer_failure(PrintRun& run) {
    if (!run.tally.failure_shown) {
        show_status_text(printer_failure_text(run.port).c_str());
        run.tally.failure_shown = true;
    }
    return ACTION_STOP | ACTION_ERROR;
}

// Called after each file of a walk over count tagged files. After the last one, or a stop,
// the run is over: its last page and its job end at once, so that what the printer said of
// the job can still be shown, or else where its pictures went. A run that passed over a file
// with a message, or whose printer failed, ends with the "All done" box.
uint16_t end_of_walk(PrintRun& run, uint16_t count, uint16_t result) {
    ++run.tally.files_handed;
    if ((result & ACTION_STOP) == 0 && run.tally.files_handed < count) {
        return result;
    }
    read_ahead_end(run);
    std::string failure = end_run_job(run);
    if (!failure.empty()) {
        scroll_status_area();
        show_status_text(failure.c_str());
        result |= ACTION_ERROR;
    } else {
        summary_to_show = run_summary_text(run);
        if (!summary_to_show.empty()) {
            scroll_status_area();
            show_status_text(summary_to_show.c_str());
        }
    }
    if (run.tally.files_skipped != 0) {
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

void free_picture_buffers(ImageState& image) {
    if (image.scale_table != nullptr) {
        far_free(image.scale_table);
        image.scale_table = nullptr;
    }
    if (image.frame_line != nullptr) {
        far_free(image.frame_line);
        image.frame_line = nullptr;
    }
}

// Prints the acquired picture and reports it; returns the picture's result code.
uint16_t print_acquired(PrintRun& run, const FileEntry& entry, uint16_t total, uint16_t* result) {
    PageState& page_state = run.page;
    uint16_t page = page_state.page_number + 1;
    uint16_t r = output_picture(run, run.image.image_info, entry.file_name, total);
    if (run.port.failed) {
        *result = report_printer_failure(run);
        return r == RESULT_OK ? RESULT_ABORTED : r;
    }
    if (r == RESULT_OK && run.port.aborted) {
        *result = ACTION_STOP;  // Esc while the page end waited for the printer
    }
    if (r == RESULT_OK) {
        ++page_state.images_printed;
        show_status_text(
            format_message(29, entry.file_name, page_state.images_printed, total, page).c_str());
    } else if (r == RESULT_ABORTED) {
        *result = ACTION_STOP;
        show_file_failure(30, entry.file_name);
    } else {
        show_file_failure(31, entry.file_name);
    }
    return r;
}

// F1: the soft font goes out before the run's first file. The status row then tells how the
// file went.
uint16_t print_tagged(PrintRun& run, const FileEntry& entry, uint16_t count) {
    if (run.tally.fonts_downloaded == 0) {
        clear_status_area();
        run.language->download_fonts(run);
        run.tally.fonts_downloaded = 1;
    }
    uint16_t result = run.port.failed ? report_printer_failure(run) : print_file(run, entry, count);
    settle_status();
    return result;
}

// Floppy mode prints each folder of a disk as a walk of its own in the run: read ahead, the
// plan ended before the next folder or disk, and the folder's labels held meanwhile.
class DiskWalk : public DiskPrinting {
  public:
    explicit DiskWalk(PrintRun& run) : run_(run) {}
    void begin_disk(const FileEntry* entries, uint32_t count) override {
        hold_folder_labels(run_, entries, count);
        read_ahead_begin(run_, entries, count);
    }
    uint16_t print_file(const FileEntry& entry, uint16_t total) override {
        return pxr::print_file(run_, entry, total);
    }
    void end_disk() override {
        read_ahead_end(run_);
        release_folder_labels(run_);
    }

  private:
    PrintRun& run_;
};

uint16_t run_floppy_mode(PrintRun& run) {
    clear_status_area();
    run.language->download_fonts(run);
    if (run.port.failed) {
        return report_printer_failure(run);
    }
    DiskWalk walk(run);
    return floppy_mode(walk);
}

}  // namespace

uint16_t print_file(PrintRun& run, const FileEntry& entry, uint16_t total) {
    uint16_t result = ACTION_OK;
    if ((entry.attributes & 0x10) != 0) {
        return result;
    }
    read_ahead_turn(run, entry);
    scroll_status_area();
    int outcome = acquire_image(run, entry);
    if (outcome < 0) {
        ++run.tally.files_skipped;
    } else {
        auto r = static_cast<uint16_t>(outcome);
        if (run.image.scale_table != nullptr) {
            fit_image_size(run, run.image.image_info);
        }
        if (r == RESULT_OK) {
            r = print_acquired(run, entry, total, &result);
        } else if (r == RESULT_ABORTED) {
            result = ACTION_STOP;
            show_file_failure(19, entry.file_name);
        } else if (r == RESULT_NO_MEMORY) {
            show_file_failure(20, entry.file_name);
        } else {
            show_read_failure(22, entry.file_name, run.image.read_failure_reason);
        }
        if (r != RESULT_OK) {
            result |= ACTION_ERROR;
        }
        line_store_release();
    }
    free_picture_buffers(run.image);
    return result;
}

void announce_walk(const FileEntry* entries, uint32_t count, uint16_t key) {
    if (key == KEY_F1) {
        read_ahead_begin(run_now(), entries, count);
    }
}

PrintRun* current_print_run() {
    return run_in_force.get();
}

uint16_t file_action(const FileEntry& entry, uint16_t key, uint16_t count) {
    if (key == 0) {
        // The selector ignores this call's result, so it leaves typed-ahead keys alone.
        start_print_run();
        return ACTION_DONE;
    }
    if (key == KEY_F1 && count != 0) {
        PrintRun& run = run_now();
        return end_of_walk(run, count, stop_on_escape(print_tagged(run, entry, count)));
    }
    if (key == KEY_F2) {
        PrintRun& run = run_now();
        return end_of_walk(run, count, stop_on_escape(run_floppy_mode(run)));
    }
    return stop_on_escape(ACTION_OK);
}

}  // namespace pxr
