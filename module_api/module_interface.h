// What the program and its code modules share: the records and values that pass through a
// module's entries. The program (pxr/) and the built-in module code (modules/) both include
// this; neither side's own headers are needed by the other.
//
// Plain definitions only: any thread may use them.
//
// Threads: INIT, SCRD and CFLT entries, and the IFMT entries query_image and read_image, are
// called on the program's main thread. The decode behind an IFMT module (DecodeEntry) may be
// called on any thread: a format module keeps no state between calls and reaches nothing of
// the program but its context, whose sink is called on the thread that decodes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pxr {

// Image format modules (IFMT): the result codes of query_image and read_image. Any non-zero
// value other than RESULT_ABORTED and RESULT_NO_MEMORY is a file error.
constexpr uint16_t RESULT_OK = 0;
constexpr uint16_t RESULT_ABORTED = 6;
constexpr uint16_t RESULT_NO_MEMORY = 7;
constexpr uint16_t RESULT_FILE_ERROR = 1;  // any other non-zero value means the same
// query_image's answer for a picture whose width or height is beyond what ImageInfo's 16-bit
// fields hold (MAX_PICTURE_SIDE): the file may be sound, but this program cannot print it. To
// read_image it is one more file error.
constexpr uint16_t RESULT_TOO_LARGE = 8;
constexpr uint32_t MAX_PICTURE_SIDE = 0xFFFF;

// What the frame will show of a picture, for a module that must hold the picture before it
// can deliver it (interlaced files, bottom-up compressed files, photographs turned upright):
// the image columns that the program reads from a delivered line and the image lines that it
// keeps, each list ascending. Such a module may keep only these pixels; the other pixels of
// a delivered line then hold anything. Lines are still delivered one by one, all of them.
struct FrameNeeds {
    const uint16_t* columns;
    uint32_t column_count;
    const uint16_t* lines;
    uint32_t line_count;
};

// What query_image fills: the size, the pixel form of the delivered lines and the palette.
// Photographs are described and delivered upright: a module whose file records an
// orientation (EXIF, TIFF, a container's turn) reports the upright width and height and hands
// over upright lines, top first (modules/upright_lines.h does the turn).
#pragma pack(push, 1)
struct ImageInfo {
    uint16_t width;
    uint16_t height;
    uint16_t row_bytes;
    uint16_t bits_per_pixel;
    uint8_t reserved[4];
    uint8_t palette[256][3];
    // From offset 780 on, this program's own fields.
    // The file's own colours, for the label: 2 to this power up to 8 bits, more above; 0 when
    // the module does not say (bits_per_pixel then stands for it). A module may deliver lines
    // in a wider form than the file holds (two colours as index bytes, 4-bit grey as 8-bit).
    uint16_t colour_bits;
    // Set by the program before read_image, null otherwise: every pixel is then read. The
    // module keeps it when it fills the record again.
    const FrameNeeds* needs;
};
#pragma pack(pop)

static_assert(offsetof(ImageInfo, colour_bits) == 780);

// The line callback: index 0 is the top line; answers 0 to stop the decoding.
using LineCallback = uint16_t (*)(const uint8_t* line, uint16_t index);

// Initialisation modules (INIT) get the configuration block as CONFIG_BLOCK_SIZE bytes, the
// settings record held in the program.
constexpr uint32_t CONFIG_BLOCK_SIZE = 114;

// IFMT images: the first MODULE_HEADER_SIZE bytes are plain (entry table, extension at 46,
// description at 50); the rest is scrambled with MODULE_KEY.
constexpr uint32_t MODULE_HEADER_SIZE = 114;
constexpr uint32_t MODULE_EXTENSION_OFFSET = 46;
constexpr uint32_t MODULE_DESCRIPTION_OFFSET = 50;
constexpr uint8_t MODULE_KEY[8] = {0x5A, 0xC3, 0x17, 0x9E, 0x62, 0xB4, 0x0D, 0xF1};

// Entry signatures. Every entry receives the module image it was called through first.
using InitEntry = uint16_t (*)(uint8_t* image, uint32_t screen_address, uint8_t* config_block);
using ScreenInitEntry = uint16_t (*)(uint8_t* image);
using DrawTextEntry = void (*)(uint8_t* image, uint8_t* screen, const char* text, uint16_t column,
                               uint16_t row, uint8_t attribute);  // draw_box and put_text
using ClearScreenEntry = void (*)(uint8_t* image, uint8_t* screen, uint8_t attribute);
using ClearRowEntry = void (*)(uint8_t* image, uint8_t* screen, uint16_t row, uint8_t attribute);
using KeyFilterEntry = uint16_t (*)(uint8_t* image, uint16_t key);
using QueryImageEntry = uint16_t (*)(uint8_t* image, ImageInfo* info, const char* file_name);
using ReadImageEntry = uint16_t (*)(uint8_t* image, ImageInfo* info, const char* file_name,
                                    LineCallback callback, uint16_t size);

// The decode behind a built-in image format module's two entries, which the program calls
// with an explicit environment (modules/decode_context.h: the file's bytes, the line buffers'
// memory, the line sink, a stop flag): the header alone into *info when the context reads no
// lines, else the header and every line. Results as read_image's. Any thread, each decode with
// a context of its own.
class DecodeContext;
using DecodeEntry = uint16_t (*)(DecodeContext& context, ImageInfo* info);

}  // namespace pxr
