// The fonts of the picture labels as the page layout measures and encodes them: each font's
// codes with their widths in printer dots, which code stands for which character of a host
// name, the codes put where a text was shortened and the code of the placeholder printed for
// a character the font has not. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "pxr/services/host_text.h"

namespace pxr {

struct LabelFont {
    CodeWidths widths;  // printer dots
    // The font's code for a character, or -1 when the font has none.
    int (*encode)(char32_t character) = nullptr;
    std::string ellipsis;
    uint8_t placeholder = '?';
};

// A host name (UTF-8) in the font's codes: one code a character, the placeholder for each
// character the font has not (and for each byte that is not UTF-8).
std::string label_codes(const LabelFont& font, const std::string& utf8);

// PostScript: the labels with details in 6-point Helvetica, the names alone in 12-point
// Courier. With host names both are re-encoded for ISO Latin-1 (postscript_label_prolog); the
// DOS labels use their standard encoding.
constexpr double DETAIL_POINTS = 6.0;
constexpr double NAME_POINTS = 12.0;
const LabelFont& postscript_label_font(bool detailed, bool latin1);
// Where the codes of the Latin-1 fonts stand in a label: the placeholder is no character of the
// font but a box the prolog's procedure draws (`size pxrbox`), of the width it measures here.
constexpr uint8_t POSTSCRIPT_PLACEHOLDER = 0x80;
constexpr uint8_t POSTSCRIPT_ELLIPSIS = 0x85;
// The prolog that defines the Latin-1 fonts /PxrHelvetica and /PxrCourier and the procedure
// pxrbox, in the structuring conventions' form.
std::string postscript_label_prolog();

// LaserJet: the downloaded soft font (LJFT 1), whose characters carry their own widths, and
// the printer's fixed-pitch font of 10 characters an inch in the Roman-8 symbol set.
struct SoftFontMetrics {
    bool known = false;
    uint16_t advance[256] = {};   // quarter dots
    int16_t ink_right[256] = {};  // dots from the character's origin
};
// The metrics of a soft font download (the PCL of LJFT 1); not known when it is none.
SoftFontMetrics read_soft_font_metrics(const uint8_t* data, uint32_t size);
// The soft font's codes: ISO Latin-1, with the ellipsis at A0h (a no-break space prints as a
// space) and a box for what the font has not at ADh (a soft hyphen prints as a hyphen).
// Without metrics every character counts as wide as the fixed-pitch font's, which the printer
// may put in its place.
LabelFont laserjet_soft_label_font(const SoftFontMetrics& metrics);
const LabelFont& laserjet_fixed_label_font();
constexpr uint8_t SOFT_FONT_PLACEHOLDER = 0xAD;
constexpr uint8_t SOFT_FONT_ELLIPSIS = 0xA0;
constexpr uint8_t ROMAN8_PLACEHOLDER = 0xFC;  // a solid box

}  // namespace pxr
