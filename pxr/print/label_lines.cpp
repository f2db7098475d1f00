/*
 * Composes the one or two lines under a picture and cuts them to the room given.
 * fitted_label_lines turns each part into the font's codes first, and name_line and folder_line
 * then measure and shorten those, so a cut falls between printed characters and not inside a UTF-8
 * sequence. Both try the whole line, then a cut within the name or folder, and last a cut at the
 * line's end.
 */
#include "pxr/print/label_lines.h"

#include "platform/code_page_437.h"

namespace pxr {

namespace {

// The name, shortened in its middle so that `after` still fits behind it.
LabelLine name_line(const LabelFont& font, const std::string& name, const std::string& after,
                    double room) {
    const CodeWidths& w = font.widths;
    if (w.extent(name + after) <= room) {
        return {name + after, true};
    }
    double name_room = room - w.extent(after);
    // Also true when `after` alone is wider than the room and name_room is negative. The joined
    // line is then cut, so the details lose their end too.
    if (name_room < w.extent(font.ellipsis)) {
        return {shorten_end(w, name + after, room, font.ellipsis), false};
    }
    return {shorten_middle(w, name, name_room, font.ellipsis) + after, false};
}

// The prefix stays whole as long as an ellipsis fits behind it. A host folder loses its start,
// which keeps the innermost folders readable.
LabelLine folder_line(const LabelFont& font, const std::string& prefix, const std::string& folder,
                      double room, bool host) {
    const CodeWidths& w = font.widths;
    if (w.extent(prefix + folder) <= room) {
        return {prefix + folder, true};
    }
    double folder_room = room - w.extent(prefix);
    if (!host || folder_room < w.extent(font.ellipsis)) {
        return {shorten_end(w, prefix + folder, room, font.ellipsis), false};
    }
    return {prefix + shorten_start(w, folder, folder_room, font.ellipsis, '/'), false};
}

}  // namespace

// Begins with its own separator, so it goes straight behind a name: " - 640 by 480 - 256 colours".
std::string dos_details_text(const PictureLabels& labels) {
    return " - " + std::to_string(labels.width) + " by " + std::to_string(labels.height) + " - " +
           labels.colours + " " + labels.colours_word;
}

std::string dos_volume_text(const PictureLabels& labels) {
    return labels.vol_word + ": " + labels.volume + " - ";
}

std::string dos_text_codes(const LabelFont& font, const std::string& text) {
    std::string codes;
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        // The encoders take Unicode, so bytes from 80h up are translated first: 82h is é, which a
        // Latin-1 font prints and an ASCII one replaces.
        int code = font.encode(byte < 0x80 ? char32_t{byte} : cp437_glyph(byte));
        codes.push_back(static_cast<char>(code < 0 ? font.placeholder : code));
    }
    return codes;
}

std::string undoubled(const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops a backslash and keeps whatever follows it, so a text that is not doubled would
        // lose its separators. A single one at the end stays.
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
        }
        shown.push_back(text[i]);
    }
    return shown;
}

std::vector<LabelLine> fitted_label_lines(const PictureLabels& labels, const LabelFont& font,
                                          double room, bool directory_doubled) {
    std::string name = labels.host_names ? label_codes(font, labels.host_name)
                                         : dos_text_codes(font, labels.file_name);
    if (!labels.detailed) {
        return {name_line(font, name, std::string(), room)};
    }
    std::string prefix = dos_text_codes(font, dos_volume_text(labels));
    // The doubling has to go before the text is measured, or the folder would be cut too early.
    std::string folder = labels.host_names
                             ? label_codes(font, labels.host_folder)
                             : dos_text_codes(font, directory_doubled ? undoubled(labels.directory)
                                                                      : labels.directory);
    return {name_line(font, name, dos_text_codes(font, dos_details_text(labels)), room),
            folder_line(font, prefix, folder, room, labels.host_names)};
}

}  // namespace pxr
