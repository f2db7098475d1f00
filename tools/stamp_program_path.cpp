// Stores the folder of PXR.RES in the configuration block of an installed PXR, as the
// installer's "Pixorel path:" page would; the install step runs it on the copy in bin/.
//
//   stamp_program_path PROGRAM DATA_FOLDER
//
// PROGRAM is the host path of the executable to change (inside DESTDIR when staging);
// DATA_FOLDER is the absolute host folder PXR.RES will have once installed.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/dos_file.h"
#include "config_offset.h"
#include "instl/block_fields.h"
#include "instl/install_pages.h"
#include "instl/program_file.h"
#include "instl/program_lookup.h"
#include "platform/host_platform.h"

namespace {

using namespace pxr;
using namespace pxr::instl;

int fail(const std::string& text) {
    std::fprintf(stderr, "stamp_program_path: %s\n", text.c_str());
    return 1;
}

int stamp(const std::string& program, const std::string& folder_form) {
    std::string dos = dos_path_on_drive_c(program);
    uint16_t handle = open_program(dos.c_str());
    if (handle == 0) {
        return fail("cannot open " + program + " for update");
    }
    uint8_t block[CONFIG_BLOCK_SIZE];
    read_block(handle, CONFIG_FILE_OFFSET, block);
    int ok = check_block(block) == BlockCheck::valid;
    if (ok) {
        std::memset(block + OFFSET_PATH, 0, PATH_SIZE);
        std::memcpy(block + OFFSET_PATH, folder_form.data(), folder_form.size());
        ReplaceResult result = write_program_copy(handle, dos.c_str(), CONFIG_FILE_OFFSET, block);
        ok = result == ReplaceResult::replaced || result == ReplaceResult::written_in_place;
    }
    file_close(handle);
    return ok ? 0 : fail("no configuration block of this version could be updated in " + program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail("usage: stamp_program_path PROGRAM DATA_FOLDER");
    }
    std::string form = stored_folder_form(argv[2]);
    if (form.empty()) {
        return fail(std::string("the data folder must be an absolute path that fits the ") +
                    std::to_string(PATH_SIZE - 1) +
                    " characters of the block in DOS form: " + argv[2]);
    }
    if (form.size() > static_cast<size_t>(PATH_ENTRY_WIDTH)) {
        std::fprintf(stderr,
                     "stamp_program_path: %s is longer than the %d characters PXRINSTL edits\n",
                     form.c_str(), PATH_ENTRY_WIDTH);
    }
    install_host_platform();
    int status = stamp(argv[1], form);
    if (status == 0) {
        std::printf("%s looks for PXR.RES in %s\n", argv[1], form.c_str());
    }
    return status;
}
