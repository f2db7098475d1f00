// One print run: what the print job works with from one key-0 call of the file selector to the
// next. The job begins a run (begin_run) when the selector starts one and hands it down to
// every stage: acquisition fills its image part for each file, the page layout keeps its page
// part, the printer languages their document state, the printer port its job state. Nothing
// of the pipeline's state lives outside it. Main thread only; the read-ahead's workers get
// copies of what they need (read_ahead.h).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/config_block.h"
#include "module_api/module_interface.h"
#include "platform/platform.h"
#include "pxr/print/frame_shape.h"
#include "pxr/print/label_fonts.h"
#include "pxr/print/page_grid.h"
#include "pxr/print/printer_port.h"
#include "pxr/print/read_ahead.h"
#include "pxr/services/look.h"

namespace pxr {

struct PrinterLanguage;
namespace read_ahead {
struct Plan;
}

// What the labels name: the host's file and folder, or the DOS texts (PXR_LABELS=dos).
constexpr uint16_t LABELS_HOST = 0;
constexpr uint16_t LABELS_DOS = 1;

// The settings the run prints with, taken when it begins: the configuration block's (after
// the command line) and the host's paper.
struct RunSettings {
    uint16_t printer_type = PRINTER_LASERJET;
    uint16_t printer_port = 0;
    uint16_t dither_method = DITHER_BAYER;
    uint16_t orientation = ORIENT_PORTRAIT;
    uint16_t fit_to_frame = 0;
    uint16_t detailed_names = 0;
    uint16_t page_numbers = 0;
    uint16_t eject_delay = 0;
    uint16_t paper = PAPER_LETTER;
    PictureLook look;  // the printer's look unless the host settings or switches ask otherwise
    uint16_t labels = LABELS_HOST;
};

// The settings in force now: config(), the host's paper, the look (look_now) and PXR_LABELS.
RunSettings settings_now();

// The frames of the run's pages and where the run stands on them: the frame size and grid
// for its printer, orientation and paper, and the page state, which starts at 0 with the run.
struct PageState {
    uint16_t frame_width = 576, frame_height = 720;  // printer dots
    uint16_t frames_per_page = 0;
    uint16_t frame_positions[MAX_FRAMES][2] = {};
    uint16_t page_number_x = 0, page_number_y = 0;  // where the page number goes
    uint16_t page_number = 0;       // pages ended so far; the page filling is page_number + 1
    uint16_t images_printed = 0;    // pictures completed in the run
    uint16_t frame_index = 0;       // next frame on the current page
    uint16_t page_has_content = 0;  // pictures placed on the current page
    uint16_t pages_printed = 0;     // pages ended with something on them
};

// The file being printed: what acquisition learnt and built for it, and the tone bounds of its
// dithering. begin_image clears it for each file; the job frees the frame line and the scale
// table after the file.
struct ImageState {
    ImageInfo image_info = {};
    // The ImageInfo values as the module reported them, saved before decoding (image_info is
    // changed to the scaled size after decoding when scaling to fit).
    uint16_t image_width = 0, image_height = 0, image_bits = 0;
    // The file's own colour depth for the label (the module's colour_bits, else image_bits).
    uint16_t image_colour_bits = 0;
    uint8_t grey_map[256] = {};        // grey level of each palette index
    uint8_t* frame_line = nullptr;     // far block of line_bytes, or null
    uint16_t* scale_table = nullptr;   // far block of frame_width + frame_height entries, or null
    double scale_ratio = 1.0;          // source pixels per frame pixel
    uint16_t lines_delivered = 0;      // lines the module delivered so far
    FrameForm form = FrameForm::GREY;  // of the lines in the line store
    bool header_changed = false;       // the module's ImageInfo no longer matched the query
    // The host's words for a read of the picture that failed on a worker thread, or "" (a read
    // of the main thread keeps its words in the file layer).
    std::string read_failure_reason;
    // Steps of reading a picture held whole at which the turn polled Esc: a decode here after a
    // picture read ahead was given up polls only at the later ones.
    uint32_t held_steps_watched = 0;
    // Bounds of the remapped picture, and the diffusion threshold between them.
    uint16_t darkest = 255, lightest = 0;
    uint16_t diffusion_threshold = 0;
};

// A PostScript job's document: whether its header went out, whether the page being filled has
// its page comment, how many pages it holds; and the picture being sent: the remap table of
// its 8-bit samples and the bytes on the current text line.
struct PostScriptDocument {
    bool open = false;
    bool page_open = false;
    uint16_t pages = 0;
    const uint8_t* sample_remap = nullptr;
    int bytes_on_line = 0;
};

// A LaserJet job's page: whether the page being filled has chosen its paper (a printer reset
// at each page end brings back the printer's own).
struct LaserJetPage {
    bool page_size_chosen = false;
    // The widths of the label soft font that went out in the run (unknown: none did).
    SoftFontMetrics label_font;
};

// What the print job has met in the run: the calls of the walk over the tagged files, the
// files passed over with a message, whether a printer failure has been shown, whether the
// LaserJet soft font went out, and whether the run said that its colour prints in grey.
struct RunTally {
    uint16_t files_handed = 0;
    uint16_t files_skipped = 0;
    bool failure_shown = false;
    uint16_t fonts_downloaded = 0;
    bool colour_noted = false;  // that colour pictures print in grey here
};

// The volume label and directory that floppy mode holds for the pictures of the folder it
// prints; not held, each picture's are read when it is labelled.
struct HeldLabels {
    bool held = false;
    std::string volume;
    std::string directory;
    // With host labels: the folder's host folder, and the host names of its files by DOS name.
    std::string host_folder;
    std::map<std::string, std::string> host_names;
};

struct PrintRun {
    RunSettings settings;
    const PrinterLanguage* language = nullptr;  // for settings.printer_type
    PageState page;
    PrinterPort port;
    PostScriptDocument postscript;
    LaserJetPage laserjet;
    ImageState image;
    RunTally tally;
    HeldLabels folder_labels;
    // The plan of the walk being read ahead (read_ahead.h), or null; what the last plan did
    // (kept when the next run begins).
    std::unique_ptr<read_ahead::Plan> read_ahead;
    ReadAheadStats read_ahead_last;

    PrintRun();
    ~PrintRun();  // ends the read-ahead
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;
};

// Begins a run with the settings: its printer language, port, frame size and grid (the page
// layout's set_frame_size and layout_frames), and everything else from 0 (a read-ahead in
// force ends).
void begin_run(PrintRun& run, const RunSettings& settings);

}  // namespace pxr
