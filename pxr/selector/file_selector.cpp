// Placeholder until this unit is built.
#include "pxr/selector/file_selector.h"

namespace pxr {

void run_file_selector(const char*, FileAction) {}

}  // namespace pxr
