// Placeholder: the resource mover is being built.
#include "resbox/resbox.h"

namespace pxr {

int resbox_main(int, char**) {
    return 10;
}

}  // namespace pxr
