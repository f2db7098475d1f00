// Page layout: frame size, frame grid, page state, picture output and page ends.
#pragma once

#include <cstdint>
#include <string>

#include "pxr/print/format_module.h"

namespace pxr {

constexpr int MAX_FRAMES = 18;
constexpr double DOTS_PER_POINT = 4.16;

extern uint16_t frame_width, frame_height;
extern uint16_t frames_per_page;
extern uint16_t frame_positions[MAX_FRAMES][2];
extern uint16_t page_number, images_printed, frame_index, page_has_content;

void set_frame_size();  // from orientation
void layout_frames();
uint16_t output_picture(ImageInfo& info, const char* file_name, uint16_t total);
void end_page(int wait);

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
