// Writes the code module pieces of PXR.RES: one resource file per module, named so that
// RESBOX adds them in the order INIT, SCRD, CFLT, then the image formats.
//
//   mkpiece_modules [--eject-delay N] [--init-only] DIR
//
//   --eject-delay N   the INIT module sets eject_delay to N seconds (0 for benchmarks and demos)
//   --init-only       writes only the INIT piece (to replace it in a copy of the pieces)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/resfile.h"
#include "modules/init_module.h"
#include "modules/module_image.h"
#include "platform/host_platform.h"

namespace {

using pxr::InitSetting;

// Byte offset handed to init_word_setting in parse_options; the delay goes with it as a 16-bit
// value.
constexpr uint8_t EJECT_DELAY_OFFSET = 24;

// One row per extension, not per built-in module: JPG and JPE share the id "JPEG", and PBM, PGM,
// PPM and PNM share "PNM", so id may repeat while piece must stay unique or one file would replace
// another.
struct FormatPiece {
    const char* piece;  // file name of the piece
    const char* id;     // built-in module
    const char* extension;
    const char* description;
};

// Row order matters as well as the file names, because write_all numbers the IFMT resources by
// position: GIF gets 0, PCX 1, and AVI in the last row 15. Inserting a row in the middle renumbers
// the rows after it.
const FormatPiece FORMATS[] = {
    {"20_GIF.RES", "GIF", "GIF", "GIF - Graphics Interchange Format"},
    {"21_PCX.RES", "PCX", "PCX", "PCX - Paintbrush image"},
    {"22_BMP.RES", "BMP", "BMP", "BMP - Windows and OS/2 bitmap"},
    {"23_TIF.RES", "TIFF", "TIF", "TIF - Tagged Image File Format"},
    {"24_PNG.RES", "PNG", "PNG", "PNG - Portable Network Graphics"},
    {"25_JPG.RES", "JPEG", "JPG", "JPG - JPEG image"},
    {"26_JPE.RES", "JPEG", "JPE", "JPE - JPEG image"},
    {"27_TGA.RES", "TGA", "TGA", "TGA - Targa image"},
    {"28_PBM.RES", "PNM", "PBM", "PBM - portable bitmap"},
    {"29_PGM.RES", "PNM", "PGM", "PGM - portable greymap"},
    {"30_PPM.RES", "PNM", "PPM", "PPM - portable pixmap"},
    {"31_PNM.RES", "PNM", "PNM", "PNM - portable anymap"},
    {"32_WEB.RES", "WEBP", "WEB", "WEB - WebP image (.webp)"},
    {"33_HEI.RES", "HEIF", "HEI", "HEI - HEIF/HEIC image (.heic, .heif)"},
    {"34_HIF.RES", "HEIF", "HIF", "HIF - HEIF image of a camera (.hif)"},
    {"35_AVI.RES", "HEIF", "AVI", "AVI - AVIF image (.avif)"},
};

struct Options {
    std::string directory;
    std::vector<InitSetting> settings;
    bool init_only = false;
};

void usage() {
    std::fprintf(stderr,
                 "usage: mkpiece_modules [--eject-delay N] [--init-only] DIR\n"
                 "  writes 10_INIT.RES, 11_SCRD.RES, 12_CFLT.RES and one IFMT piece per format\n"
                 "  --eject-delay N  the INIT module sets eject_delay to N seconds\n"
                 "  --init-only      writes only 10_INIT.RES\n");
}

// Accepts only a complete decimal number up to 65535 and leaves *value untouched on failure. "12"
// gives 12, while "", "12s" and "70000" are rejected.
bool parse_number(const char* text, uint16_t* value) {
    char* end = nullptr;
    unsigned long n = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0' || n > 0xFFFF) {
        return false;
    }
    *value = static_cast<uint16_t>(n);
    return true;
}

// Options and the directory may come in any order, but exactly one directory is required, and a
// second one is an error.
bool parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        uint16_t delay = 0;
        // If the number is absent or malformed this test fails as a whole, and since the word
        // starts with '-' it matches no later branch either, so the call ends in the usage text.
        if (arg == "--eject-delay" && i + 1 < argc && parse_number(argv[i + 1], &delay)) {
            options->settings.push_back(pxr::init_word_setting(EJECT_DELAY_OFFSET, delay));
            ++i;
        } else if (arg == "--init-only") {
            options->init_only = true;
        } else if (!arg.empty() && arg[0] != '-' && options->directory.empty()) {
            options->directory = arg;
        } else {
            return false;
        }
    }
    return !options->directory.empty();
}

// One resource file holding one resource.
bool write_piece(const Options& options, const char* piece, const char type[4], uint32_t number,
                 const std::vector<uint8_t>& data) {
    std::string path = options.directory + "/" + piece;
    std::string description = std::string("Pixorel piece ") + piece;
    uint16_t handle = 0;
    // The chain stops at the first failure. The size is tested first because the append takes a
    // 16-bit length, so oversized data is refused before a file is created, and the cast below
    // cannot cut it.
    bool ok =
        data.size() <= 0xFFFF && pxr::res_create(path.c_str(), description.c_str()) &&
        (handle = pxr::res_open(path.c_str())) != 0 &&
        pxr::res_append(handle, type, number, static_cast<uint16_t>(data.size()), data.data());
    // Tests the handle rather than ok, so that the file is also closed when the append fails after
    // a successful open.
    if (handle != 0) {
        pxr::res_close(handle);
    }
    if (!ok) {
        std::fprintf(stderr, "mkpiece_modules: cannot write %s\n", path.c_str());
    }
    return ok;
}

bool write_generic(const Options& options, const char* piece, const char* id, uint16_t entries,
                   const std::vector<uint8_t>& payload = {}) {
    // Exactly "VRAX", a four-letter id and the terminating zero: "VRAXINIT" fills 8 characters
    // plus 1. A longer id would be cut by snprintf.
    char magic[9];
    std::snprintf(magic, sizeof magic, "VRAX%s", id);
    return write_piece(options, piece, id, 0,
                       pxr::with_magic(magic, pxr::build_module_image(id, entries, payload)));
}

bool write_all(const Options& options) {
    std::vector<uint8_t> init_payload;
    // With no settings given, the payload stays empty and the INIT image is built without one.
    if (!options.settings.empty()) {
        init_payload = pxr::init_settings_payload(options.settings);
    }
    if (!write_generic(options, "10_INIT.RES", "INIT", 1, init_payload)) {
        return false;
    }
    // INIT is written before this test, so both modes produce the same INIT piece from the same
    // settings.
    if (options.init_only) {
        return true;
    }
    if (!write_generic(options, "11_SCRD.RES", "SCRD", 5) ||
        !write_generic(options, "12_CFLT.RES", "CFLT", 1)) {
        return false;
    }
    uint32_t number = 0;
    for (const FormatPiece& f : FORMATS) {
        auto image = pxr::build_format_image(f.id, f.extension, f.description);
        // All formats share the type IFMT and the same magic, so the number is what tells their
        // resources apart.
        if (!write_piece(options, f.piece, "IFMT", number++, pxr::with_magic("VRAXIFMT", image))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options)) {
        usage();
        return 2;
    }
    // Comes after the options are accepted and before the first resource call. The exit status is
    // 2 for bad arguments, 1 for a failed write and 0 for success.
    pxr::install_host_platform();
    return write_all(options) ? 0 : 1;
}
