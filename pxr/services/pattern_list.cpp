// The file patterns of the registered formats.
#include <cstdio>
#include <cstring>

#include "pxr/services/resources.h"

namespace pxr {

char pattern_list[128];

void build_pattern_list() {
    pattern_list[0] = '\0';
    for (int i = 0; i < format_count; ++i) {
        size_t used = std::strlen(pattern_list);
        std::snprintf(pattern_list + used, sizeof pattern_list - used, "*.%.3s;",
                      format_table[i].extension);
    }
}

}  // namespace pxr
