// Image acquisition: decode a file through its format module into the line store, cropped or
// scaled to the run's frame and turned to grey; what it learns and builds for the file goes to
// run.image (print_run.h).
#pragma once

#include <cstdint>

#include "pxr/print/frame_shape.h"
#include "pxr/print/print_run.h"
#include "pxr/services/format_module.h"

namespace pxr {

// Outcomes of acquire_image before decoding; otherwise the result of read_image. A picture
// whose header changed between the query and the read is a format error too: acquire_image
// has then given the line store back itself.
constexpr int ACQUIRE_NO_MODULE = -1;
constexpr int ACQUIRE_FORMAT_ERROR = -2;
constexpr int ACQUIRE_NO_MEMORY = -3;

struct FileEntry;
int acquire_image(PrintRun& run, const FileEntry& entry);
void build_grey_map(PrintRun& run, const ImageInfo& info);
uint16_t* build_scale_table(PrintRun& run, const ImageInfo& info);
// The run's current image as frame_shape.h describes it.
FrameShape current_shape(const PrintRun& run);
// The line callback of a decode for the run (run.image, the line store): counts the line into
// the progress box, polls Esc and stores the frame lines that show it.
uint16_t accept_line(PrintRun& run, const uint8_t* line, uint16_t index);
void fit_image_size(const PrintRun& run, ImageInfo& info);

}  // namespace pxr
