// Placeholder until this unit is built.
#include "pxr/print/print_job.h"

#include "pxr/selector/file_entry.h"

namespace pxr {

uint16_t fonts_downloaded = 0;
uint16_t file_action(const FileEntry&, uint16_t, uint16_t) {
    return ACTION_OK;
}
uint16_t print_file(const FileEntry&, uint16_t) {
    return ACTION_OK;
}

}  // namespace pxr
