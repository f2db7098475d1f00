// Test support for the image decoders: make files with ImageMagick, decode them through the
// built-in module entries, and compare the pixels with ImageMagick's own decoding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "module_api/module_binding.h"
#include "module_api/module_interface.h"
#include "platform/platform.h"

namespace pxr::testing_images {

struct Decoded {
    uint16_t query_result = 0xFFFF;
    uint16_t read_result = 0xFFFF;
    ImageInfo info = {};
    std::vector<std::vector<uint8_t>> lines;
    std::vector<uint16_t> indexes;
    int stop_after = -1;  // the callback answers 0 at this line
};

inline Decoded*& current_decode() {
    static Decoded* current = nullptr;
    return current;
}

inline uint16_t collect_line(const uint8_t* line, uint16_t index) {
    Decoded& d = *current_decode();
    uint32_t w = d.info.width;
    uint32_t bytes = d.info.bits_per_pixel == 1  ? (w + 7) / 8
                     : d.info.bits_per_pixel > 8 ? w * 3
                                                 : w;
    d.lines.emplace_back(line, line + bytes);
    d.indexes.push_back(index);
    return d.stop_after >= 0 && static_cast<int>(d.lines.size()) > d.stop_after ? 0 : 1;
}

// Query, then read, through the module's two entries.
inline Decoded decode_with(const char* module_id, const char* dos_name, int stop_after = -1) {
    Decoded d;
    d.stop_after = stop_after;
    const BuiltinModule* m = find_builtin_module(module_id);
    if (m == nullptr) {
        return d;
    }
    auto query = reinterpret_cast<QueryImageEntry>(m->entries[0]);
    auto read = reinterpret_cast<ReadImageEntry>(m->entries[1]);
    d.query_result = query(nullptr, &d.info, dos_name);
    if (d.query_result != 0) {
        return d;
    }
    current_decode() = &d;
    d.read_result = read(nullptr, &d.info, dos_name, collect_line, 1024);
    current_decode() = nullptr;
    return d;
}

// The delivered lines as RGB bytes, through the palette where there is one.
inline std::vector<uint8_t> decoded_rgb(const Decoded& d) {
    std::vector<uint8_t> rgb;
    for (const auto& line : d.lines) {
        for (uint32_t x = 0; x < d.info.width; ++x) {
            if (d.info.bits_per_pixel == 1) {
                uint8_t v = (line[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                rgb.insert(rgb.end(), {v, v, v});
            } else if (d.info.bits_per_pixel <= 8) {
                const uint8_t* p = d.info.palette[line[x]];
                rgb.insert(rgb.end(), {p[0], p[1], p[2]});
            } else {
                rgb.insert(rgb.end(), line.begin() + 3 * x, line.begin() + 3 * x + 3);
            }
        }
    }
    return rgb;
}

inline bool run(const std::string& command) {
    return std::system(("( " + command + " ) >/dev/null 2>&1").c_str()) == 0;
}

// A shell command with every {} in it replaced by the quoted path.
inline std::string with_path(std::string command, const std::string& path) {
    for (size_t at = command.find("{}"); at != std::string::npos; at = command.find("{}")) {
        command.replace(at, 2, "'" + path + "'");
    }
    return command;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// ImageMagick's decoding of the first picture of a file, over white, as 8-bit RGB; or
// GraphicsMagick's, for the files that this ImageMagick misreads (TGA origins, 1-bit PCX).
inline std::vector<uint8_t> reference_rgb(const std::string& host_path,
                                          bool graphicsmagick = false) {
    std::string out = host_path + ".ref.rgb";
    std::string command =
        graphicsmagick
            ? "gm convert '" + host_path + "' -background white -flatten -depth 8 'rgb:" + out + "'"
            : "convert '" + host_path +
                  "[0]' -background white -alpha remove -alpha off -depth 8 'rgb:" + out + "'";
    if (!run(command)) {
        return {};
    }
    std::vector<uint8_t> bytes = read_bytes(out);
    std::remove(out.c_str());
    return bytes;
}

// Stores an upright JPEG so that EXIF orientation n (1 to 8) shows it upright again: the
// lossless jpegtran turn (whole blocks only) and the exiftool tag.
inline bool make_oriented_jpeg(const std::string& upright_path, int n, const std::string& path) {
    static const char* const STORING_TURN[9] = {
        "",
        "",
        "-flip horizontal",
        "-rotate 180",
        "-flip vertical",
        "-transpose",
        "-rotate 270",
        "-transverse",
        "-rotate 90",
    };
    if (n < 1 || n > 8) {
        return false;
    }
    std::string turn = STORING_TURN[n];
    std::string from = "'" + upright_path + "'", to = "'" + path + "'";
    return run((turn.empty() ? "cp " + from + " " + to
                             : "jpegtran -perfect " + turn + " " + from + " > " + to) +
               " && exiftool -q -overwrite_original -n -Orientation=" + std::to_string(n) + " " +
               to);
}

// The largest difference between two pixel arrays of equal size, or 256 when the sizes differ.
inline int largest_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) {
        return 256;
    }
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        worst = d > worst ? d : worst;
    }
    return worst;
}

}  // namespace pxr::testing_images
