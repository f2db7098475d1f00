// Page layout: frame size, frame grid, picture output and page ends, over the run's page
// state (print_run.h) in the run's printer language (printer_language.h).
#pragma once

#include <cstdint>
#include <string>

#include "pxr/print/page_grid.h"
#include "pxr/print/print_run.h"

namespace pxr {

struct FileEntry;

// The run's frame size from its orientation and paper, and its grid.
void set_frame_size(PrintRun& run);
void layout_frames(PrintRun& run);
uint16_t output_picture(PrintRun& run, ImageInfo& info, const char* file_name, uint16_t total);
void end_page(PrintRun& run, int wait);
// Ends a print job's output: a partly filled page goes out without countdown, and a
// PostScript job is closed with its trailer. The caller then ends the printer's job.
void end_job_output(PrintRun& run);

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
    // With host names the labels print the host's name of the file and its host folder
    // (label_names.h) in place of file_name and directory.
    bool host_names = false;
    std::string host_name;    // UTF-8
    std::string host_folder;  // UTF-8, the home folder as "~"
};

std::string colours_text(uint16_t bits);
std::string volume_label();
std::string directory_text(bool backslashes_doubled);
// The labels of the run's current picture (run.image) in its printer language.
PictureLabels picture_labels(const PrintRun& run, const char* file_name);
// Floppy mode holds the volume label and directory of the folder it prints for the pictures
// of that folder, and the host names of its files: a picture read before its card was pulled
// still carries the card's names.
void hold_folder_labels(PrintRun& run, const FileEntry* entries, uint32_t count);
void release_folder_labels(PrintRun& run);

}  // namespace pxr
