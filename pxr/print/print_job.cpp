#include "pxr/print/print_job.h"

#include "common/console.h"
#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/laserjet.h"
#include "pxr/print/page_layout.h"
#include "pxr/print/printer_port.h"
#include "pxr/selector/file_entry.h"
#include "pxr/selector/floppy_mode.h"
#include "pxr/startup/config_block.h"
#include "pxr/startup/message_table.h"
#include "pxr/startup/screen_driver.h"
#include "pxr/startup/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

uint16_t fonts_downloaded = 0;

namespace {

// The start of a print run: the previous run's last page goes out as one job, the main
// screen's banner and key legend are drawn, and the page state starts afresh.
void start_print_run() {
    end_page(0);
    printer_end_job();
    const ConfigBlock& cfg = config();
    std::string banner = format_message(35, cfg.version >> 8, cfg.version & 0xFF);
    put_text(screen_address, banner.c_str(), 4, 21, cfg.bright_colour);
    put_text(screen_address, message_text(36), 0, 22, cfg.dim_colour);
    page_number = 0;
    images_printed = 0;
    frame_index = 0;
    fonts_downloaded = 0;
    set_frame_size();
    layout_frames();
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
    if (r == RESULT_OK) {
        ++images_printed;
        show_status_text(format_message(29, entry.file_name, images_printed, total, page).c_str());
    } else if (r == RESULT_ABORTED) {
        *result = ACTION_STOP;
        show_status(30, entry.file_name);
    } else {
        show_status(31, entry.file_name);
    }
    return r;
}

}  // namespace

uint16_t print_file(const FileEntry& entry, uint16_t total) {
    uint16_t result = ACTION_OK;
    if ((entry.attributes & 0x10) != 0) {
        return result;
    }
    scroll_status_area();
    int outcome = acquire_image(entry);
    if (outcome >= 0) {
        auto r = static_cast<uint16_t>(outcome);
        if (scale_table != nullptr) {
            fit_image_size(image_info);
        }
        if (r == RESULT_OK) {
            r = print_acquired(entry, total, &result);
        } else if (r == RESULT_ABORTED) {
            result = ACTION_STOP;
            show_status(19, entry.file_name);
        } else if (r == RESULT_NO_MEMORY) {
            show_status(20, entry.file_name);
        } else {
            show_status(22, entry.file_name);
        }
        if (r != RESULT_OK) {
            result |= ACTION_ERROR;
        }
        line_store_release();
    }
    free_picture_buffers();
    return result;
}

uint16_t file_action(const FileEntry& entry, uint16_t key, uint16_t count) {
    uint16_t result = ACTION_OK;
    if (key == 0) {
        start_print_run();
        result = ACTION_DONE;
    } else if (key == KEY_F1) {
        if (count != 0) {
            if (fonts_downloaded == 0) {
                clear_status_area();
                download_fonts();
                fonts_downloaded = 1;
            }
            result = print_file(entry, count);
        }
    } else if (key == KEY_F2) {
        clear_status_area();
        download_fonts();
        result = floppy_mode();
    }
    // Esc typed during the work stops a walk over tagged files. The run-start call's result
    // is ignored by the selector, so it leaves typed-ahead keys where they are.
    if (key != 0 && key_waiting() && read_key() == KEY_ESC) {
        result |= ACTION_STOP;
    }
    return result;
}

}  // namespace pxr
