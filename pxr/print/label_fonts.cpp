/*
 * Builds the label fonts for both kinds of printer: an advance and an ink width in printer dots
 * for each code, with a function that maps a Unicode character to a code. A text's codes index
 * those tables, so encoder, table and the font in the printer must agree on the positions.
 * LATIN1_NAMES supplies both the prolog and the Latin-1 widths, which keeps print and measure in
 * step. A soft font's download goes through read_soft_font_metrics before laserjet_soft_label_font
 * makes a font of it. The PostScript and fixed-pitch fonts are built once and shared by reference.
 */
#include "pxr/print/label_fonts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace pxr {

namespace {

// Metrics are held by glyph name, not by code, so that one table serves both encodings of a font.
struct AfmGlyph {
    const char* name;
    int width;      // thousandths of the font size
    int ink_right;  // the same
};

#include "label_metrics.inc"

constexpr double DOTS_PER_POINT_OF_TYPE = 4.16;  // as frames and positions count them
// LATIN1_NAMES starts at this code, so a lookup subtracts it and must first rule out smaller
// codes.
constexpr int FIRST_NAMED = 32;

// The glyphs of the Latin-1 encoding from code 32 on: ISO Latin-1 as file names write it (an
// apostrophe and a grave accent where ISOLatin1Encoding has quotes, a hyphen where it has a
// minus), the ellipsis at 85h, nothing in the control ranges.
const char* const LATIN1_NAMES[256 - FIRST_NAMED] = {
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    "ellipsis",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    ".notdef",
    "space",
    "exclamdown",
    "cent",
    "sterling",
    "currency",
    "yen",
    "brokenbar",
    "section",
    "dieresis",
    "copyright",
    "ordfeminine",
    "guillemotleft",
    "logicalnot",
    "hyphen",
    "registered",
    "macron",
    "degree",
    "plusminus",
    "twosuperior",
    "threesuperior",
    "acute",
    "mu",
    "paragraph",
    "periodcentered",
    "cedilla",
    "onesuperior",
    "ordmasculine",
    "guillemotright",
    "onequarter",
    "onehalf",
    "threequarters",
    "questiondown",
    "Agrave",
    "Aacute",
    "Acircumflex",
    "Atilde",
    "Adieresis",
    "Aring",
    "AE",
    "Ccedilla",
    "Egrave",
    "Eacute",
    "Ecircumflex",
    "Edieresis",
    "Igrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Eth",
    "Ntilde",
    "Ograve",
    "Oacute",
    "Ocircumflex",
    "Otilde",
    "Odieresis",
    "multiply",
    "Oslash",
    "Ugrave",
    "Uacute",
    "Ucircumflex",
    "Udieresis",
    "Yacute",
    "Thorn",
    "germandbls",
    "agrave",
    "aacute",
    "acircumflex",
    "atilde",
    "adieresis",
    "aring",
    "ae",
    "ccedilla",
    "egrave",
    "eacute",
    "ecircumflex",
    "edieresis",
    "igrave",
    "iacute",
    "icircumflex",
    "idieresis",
    "eth",
    "ntilde",
    "ograve",
    "oacute",
    "ocircumflex",
    "otilde",
    "odieresis",
    "divide",
    "oslash",
    "ugrave",
    "uacute",
    "ucircumflex",
    "udieresis",
    "yacute",
    "thorn",
    "ydieresis",
};

// The DOS labels are plain ASCII in the fonts' standard encoding.
const char* standard_name(int code) {
    // The standard encoding has the curly quotes at 27h and 60h where LATIN1_NAMES has the
    // straight ones, and their widths may differ.
    if (code == '\'') {
        return "quoteright";
    }
    if (code == '`') {
        return "quoteleft";
    }
    return code >= FIRST_NAMED && code < 127 ? LATIN1_NAMES[code - FIRST_NAMED] : ".notdef";
}

// The code must stay below 256: the table has 224 entries, and 255 - 32 = 223 is the last.
const char* latin1_name(int code) {
    return code >= FIRST_NAMED ? LATIN1_NAMES[code - FIRST_NAMED] : ".notdef";
}

template <size_t N>
const AfmGlyph* find_glyph(const AfmGlyph (&glyphs)[N], const char* name) {
    for (const AfmGlyph& g : glyphs) {
        if (std::strcmp(g.name, name) == 0) {
            return &g;
        }
    }
    return nullptr;
}

// The range 7Fh to 9Fh gives -1, so no character of a name can land on the placeholder's 80h, and
// 85h is reached by U+2026 alone.
int encode_latin1(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    return c == 0x2026 ? POSTSCRIPT_ELLIPSIS : -1;
}

// There is no code for U+2026 here, so an ellipsis within a text becomes the placeholder, while
// shortening puts in three periods.
int encode_ascii(char32_t c) {
    return c >= 0x20 && c < 0x7F ? static_cast<int>(c) : -1;
}

// The placeholder's box is as wide as a Courier character (0.6 of the size).
constexpr double BOX_ADVANCE = 0.6;
// The right side of pxrbox lies at 0.07 + 0.48 = 0.55, and half of its 0.06 line adds 0.03. A
// change to the box in the prolog must be made here too.
constexpr double BOX_INK = 0.58;

template <size_t N>
LabelFont postscript_font(const AfmGlyph (&glyphs)[N], double points, bool latin1) {
    LabelFont font;
    // A glyph 500 thousandths wide at 6 points gives 500 * 6 * 4.16 / 1000 = 12.48 dots.
    double scale = points * DOTS_PER_POINT_OF_TYPE / 1000.0;
    for (int code = 0; code < 256; ++code) {
        const AfmGlyph* g = find_glyph(glyphs, latin1 ? latin1_name(code) : standard_name(code));
        // Codes without a glyph are passed over, which leaves their widths as a new LabelFont has
        // them.
        if (g != nullptr && std::strcmp(g->name, ".notdef") != 0) {
            font.widths.advance[code] = g->width * scale;
            font.widths.ink_right[code] = g->ink_right * scale;
        }
    }
    if (latin1) {
        font.encode = encode_latin1;
        font.ellipsis = std::string(1, static_cast<char>(POSTSCRIPT_ELLIPSIS));
        font.placeholder = POSTSCRIPT_PLACEHOLDER;
        // The loop passed over 80h, which LATIN1_NAMES gives as .notdef, so the box gets its
        // widths here. They are fractions of the size, not thousandths: at 12 points the advance
        // is 0.6 * 12 * 4.16 = 29.952 dots.
        font.widths.advance[POSTSCRIPT_PLACEHOLDER] = BOX_ADVANCE * points * DOTS_PER_POINT_OF_TYPE;
        font.widths.ink_right[POSTSCRIPT_PLACEHOLDER] = BOX_INK * points * DOTS_PER_POINT_OF_TYPE;
    } else {
        font.encode = encode_ascii;
        font.ellipsis = "...";
    }
    return font;
}

// The Roman-8 codes of the Latin-1 characters from A0h, 0 where Roman-8 has none.
constexpr uint8_t ROMAN8_OF_LATIN1[96] = {
    0x20, 0xB8, 0xBF, 0xBB, 0xBA, 0xBC, 0,    0xBD, 0xAB, 0,    0xF9, 0xFB, 0,    0,    0,    0xB0,
    0xB3, 0xFE, 0,    0,    0xA8, 0xF3, 0xF4, 0xF2, 0,    0,    0xFA, 0xFD, 0xF7, 0xF8, 0xF5, 0xB9,
    0xA1, 0xE0, 0xA2, 0xE1, 0xD8, 0xD0, 0xD3, 0xB4, 0xA3, 0xDC, 0xA4, 0xA5, 0xE6, 0xE5, 0xA6, 0xA7,
    0xE3, 0xB6, 0xE8, 0xE7, 0xDF, 0xE9, 0xDA, 0,    0xD2, 0xAD, 0xED, 0xAE, 0xDB, 0xB1, 0xF0, 0xDE,
    0xC8, 0xC4, 0xC0, 0xE2, 0xCC, 0xD4, 0xD7, 0xB5, 0xC9, 0xC5, 0xC1, 0xCD, 0xD9, 0xD5, 0xD1, 0xDD,
    0xE4, 0xB7, 0xCA, 0xC6, 0xC2, 0xEA, 0xCE, 0,    0xD6, 0xCB, 0xC7, 0xC3, 0xCF, 0xB2, 0xF1, 0xEF,
};

int encode_roman8(char32_t c) {
    if (c >= 0x20 && c < 0x7F) {
        return static_cast<int>(c);
    }
    // A 0 in the table means no equivalent and must not go out as a code; such a character gets -1
    // and so the placeholder.
    if (c >= 0xA0 && c <= 0xFF && ROMAN8_OF_LATIN1[c - 0xA0] != 0) {
        return ROMAN8_OF_LATIN1[c - 0xA0];
    }
    return -1;
}

int encode_soft_font(char32_t c) {
    if (c == 0xA0) {
        return ' ';
    }
    // This has to come before the range test, which takes in ADh: a soft hyphen would otherwise
    // print as the placeholder box that the font keeps there.
    if (c == 0xAD) {
        return '-';
    }
    if ((c >= 0x20 && c < 0x7F) || (c > 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    return c == 0x2026 ? SOFT_FONT_ELLIPSIS : -1;
}

// The fixed-pitch font: 10 characters an inch.
constexpr double FIXED_PITCH_DOTS = 30.0;

// High byte first: 01h 2Ch is 300. The caller makes sure that both bytes are there.
uint16_t big_endian_16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The number and letter of a PCL command at data[at] ("\e*c65E"), or false.
bool read_command(const uint8_t* data, uint32_t size, uint32_t* at, const char* introducer,
                  long* value, char* letter) {
    size_t length = std::strlen(introducer);
    // A failed match leaves *at and the outputs alone, so the caller can try another introducer at
    // the same place.
    if (*at + length > size || std::memcmp(data + *at, introducer, length) != 0) {
        return false;
    }
    uint32_t p = *at + static_cast<uint32_t>(length);
    long number = 0;
    // The limit keeps the number below a million, so it cannot overflow. A command without digits
    // counts as 0.
    while (p < size && data[p] >= '0' && data[p] <= '9' && number < 100000) {
        number = number * 10 + (data[p] - '0');
        ++p;
    }
    if (p >= size) {
        return false;
    }
    *letter = static_cast<char>(data[p]);
    *value = number;
    *at = p + 1;
    // *at is now just behind the letter, which for a W command is the first byte of its data.
    return true;
}

}  // namespace

std::string label_codes(const LabelFont& font, const std::string& utf8) {
    std::string codes;
    for (char32_t c : host_characters(utf8)) {
        // Codes above 7Fh may turn negative as a char, so they need a cast to uint8_t before they
        // index a width table.
        int code = font.encode(c);
        codes.push_back(static_cast<char>(code < 0 ? font.placeholder : code));
    }
    return codes;
}

const LabelFont& postscript_label_font(bool detailed, bool latin1) {
    // The first index chooses face and size, the second the encoding, in the order of the return
    // below. The tables are filled at the first call, and the references stay good from then on.
    static const LabelFont fonts[2][2] = {
        {postscript_font(COURIER_GLYPHS, NAME_POINTS, false),
         postscript_font(COURIER_GLYPHS, NAME_POINTS, true)},
        {postscript_font(HELVETICA_GLYPHS, DETAIL_POINTS, false),
         postscript_font(HELVETICA_GLYPHS, DETAIL_POINTS, true)},
    };
    return fonts[detailed ? 1 : 0][latin1 ? 1 : 0];
}

std::string postscript_label_prolog() {
    std::string text =
        "%%BeginProlog\r\n%%BeginResource: procset PixorelLabels 1 0\r\n"
        "/PxrLatin1 256 array def\r\n0 1 255 { PxrLatin1 exch /.notdef put } for\r\n"
        "PxrLatin1 32 [";
    size_t line = 0;
    for (int code = FIRST_NAMED; code < 256; ++code) {
        std::string name = std::string(" /") + latin1_name(code);
        // The count covers the names alone; the first line also carries the 14 characters of
        // "PxrLatin1 32 [" before them.
        if (line + name.size() > 76) {
            text += "\r\n";
            line = 0;
        }
        text += name;
        line += name.size();
    }
    // pxrfont copies a font's dictionary without its FID, which definefont supplies anew, and
    // swaps in the encoding. pxrbox draws at a scale of one unit to the size, then moves on by 0.6
    // of the size, the advance that BOX_ADVANCE measures.
    text +=
        " ] putinterval\r\n"
        "/pxrfont { findfont dup length dict begin\r\n"
        "  { 1 index /FID ne { def } { pop pop } ifelse } forall\r\n"
        "  /Encoding PxrLatin1 def currentdict end definefont pop } bind def\r\n"
        "/PxrHelvetica /Helvetica pxrfont\r\n/PxrCourier /Courier pxrfont\r\n"
        "% size pxrbox: a box in place of a character that the font has not\r\n"
        "/pxrbox { gsave currentpoint translate dup dup scale newpath\r\n"
        "  0.07 0 moveto 0.48 0 rlineto 0 0.7 rlineto -0.48 0 rlineto closepath\r\n"
        "  0.06 setlinewidth stroke grestore 0.6 mul 0 rmoveto } bind def\r\n"
        "%%EndResource\r\n%%EndProlog\r\n";
    return text;
}

// Follows three commands through the download: the font header, the choice of a character code and
// the character itself. The code chosen last is kept in `code` until the character's data arrives.
SoftFontMetrics read_soft_font_metrics(const uint8_t* data, uint32_t size) {
    SoftFontMetrics metrics;
    uint32_t at = 0;
    int code = -1;
    long value = 0;
    char letter = 0;
    while (at < size) {
        if (read_command(data, size, &at, "\x1b)s", &value, &letter) && letter == 'W') {
            // The pitch fills bytes 16 and 17, hence at least 18 bytes. The fill overwrites every
            // advance, so the header has to come before the characters with widths of their own.
            if (value >= 18 && at + value <= size) {
                // The pitch, which the space and every character not sent move by.
                std::fill(std::begin(metrics.advance), std::end(metrics.advance),
                          big_endian_16(data + at + 16));
                metrics.known = true;
            }
            // The binary data is stepped over even when it was too short to use, so that its bytes
            // are not taken for commands.
            at += static_cast<uint32_t>(value);
        } else if (read_command(data, size, &at, "\x1b*c", &value, &letter) && letter == 'E') {
            // A code past the 256 entries becomes -1, and the character data that follows it is
            // then skipped without being stored.
            code = value < 256 ? static_cast<int>(value) : -1;
        } else if (read_command(data, size, &at, "\x1b(s", &value, &letter) && letter == 'W') {
            // The last field read is the advance in bytes 14 and 15, hence at least 16 bytes.
            if (code >= 0 && value >= 16 && at + value <= size) {
                const uint8_t* c = data + at;
                metrics.advance[code] = big_endian_16(c + 14);
                // Left offset plus width of the bitmap gives the right edge of the ink. The offset
                // is signed: FFFEh is -2, and with a width of 20 the ink ends at 18.
                metrics.ink_right[code] =
                    static_cast<int16_t>(static_cast<int16_t>(big_endian_16(c + 6)) +
                                         static_cast<int16_t>(big_endian_16(c + 10)));
            }
            at += static_cast<uint32_t>(value);
        } else {
            ++at;
        }
    }
    return metrics;
}

LabelFont laserjet_soft_label_font(const SoftFontMetrics& metrics) {
    LabelFont font;
    for (int code = 0; code < 256; ++code) {
        // Advances come in quarter dots: 130 becomes 32.5 dots.
        double advance = metrics.known ? metrics.advance[code] / 4.0 : FIXED_PITCH_DOTS;
        font.widths.advance[code] = advance;
        // The ink edge is in whole dots already and is not divided. Without metrics the full
        // advance stands in for it.
        font.widths.ink_right[code] = metrics.known ? metrics.ink_right[code] : advance;
    }
    font.encode = encode_soft_font;
    font.ellipsis = std::string(1, static_cast<char>(SOFT_FONT_ELLIPSIS));
    font.placeholder = SOFT_FONT_PLACEHOLDER;
    return font;
}

const LabelFont& laserjet_fixed_label_font() {
    static const LabelFont font = [] {
        LabelFont f;
        for (int code = 0; code < 256; ++code) {
            f.widths.advance[code] = FIXED_PITCH_DOTS;
            // The ink is taken to fill its whole cell, so a text of 12 characters needs 12 * 30 =
            // 360 dots whatever its letters are.
            f.widths.ink_right[code] = FIXED_PITCH_DOTS;
        }
        f.encode = encode_roman8;
        f.ellipsis = "...";
        f.placeholder = ROMAN8_PLACEHOLDER;
        return f;
    }();
    return font;
}

}  // namespace pxr
