/*
 * Cuts a string into items in one pass from left to right.
 */
#include "platform/setting_lists.h"

namespace pxr {

std::vector<std::string> split_list(const std::string& text, char separator) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        items.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return items;
        }
        // After a final separator, start equals the text's length, which substr accepts, so "a:"
        // ends with an empty item.
        start = end + 1;
    }
}

}  // namespace pxr
