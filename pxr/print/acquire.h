// Image acquisition: decode a file through its format module into the line store, cropped or
// scaled to the run's frame and turned to grey; what it learns and builds for the file goes to
// run.image (print_run.h).
#pragma once

#include <cstdint>

#include "pxr/print/frame_decode.h"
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
// How the run shapes its pictures: by area in the photo look, colour pictures in colour when
// the look asks for it and the printer prints it.
ShapeRule shape_rule(const PrintRun& run);
// The run's current image as frame_shape.h describes it.
FrameShape current_shape(const PrintRun& run);
// The file's turn on the main thread watching the lines of its decode, whether they come from
// a decode here or from the picture a worker decoded ahead: each is counted into the progress
// box (run.image.lines_delivered) and Esc stops it. While a picture is read whole before its
// first line, the reading fills the progress box (its lines then go out with the bar full) and
// Esc stops it too.
class TurnWatch final : public LineWatch {
  public:
    explicit TurnWatch(ImageState& image) : image_(image) {}
    bool line_shaped(uint32_t lines) override;
    bool holding(uint32_t done, uint32_t total) override;

  private:
    ImageState& image_;
    bool held_ = false;        // the bar showed the reading of a held picture
    uint32_t held_steps_ = 0;  // steps of that reading so far
};
// The frame lines a decode wrote, into the line store.
void store_picture(const FramePicture& picture);
// The last step of the turn, whoever decoded: what the read left goes to run.image, and the
// picture into the line store unless the read failed or the header changed. Returns the read's
// result.
uint16_t take_decoded(ImageState& image, const DecodeOutcome& outcome, const FramePicture& picture);
void fit_image_size(const PrintRun& run, ImageInfo& info);

}  // namespace pxr
