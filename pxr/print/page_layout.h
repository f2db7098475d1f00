// Page layout: frame size, frame grid, page state, picture output and page ends.
#pragma once

#include <cstdint>
#include <string>

#include "pxr/print/page_grid.h"
#include "pxr/services/format_module.h"

namespace pxr {

extern uint16_t frame_width, frame_height;
extern uint16_t frames_per_page;
extern uint16_t frame_positions[MAX_FRAMES][2];
extern uint16_t page_number, images_printed, frame_index, page_has_content;
// The paper of the print run (PAPER_LETTER or PAPER_A4) and where its page number goes.
extern uint16_t page_paper;
extern uint16_t page_number_x, page_number_y;

void set_frame_size();  // from orientation and the host's paper
void layout_frames();
uint16_t output_picture(ImageInfo& info, const char* file_name, uint16_t total);
void end_page(int wait);
// Ends a print job's output: a partly filled page goes out without countdown, and a
// PostScript job is closed with its trailer. The caller then ends the printer's job.
void end_job_output();

// The texts under a picture. With detailed names: "name - width by height - colours word"
// and "vol_word: volume - directory"; otherwise the file name alone.
struct PictureLabels {
    bool detailed = false;
    std::string file_name;
    uint16_t width = 0;  // as the module reported it, before scaling
    uint16_t height = 0;
    std::string colours;       // colours_text
    std::string colours_word;  // entry 46
    std::string vol_word;      // entry 44
    std::string volume;        // volume_label
    std::string directory;     // directory_text (backslashes doubled for PostScript)
};

std::string colours_text(uint16_t bits);
std::string volume_label();
std::string directory_text(bool postscript);
PictureLabels picture_labels(const char* file_name);

}  // namespace pxr
