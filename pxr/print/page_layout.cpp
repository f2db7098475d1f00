/*
 * Places pictures in the frames of a page, gathers their label texts and drives the chosen printer
 * language through each picture and page. The frame size has to be set before the frames are laid
 * out, and both before a picture is output. output_picture takes the next free frame, dithers if
 * needed, sends rows from the line store, and ends the page once its frames are full. The counters
 * in run.page carry the state from picture to picture, and end_job_output closes a partly filled
 * page before the document.
 */
#include "pxr/print/page_layout.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/label_names.h"
#include "pxr/print/printer_language.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/remap_dither.h"
#include "pxr/selector/file_entry.h"
#include "pxr/services/message_table.h"
#include "pxr/services/status_row.h"
#include "pxr/store/line_store.h"

namespace pxr {

namespace {

// Limits the path both before and after its backslashes are doubled; the shorter label width is
// applied last.
constexpr size_t DIRECTORY_LIMIT = 66;
constexpr size_t LABEL_DIRECTORY_WIDTH = 32;

// The picture being printed: where, how large, and in which form.
struct Picture {
    PicturePlace place;
    uint16_t row_bytes = 0;
    uint8_t* remap = nullptr;  // the language's remap table for 8-bit samples
};

// The dither method for a grey picture, or -1 when the printer halftones it itself: with
// DITHER_HALFTONE, and in colour, where grey pictures go as grey samples beside the colour
// ones.
int dither_method_for(const PrintRun& run) {
    // Colour output is tested first, so there the dither setting has no effect. A halftone request
    // to a language that cannot halftone grey, such as the LaserJet, ends up as diffusion.
    uint16_t method = run.settings.dither_method;
    if (run.settings.look.colour && run.language->prints_colour) {
        return -1;
    }
    if (method == DITHER_BAYER) {
        return DITHER_METHOD_BAYER;
    }
    if (method == DITHER_HALFTONE && run.language->halftones_grey) {
        return -1;
    }
    return DITHER_METHOD_DIFFUSION;
}

// Sends the picture's rows; false when Esc (or Esc at a busy printer) abandoned it at row
// *stopped_at.
bool send_rows(PrintRun& run, const Picture& pic, uint8_t* white_row, uint16_t* stopped_at) {
    uint16_t n = pic.place.n;
    // The first call gives the total with no row done; the later ones give the row reached and 0
    // for the total.
    show_progress(0, n);
    for (uint16_t y = 0; y < n; ++y) {
        show_progress(static_cast<uint16_t>(y + 1), 0);
        // Esc is looked at before row y is sent, so exactly y rows have gone out.
        if (escape_pressed()) {
            *stopped_at = y;
            return false;
        }
        const uint8_t* row = line_store_get(y);
        // A row the line store cannot give is printed white, which keeps the row count and the
        // rows below in place.
        run.language->send_row(run, row != nullptr ? row : white_row, pic.row_bytes);
        // The port gave up while row y was being sent; that row counts as sent, hence y + 1.
        if (run.port.aborted) {
            *stopped_at = static_cast<uint16_t>(y + 1);
            return false;
        }
    }
    return true;
}

void eject_countdown(const PrintRun& run) {
    uint16_t delay = run.settings.eject_delay;
    scroll_status_area();
    // A delay of 3 shows 3, 2 and 1 for a second each; a delay of 0 shows and waits for nothing.
    for (uint16_t i = 0; i < delay; ++i) {
        show_status_text(format_message(48, static_cast<unsigned>(delay - i)).c_str());
        platform().system->delay_ms(1000);
    }
}

}  // namespace

// Must run before layout_frames, which hands this size to the language's grid.
void set_frame_size(PrintRun& run) {
    FrameSize size = frame_size_for(run.settings.orientation, run.settings.paper);
    run.page.frame_width = size.width;
    run.page.frame_height = size.height;
}

void layout_frames(PrintRun& run) {
    PageState& page = run.page;
    PageGrid grid = run.language->grid(run.settings.orientation, run.settings.paper,
                                       FrameSize{page.frame_width, page.frame_height});
    page.frames_per_page = static_cast<uint16_t>(grid.columns * grid.rows);
    // The whole table is copied, not just the frames in use; entries past frames_per_page are
    // never reached, because the page ends when frame_index gets there.
    std::copy(&grid.positions[0][0], &grid.positions[0][0] + 2 * MAX_FRAMES,
              &page.frame_positions[0][0]);
    page.page_number_x = grid.page_number_x;
    page.page_number_y = grid.page_number_y;
}

std::string colours_text(uint16_t bits) {
    // Depths up to 8 give a count, so 4 becomes 16 and 8 becomes 256; deeper pictures get a
    // message text instead.
    if (bits > 8) {
        return message_text(47);
    }
    return std::to_string(1u << bits);
}

std::string volume_label() {
    // This text stays the answer when the drive has no volume entry.
    std::string label = message_text(43);
    DosFiles* files = platform().files;
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "%c:\\*.*", 'A' + files->current_drive());
    DosFindResult found;
    uint32_t search = 0;
    bool more = files->find_first(pattern, ATTR_VOLUME, &found, &search);
    while (more) {
        // Entries without the volume attribute are passed over, and the first one that has it ends
        // the search.
        if ((found.attributes & ATTR_VOLUME) != 0) {
            label.clear();
            for (const char* c = found.file_name; *c != '\0'; ++c) {
                // DOS returns a label in file name form, with a dot after the eighth character:
                // HOLIDAYP.ICS is the label HOLIDAYPICS.
                if (*c != '.') {
                    label.push_back(*c);
                }
            }
            break;
        }
        more = files->find_next(search, &found);
    }
    // A search handle of 0 means there is nothing to close; otherwise it is closed whether or not
    // a label was found.
    if (search != 0) {
        files->find_close(search);
    }
    return label;
}

// Builds the drive, colon and backslash followed by the current directory, such as C:\PICS. With
// doubling, each backslash kept is written twice for languages in which it is an escape character.
std::string directory_text(bool backslashes_doubled) {
    DosFiles* files = platform().files;
    int drive = files->current_drive();
    std::string directory;
    files->current_directory(drive, &directory);
    std::string full = std::string(1, static_cast<char>('A' + drive)) + ":\\" + directory;
    full.resize(std::min(full.size(), DIRECTORY_LIMIT));
    std::string text;
    for (char c : full) {
        if (text.size() >= DIRECTORY_LIMIT) {
            break;
        }
        text.push_back(c);
        if (backslashes_doubled && c == '\\') {
            text.push_back('\\');
        }
    }
    // A doubled backslash added at 65 characters makes 67, so the text is cut once more.
    text.resize(std::min(text.size(), DIRECTORY_LIMIT));
    // A text over 32 characters keeps its first 29 and ends in three dots, 32 in all.
    if (text.size() > LABEL_DIRECTORY_WIDTH) {
        text.resize(LABEL_DIRECTORY_WIDTH);
        text.replace(LABEL_DIRECTORY_WIDTH - 3, 3, "...");
    }
    return text;
}

// Reads the volume, directory and, if asked for, the host names once, so that picture_labels need
// not search the disk for each picture. The run's language must already be set, as it decides the
// doubling.
void hold_folder_labels(PrintRun& run, const FileEntry* entries, uint32_t count) {
    HeldLabels& held = run.folder_labels;
    held = HeldLabels{true, volume_label(), directory_text(run.language->doubles_backslashes)};
    if (run.settings.labels == LABELS_HOST) {
        held.host_folder = host_folder_text();
        for (uint32_t i = 0; i < count; ++i) {
            held.host_names[entries[i].file_name] = host_file_name(entries[i].file_name);
        }
    }
}

void release_folder_labels(PrintRun& run) {
    run.folder_labels = HeldLabels{};
}

PictureLabels picture_labels(const PrintRun& run, const char* file_name) {
    PictureLabels labels;
    labels.file_name = file_name;
    labels.detailed = run.settings.detailed_names == 1;
    labels.host_names = run.settings.labels == LABELS_HOST;
    const HeldLabels& held = run.folder_labels;
    if (labels.host_names) {
        // A file not among the held names is looked up on its own.
        auto kept = held.host_names.find(file_name);
        labels.host_name = kept != held.host_names.end() ? kept->second : host_file_name(file_name);
    }
    // Without details only the names are filled in; the remaining fields keep their defaults.
    if (!labels.detailed) {
        return labels;
    }
    if (labels.host_names) {
        labels.host_folder = held.held ? held.host_folder : host_folder_text();
    }
    // The label shows the size and depth in run.image, whereas the printed size comes from the
    // ImageInfo given to output_picture.
    labels.width = run.image.image_width;
    labels.height = run.image.image_height;
    labels.colours = colours_text(run.image.image_colour_bits);
    labels.colours_word = message_text(46);
    labels.vol_word = message_text(44);
    labels.volume = held.held ? held.volume : volume_label();
    labels.directory =
        held.held ? held.directory : directory_text(run.language->doubles_backslashes);
    return labels;
}

// Returns RESULT_OK, the dither step's own error, RESULT_NO_MEMORY or RESULT_ABORTED. Only success
// moves on to the next frame.
uint16_t output_picture(PrintRun& run, ImageInfo& info, const char* file_name, uint16_t total) {
    PageState& page = run.page;
    const PrinterLanguage& language = *run.language;
    run.port.aborted = false;
    Picture pic;
    pic.place.x = page.frame_positions[page.frame_index][0];
    pic.place.y = page.frame_positions[page.frame_index][1];
    bool colour = run.image.form == FrameForm::RGB;
    if (info.bits_per_pixel > 1) {
        int method = dither_method_for(run);
        if (method >= 0) {
            // The step receives info by reference, and the depth and size are read from it again
            // below, so what it leaves there decides the form of the rows.
            uint16_t r = dither_image(run, info, static_cast<uint16_t>(method), file_name);
            if (r != RESULT_OK) {
                return r;
            }
        }
    }
    // A picture larger than its frame is cropped to the frame's width and height.
    pic.place.e = std::min(info.width, page.frame_width);
    pic.place.n = std::min(info.height, page.frame_height);
    pic.place.bits_per_sample = info.bits_per_pixel == 1 ? 1 : 8;
    pic.place.components = colour ? 3 : 1;
    // One-bit rows round up to whole bytes, so 100 dots take 13; 100 colour samples take 300.
    pic.row_bytes = info.bits_per_pixel == 1
                        ? static_cast<uint16_t>((pic.place.e + 7) / 8)
                        : static_cast<uint16_t>(pic.place.e * pic.place.components);
    if (info.bits_per_pixel > 1 && !run.settings.look.neutral_tone) {
        pic.remap = load_remap_table(language.grey_sample_remap);
        if (pic.remap == nullptr) {
            return RESULT_NO_MEMORY;
        }
        pic.place.remap = pic.remap;
    }
    // At least one byte is requested, even for an empty row. Both allocations come before
    // begin_picture, so running out of memory leaves no picture half begun on the printer.
    uint8_t* white_row = far_alloc(std::max<uint16_t>(pic.row_bytes, 1));
    if (white_row == nullptr) {
        far_free(pic.remap);
        return RESULT_NO_MEMORY;
    }
    // Set bits are white here; laserjet_send_row inverts them for the printer.
    std::fill(white_row, white_row + pic.row_bytes, uint8_t{0xFF});
    language.begin_picture(run, pic.place);
    show_status_text(format_message(28, file_name, static_cast<unsigned>(page.images_printed + 1),
                                    static_cast<unsigned>(total),
                                    static_cast<unsigned>(page.page_number + 1))
                         .c_str());
    uint16_t stopped_at = 0;
    // If row 50 of 200 is where sending stopped, abandon_picture is told that 150 rows are still
    // owed.
    bool complete = send_rows(run, pic, white_row, &stopped_at);
    if (!complete) {
        // An abandoned picture still ends on the printer, so that what follows is read as
        // commands again; it gets no frame or labels.
        language.abandon_picture(run, static_cast<uint16_t>(pic.place.n - stopped_at),
                                 pic.row_bytes);
    }
    far_free(white_row);
    if (complete) {
        language.end_picture(run, pic.place.x, pic.place.y, picture_labels(run, file_name));
    }
    far_free(pic.remap);
    // The port is tested again because the frame and labels are sent after the last row and can be
    // abandoned too.
    if (!complete || run.port.aborted) {
        // What was sent of it is on the page: the page is ended before another is begun.
        ++page.page_has_content;
        return RESULT_ABORTED;
    }
    ++page.frame_index;
    ++page.page_has_content;
    // The last frame ends the page at once, with the eject countdown.
    if (page.frame_index >= page.frames_per_page) {
        end_page(run, 1);
    }
    return RESULT_OK;
}

// The page number advances and the frames start over even when nothing was printed; an empty page
// then returns without sending anything. A wait of 1 asks for the countdown.
void end_page(PrintRun& run, int wait) {
    PageState& page = run.page;
    ++page.page_number;
    page.frame_index = 0;
    if (page.page_has_content == 0) {
        return;
    }
    // The flag may still be set from an abandoned picture, whose page has to be ended all the
    // same.
    run.port.aborted = false;
    run.language->end_page(run, page.page_number);
    page.page_has_content = 0;
    ++page.pages_printed;
    // The whole page is on its way before the countdown for its eject begins.
    printer_flush(run.port);
    // No countdown is shown once the port has given up on the printer.
    if (wait == 1 && !run.port.given_up) {
        eject_countdown(run);
    }
}

// Ends a partly filled last page without a countdown; the page has to be closed before the
// document is.
void end_job_output(PrintRun& run) {
    end_page(run, 0);
    run.language->end_document(run);
}

}  // namespace pxr
