// The "Extended" back-end: lines in one extended memory block of an XMS driver, moved in and
// out one line at a time through a conventional line buffer.
#pragma once

#include "pxr/store/line_store.h"

namespace pxr {

const StoreBackEnd& xms_backend();

}  // namespace pxr
