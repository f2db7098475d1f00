// The lines of a picture's labels in a label font, fitted to the room under the frame.
#pragma once

#include <string>
#include <vector>

#include "pxr/print/label_fonts.h"
#include "pxr/print/page_layout.h"

namespace pxr {

struct LabelLine {
    std::string codes;  // in the font's codes
    bool whole = true;  // nothing had to be cut: the line as its parts give it
};

// With details "name - width by height - colours word" and "vol_word: volume - folder",
// otherwise the name alone: the host's name and folder when the labels have host names, else
// the DOS texts (directory_doubled: with its backslashes doubled). A line that does not fit
// in `room` printer dots is shortened: the name loses its middle (the detail part after it
// stays whole), the host folder its start; what still does not fit, and a line of the DOS
// texts after its name, loses its end.
std::vector<LabelLine> fitted_label_lines(const PictureLabels& labels, const LabelFont& font,
                                          double room, bool directory_doubled);

// The DOS texts of the detailed lines about the name and the directory: " - width by height -
// colours word" after the name, "vol_word: volume - " before the directory.
std::string dos_details_text(const PictureLabels& labels);
std::string dos_volume_text(const PictureLabels& labels);

// The codes of a text of the message table, the volume label or another DOS text (code page
// 437) in the font; the placeholder for what it has not.
std::string dos_text_codes(const LabelFont& font, const std::string& text);

// A directory text with doubled backslashes as the printer shows it ("C:\\\\P" is "C:\\P").
std::string undoubled(const std::string& text);

}  // namespace pxr
