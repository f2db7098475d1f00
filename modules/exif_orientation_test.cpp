// The EXIF orientation as the file stores it: SHORT (the standard's type), LONG and SLONG
// (type 4 and 9, which some writers use) in either byte order are read as the value they
// hold, in the EXIF reader itself and in every container it serves (JPEG, PNG, WebP).
#include "modules/exif_orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/test_platform.h"
#include "tests/images/decode_support.h"

namespace pxr {
namespace {

using namespace testing_images;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t SHORT = 3, LONG = 4, RATIONAL = 5, SLONG = 9;

// The four bytes of a value field: the value in the type's width, first bytes first.
Bytes value_field(bool big_endian, uint16_t type, uint32_t value) {
    if (type == SHORT) {
        return big_endian
                   ? Bytes{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0, 0}
                   : Bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0};
    }
    Bytes field(4);
    for (int i = 0; i < 4; ++i) {
        field[big_endian ? 3 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return field;
}

// An EXIF block ("Exif\0\0" and the TIFF form) whose IFD 0 holds the orientation alone.
Bytes exif_block(bool big_endian, uint16_t type, uint32_t value) {
    auto u16 = [&](uint16_t v) {
        return big_endian ? Bytes{static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}
                          : Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    for (const Bytes& part :
         {big_endian ? Bytes{'M', 'M'} : Bytes{'I', 'I'}, u16(42), value_field(big_endian, LONG, 8),
          u16(1), u16(0x0112), u16(type), value_field(big_endian, LONG, 1),
          value_field(big_endian, type, value), Bytes(4, 0)}) {
        b.insert(b.end(), part.begin(), part.end());
    }
    return b;
}

TEST(ExifOrientation, IsReadInEveryIntegerTypeAndByteOrder) {
    struct Case {
        uint16_t type;
        uint32_t value;
        uint16_t expected;
    };
    const Case cases[] = {
        {SHORT, 6, 6},
        {LONG, 6, 6},
        {SLONG, 8, 8},
        {LONG, 3, 3},
        {LONG, 0x10006, 1},  // a LONG beyond 1 to 8 is no orientation, whatever its low bits
        {SLONG, static_cast<uint32_t>(-6), 1},
        {RATIONAL, 6, 1},  // not an integer type (and its value lies elsewhere)
    };
    for (bool big_endian : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(big_endian ? "MM" : "II") + " type " + std::to_string(c.type) +
                         " value " + std::to_string(c.value));
            Bytes block = exif_block(big_endian, c.type, c.value);
            EXPECT_EQ(exif_orientation(block.data(), static_cast<uint32_t>(block.size())),
                      c.expected);
            // The TIFF form alone, as a PNG eXIf chunk holds it.
            EXPECT_EQ(
                exif_block_orientation(block.data() + 6, static_cast<uint32_t>(block.size() - 6)),
                c.expected);
        }
    }
}

uint32_t crc32_of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

// Rewrites the file's orientation entry (as exiftool writes it: SHORT, either byte order) to
// `type` with the same value, and the PNG eXIf chunk's check sum with it; false when the
// entry is not found.
bool store_orientation_as(Bytes& file, uint16_t type) {
    for (bool big_endian : {false, true}) {
        Bytes entry =
            big_endian ? Bytes{0x01, 0x12, 0, 3, 0, 0, 0, 1} : Bytes{0x12, 0x01, 3, 0, 1, 0, 0, 0};
        auto at = std::search(file.begin(), file.end(), entry.begin(), entry.end());
        if (at == file.end() || file.end() - at < 12) {
            continue;
        }
        size_t pos = static_cast<size_t>(at - file.begin());
        uint32_t value =
            big_endian ? file[pos + 8] << 8 | file[pos + 9] : file[pos + 8] | file[pos + 9] << 8;
        file[pos + (big_endian ? 3 : 2)] = static_cast<uint8_t>(type);
        Bytes field = value_field(big_endian, type, value);
        std::copy(field.begin(), field.end(), file.begin() + static_cast<ptrdiff_t>(pos + 8));
        const std::string chunk = "eXIf";
        auto named = std::search(file.begin(), file.end(), chunk.begin(), chunk.end());
        if (named != file.end()) {
            size_t type_at = static_cast<size_t>(named - file.begin());
            uint32_t length =
                static_cast<uint32_t>(file[type_at - 4] << 24 | file[type_at - 3] << 16 |
                                      file[type_at - 2] << 8 | file[type_at - 1]);
            uint32_t crc = crc32_of(&file[type_at], length + 4);
            for (int i = 0; i < 4; ++i) {
                file[type_at + 4 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
            }
        }
        return true;
    }
    return false;
}

TEST(ExifOrientation, LongAndSlongTurnJpegPngAndWebpPhotographs) {
    TestPlatform tp;
    std::string jpeg = tp.host_path("S.JPG");
    ASSERT_TRUE(run("convert rose: -resize 64x40! '" + jpeg +
                    "' && exiftool -q -overwrite_original -n -Orientation=6 '" + jpeg + "'"));
    std::string png = tp.host_path("S.PNG");
    ASSERT_TRUE(run("convert rose: -resize 64x40! '" + png +
                    "' && exiftool -q -overwrite_original -n -Orientation=6 '" + png + "'"));
    ASSERT_TRUE(run("cwebp -quiet -lossless -metadata exif '" + jpeg + "' -o '" +
                    tp.host_path("S.WEB") + "'"));
    struct Case {
        const char* module;
        const char* stored;
        const char* patched;
    };
    for (const Case& c : {Case{"JPEG", "S.JPG", "L.JPG"}, Case{"PNG", "S.PNG", "L.PNG"},
                          Case{"WEBP", "S.WEB", "L.WEB"}}) {
        Decoded turned = decode_with(c.module, c.stored);
        ASSERT_EQ(turned.read_result, RESULT_OK) << c.stored;
        ASSERT_EQ(turned.info.width, 40) << c.stored;  // the SHORT orientation 6 holds
        for (uint16_t type : {LONG, SLONG}) {
            SCOPED_TRACE(std::string(c.stored) + " as type " + std::to_string(type));
            Bytes file = read_bytes(tp.host_path(c.stored));
            ASSERT_TRUE(store_orientation_as(file, type));
            write_bytes(tp.host_path(c.patched), file);
            Decoded d = decode_with(c.module, c.patched);
            ASSERT_EQ(d.read_result, RESULT_OK);
            EXPECT_EQ(d.info.width, 40);
            EXPECT_EQ(d.info.height, 64);
            EXPECT_TRUE(d.lines == turned.lines) << "not the SHORT orientation's lines";
        }
    }
}

}  // namespace
}  // namespace pxr
