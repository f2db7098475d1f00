// EXIF orientation through libexif.
#include "modules/exif_orientation.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace pxr {

namespace {

// libexif's option (bit 1 of ExifDataOption) that repairs loaded data, adding the tags it
// thinks missing; off, the tags are read as the file has them.
constexpr auto REPAIR_ON_LOAD = static_cast<ExifDataOption>(1 << 1);

constexpr uint8_t EXIF_HEADER[6] = {'E', 'x', 'i', 'f', 0, 0};

// The first value of an integer entry as the file stores it: the standard's SHORT, or LONG
// and SLONG as some writers store the orientation (readers take them as the same number);
// 0 for any other type.
int64_t entry_value(const ExifEntry* entry, ExifByteOrder order) {
    if (entry->components < 1 || entry->data == nullptr) {
        return 0;
    }
    switch (entry->format) {
        case EXIF_FORMAT_SHORT:
            return entry->size >= 2 ? exif_get_short(entry->data, order) : 0;
        case EXIF_FORMAT_LONG:
            return entry->size >= 4 ? exif_get_long(entry->data, order) : 0;
        case EXIF_FORMAT_SLONG:
            return entry->size >= 4 ? exif_get_slong(entry->data, order) : 0;
        default:
            return 0;
    }
}

}  // namespace

uint16_t exif_orientation(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size < 8) {
        return ORIENTATION_UPRIGHT;
    }
    ExifData* exif = exif_data_new();
    if (exif == nullptr) {
        return ORIENTATION_UPRIGHT;
    }
    exif_data_unset_option(exif, REPAIR_ON_LOAD);
    exif_data_load_data(exif, data, size);
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    int64_t value = entry != nullptr ? entry_value(entry, exif_data_get_byte_order(exif)) : 0;
    exif_data_unref(exif);
    return value >= 1 && value <= 8 ? static_cast<uint16_t>(value) : ORIENTATION_UPRIGHT;
}

uint16_t exif_block_orientation(const uint8_t* data, uint32_t size) {
    if (data == nullptr) {
        return ORIENTATION_UPRIGHT;
    }
    if (size >= sizeof EXIF_HEADER && std::memcmp(data, EXIF_HEADER, sizeof EXIF_HEADER) == 0) {
        return exif_orientation(data, size);
    }
    // libexif looks for the six-byte header, so a block without it is copied behind one: 100 bytes
    // become 106. An empty block becomes 6 bytes, which exif_orientation turns away as shorter
    // than 8.
    std::vector<uint8_t> block(EXIF_HEADER, EXIF_HEADER + sizeof EXIF_HEADER);
    block.insert(block.end(), data, data + size);
    return exif_orientation(block.data(), static_cast<uint32_t>(block.size()));
}

bool exif_orientation_wanted() {
    std::string value;
    // Just the exact text "0" switches orientation off; an unset variable, an empty one or "00"
    // leaves it on.
    return !(platform().system->get_env("PXR_EXIF", &value) && value == "0");
}

}  // namespace pxr
