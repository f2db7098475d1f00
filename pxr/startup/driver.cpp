// Placeholder: the program driver is being built.
#include "pxr/startup/driver.h"

namespace pxr {

char start_directory[81];
char pattern_list[128];

int pxr_main(int, char**) {
    return 0;
}

}  // namespace pxr
