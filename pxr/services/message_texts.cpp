/*
 * Builds the compiled texts of the message table, with their kinds and box heights. Box texts go
 * through box, which pads each line to the width it will have once formatted, and framed_box,
 * which adds the frame. The table is built on the first call of compiled_message and is constant
 * from then on. It uses the string constants of this file, so that first call has to come after
 * they are constructed, not from a static initialiser elsewhere that may run earlier.
 */
#include "pxr/services/message_texts.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "pxr/services/message_table.h"

namespace pxr {

namespace {

// Cells between the two sides; with the sides a box line has 29.
constexpr size_t BOX_INNER = 27;
// One byte is one screen cell in these texts, so size() gives a width in cells.
constexpr char FRAME_TOP_LEFT = '\xDA';
constexpr char FRAME_TOP_RIGHT = '\xBF';
constexpr char FRAME_BOTTOM_LEFT = '\xC0';
constexpr char FRAME_BOTTOM_RIGHT = '\xD9';
constexpr char FRAME_HORIZONTAL = '\xC4';
constexpr char FRAME_TEE_LEFT = '\xC3';
constexpr char FRAME_TEE_RIGHT = '\xB4';
// A line equal to this string is a marker, not text: framed_box draws a rule across the box in its
// place.
const std::string SEPARATOR(1, BOX_DIVIDER);
const std::string ENTER_GLYPH = "\x11\xC4\xD9";
const std::string HORIZONTAL_LINE = "\xC4";
const std::string SHADE = "\xB1";
const std::string FULL_BLOCK = "\xDB";

// Width of a box line once formatted: the conversions the boxes use fill 12 and 1 cells.
size_t formatted_width(const std::string& line) {
    // Starts from the raw length and corrects it for each conversion. A box that uses another
    // conversion needs its own correction here, or its right side will be out of line.
    size_t width = line.size();
    for (size_t at = line.find("%-12.12s"); at != std::string::npos;
         at = line.find("%-12.12s", at + 1)) {
        // The conversion is 8 characters long and prints exactly 12: " Y to delete %-12.12s" has
        // 21 characters and fills 25 cells.
        width += 12 - 8;
    }
    for (size_t at = line.find("%c"); at != std::string::npos; at = line.find("%c", at + 1)) {
        // Two characters in the text, one on the screen.
        width -= 1;
    }
    return width;
}

std::string rule(char left, char right, size_t inner) {
    return std::string(1, left) + std::string(inner, FRAME_HORIZONTAL) + std::string(1, right);
}

// A message box: each text line padded with blanks to 27 cells (as formatted).
std::string box(std::initializer_list<std::string> lines) {
    std::vector<std::string> filled;
    for (const std::string& line : lines) {
        size_t width = formatted_width(line);
        // The divider stays unpadded, or framed_box would no longer recognise it. For text, the
        // comparison keeps the unsigned subtraction from wrapping: a line wider than 27 gets no
        // blanks and is not cut.
        filled.push_back(line == SEPARATOR
                             ? line
                             : line + std::string(width < BOX_INNER ? BOX_INNER - width : 0, ' '));
    }
    return framed_box(filled, BOX_INNER);
}

// Unlike box, this counts raw characters, which is enough for texts without conversions. A text
// longer than the width is returned whole and pushes what follows to the right.
std::string padded(const std::string& text, size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

std::string key_bar() {
    // Widths of the blank fields after the three labels. The labels and their shades take 59
    // cells, the seven shades and fields 7 + 174, together 240 or three rows of 80. A field of 39
    // runs over a row's end: 20 cells close one row and 19 open the next, which keeps the shades
    // at columns 19, 39 and 59.
    const size_t blank_fields[] = {39, 19, 19, 39, 19, 19, 20};
    std::string out =
        " F1 to print       " + SHADE + " F2 floppy mode    " + SHADE + " Esc to quit       ";
    for (size_t width : blank_fields) {
        out += SHADE + std::string(width, ' ');
    }
    return out;
}

std::string command_line_help() {
    const char* const items[10][2] = {
        {"/LPn - set printer port (n=1,2 or 3)", "/PSC - use PostScript printer"},
        {"/HLJ - use LaserJet Plus printer", "/POR - use portrait orientation"},
        {"/LAN - use landscape orientation", "/FIT - fit in frame"},
        {"/DTY - print detailed file names", "/DTN - print simple file names"},
        {"/VIR - use virtual memory", "/EMS - use expanded memory"},
        {"/XMS - use extended memory", "/XMV - use extended or virtual memory"},
        {"/EMV - use expanded or virtual memory", "/BYR - use Bayer dither"},
        {"/DIF - use error diffused dither", "/HFT - use PostScript halftones"},
        {"/PGY - show page numbers", "/PGN - don't show page numbers"},
        {"/BWD - beep when done in floppy mode", "/BPN - don't beep when done"},
    };
    std::string out = padded("Pixorel command line parameter overrides:", 68) + "\r\n";
    for (const auto& line : items) {
        // Each row is 39 + 37 characters and a line end, 78 in all, so the right-hand items start
        // in the same column.
        out += padded(line[0], 39) + padded(line[1], 37) + "\r\n";
    }
    return out;
}

// The kind sets the room for replacements: a fixed text gets a buffer of 42 bytes, so even a short
// one can be replaced by up to 41 characters.
CompiledMessage fixed(const std::string& text) {
    return {TEXT_FIXED, 0, text};
}

// A sized text gets a buffer of its own length, so a replacement can't be longer than the text
// given here.
CompiledMessage sized(const std::string& text) {
    return {TEXT_SIZED, 0, text};
}

// The height is given by the caller and not counted from the text. It serves to centre the box;
// how many lines are drawn depends on the text.
CompiledMessage boxed(uint16_t height, const std::string& text) {
    return {TEXT_BOX, height, text};
}

const std::string BLANK;

std::vector<CompiledMessage> build_table() {
    // The index is the number by which callers and TEXT resources name a message, so entries can't
    // be moved without changing both.
    std::vector<CompiledMessage> t(MESSAGE_COUNT);
    t[0] = boxed(20, box({" \x1B\x17\x1A to move", " Escape to quit", " PgUp for previous page",
                          " PgDn for next page", " A to set all tags", " C to clear all tags",
                          " D to delete a file", " L to log in a new drive", " R to rename a file",
                          " S to start a shell", " T to tag a file name", " U to untag a file name",
                          " " + ENTER_GLYPH + " to change directories ", BLANK, SEPARATOR, BLANK,
                          BLANK, BLANK}));
    t[1] = boxed(5, box({" Enter a new drive letter", " to log into or hit Esc", " to abort."}));
    t[2] = boxed(
        5, box({" That drive is off line or", "      doesn't exist.", "       Hit any key."}));
    t[3] = boxed(5, box({" There are no files on", " this drive. Enter a new",
                         " drive letter or hit Esc."}));
    t[4] = boxed(
        5, box({"   All done. Hit any key", "   to return to the main", "       file selector."}));
    t[5] = boxed(5, box({"    Hit Y to exit, any", "    other key to return."}));
    // The precision cuts a longer name at 12 characters and the width pads a shorter one, so the
    // right side of the frame stays in its column.
    t[6] = boxed(5, box({" Y to delete %-12.12s", " or any other key to abort", BLANK}));
    t[7] = boxed(5, box({" New name for %-12.12s", " (Esc " + ENTER_GLYPH + " to abort)", BLANK}));
    t[8] = boxed(5, box({" Can't rename %-12.12s", " Hit any key", BLANK}));
    t[9] = boxed(5, box({" Can't delete %-12.12s", " Hit any key", BLANK}));
    t[10] = boxed(5, box({" Error loading the file", " format for that file.", BLANK}));
    t[11] = fixed("Error loading %s\n");
    t[12] = fixed("[ Page %u of %u ]");
    t[13] = fixed("[ ? for help ]");
    t[14] = fixed("[ Hit F4 for details ]");
    t[15] = fixed("Can't allocate memory");
    t[16] = fixed("Type EXIT to return to Pixorel\r\n");
    t[17] = fixed("Error loading COMMAND.COM - hit any key");
    t[18] = fixed("Reading");
    t[19] = fixed("Aborting read in");
    t[20] = fixed("Memory error or abort while reading");
    t[21] = fixed("Bad file format in");
    t[22] = fixed("File error while reading");
    t[23] = fixed("File format error while reading");
    t[24] = fixed("Format resource error");
    t[25] = fixed("Converting to grey scale");
    t[26] = fixed("Dithering");
    t[27] = fixed("Error while dithering");
    // Also the entry that numbers outside the table are led to, so it has to stay empty and
    // without conversions.
    t[28] = sized("Printing %s " + HORIZONTAL_LINE + " image %u of %u on page %u");
    t[29] = sized("Successful print %s " + HORIZONTAL_LINE + " image %u of %u on page %u");
    t[30] = fixed("Aborting print in");
    t[31] = fixed("Memory allocation error while printing");
    t[32] = fixed(BLANK);
    t[33] = fixed(BLANK);
    t[34] = sized("Pixorel catalogue printer - (c) Pixorel developers\r\n");
    t[35] = sized(" Pixorel Catalogue Printer  Version %d.%d ");
    t[36] = sized(key_bar());
    t[37] = sized(command_line_help());
    t[38] = boxed(
        5, box({"       Please wait...", "     looking for files", " in the current directory."}));
    t[39] = boxed(5, box({"     Wait...", "     " + std::string(16, FULL_BLOCK[0]),
                          "     Hit Esc to abort"}));
    // The shell is the program that COMSPEC or else SHELL names (see pxr/selector/shell.cpp).
    t[40] = boxed(5, box({" Neither COMSPEC nor SHELL",
                          " names a shell program:", "   Shell is unavailable."}));
    // The numbers and the texts run in step: 48 takes texts[7], "Waiting for page eject - %u". A
    // number added to the list needs its text at the same place in the array.
    for (int n : {41, 42, 43, 44, 45, 46, 47, 48, 49}) {
        const char* const texts[] = {
            "Writing",          "Remapping", "NONE",     "Vol",
            "Scaling",          "colours",   "Infinite", "Waiting for page eject - %u",
            "Downloading fonts"};
        t[n] = fixed(texts[n - 41]);
    }
    t[50] = boxed(5, box({" Insert the next disk in", " drive %c and hit " + ENTER_GLYPH + " or",
                          " hit Esc to finish."}));
    t[51] = boxed(5, box({" There are no images files", " on this disk. Hit " + ENTER_GLYPH,
                          " to proceed or Esc to end."}));
    return t;
}

}  // namespace

// Lines must come already padded to `inner` cells, as only the frame is added here. Two lines of
// text give four lines, with '\r' between them and none after the last.
std::string framed_box(const std::vector<std::string>& lines, size_t inner) {
    std::string out = rule(FRAME_TOP_LEFT, FRAME_TOP_RIGHT, inner);
    for (const std::string& line : lines) {
        out.push_back('\r');
        out += line == SEPARATOR ? rule(FRAME_TEE_LEFT, FRAME_TEE_RIGHT, inner)
                                 : std::string(1, BOX_SIDE) + line + std::string(1, BOX_SIDE);
    }
    out.push_back('\r');
    out += rule(FRAME_BOTTOM_LEFT, FRAME_BOTTOM_RIGHT, inner);
    return out;
}

const CompiledMessage& compiled_message(int n) {
    static const std::vector<CompiledMessage> table = build_table();
    // A number outside the table gives the empty entry 32, the same choice as message_entry makes.
    // The reference stays good for the rest of the run, as the table is not changed after it is
    // built.
    return table[static_cast<size_t>(n < 0 || n >= MESSAGE_COUNT ? 32 : n)];
}

}  // namespace pxr
