#include "platform/dos_name_letters.h"

#include <unictype.h>
#include <uninorm.h>
#include <unistr.h>

namespace pxr {

namespace {

// The character without its accents: the first character of its canonical decomposition,
// taken apart until nothing is left to take.
ucs4_t base_character(ucs4_t character) {
    ucs4_t parts[UC_DECOMPOSITION_MAX_LENGTH];
    while (uc_canonical_decomposition(character, parts) > 0) {
        character = parts[0];
    }
    return character;
}

char letter_of(ucs4_t character) {
    ucs4_t base = base_character(character);
    if (base >= 'a' && base <= 'z') {
        return static_cast<char>(base - 'a' + 'A');
    }
    return base >= 'A' && base <= 'Z' ? static_cast<char>(base) : '_';
}

}  // namespace

std::string alias_letters(std::string_view host_name) {
    std::string letters;
    const auto* at = reinterpret_cast<const uint8_t*>(host_name.data());
    size_t left = host_name.size();
    while (left > 0) {
        if (*at < 0x80) {
            letters.push_back(static_cast<char>(*at));
            ++at;
            --left;
            continue;
        }
        ucs4_t character = 0;
        int length = u8_mbtoucr(&character, at, left);
        if (length <= 0) {
            letters.push_back('_');  // a byte that starts no UTF-8 character
            ++at;
            --left;
            continue;
        }
        if (!uc_is_general_category(character, UC_CATEGORY_Mn)) {
            letters.push_back(letter_of(character));
        }
        at += length;
        left -= static_cast<size_t>(length);
    }
    return letters;
}

}  // namespace pxr
