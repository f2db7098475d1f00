// Host names as the characters a person reads in them, and the rules by which a name or a
// folder is shortened to the room it has, on paper and on screen.
#pragma once

#include <string>

namespace pxr {

// A byte of a host name that starts no UTF-8 character stands for itself as this character.
constexpr char32_t NOT_UTF8 = 0xFFFD;

// The characters of a UTF-8 host name, composed (an accent stored after its letter is joined
// to it: "E" + U+0301 is "É"); each byte that is not UTF-8 is one NOT_UTF8.
std::u32string host_characters(const std::string& utf8);

// The widths of the 256 codes of a font (printer dots on paper, cells on screen): how far a
// code moves the pen, and where its ink ends, from where it starts.
struct CodeWidths {
    double advance[256] = {};
    double ink_right[256] = {};
    // From the first code's start to where the last one's ink or advance ends.
    double extent(const std::string& codes) const;
};

// Texts shortened to `room` with `ellipsis` where they lose characters; a text that fits is
// kept whole, and what is shortened never ends inside a character. A name loses its middle
// and keeps more of its end (camera numbers and the extension are there:
// "PXL_2024...101530123.MP.jpg"); a folder loses its start, after a separator when its last
// part fits ("...\Pictures\2024"); a line loses its end. When not even the ellipsis fits,
// what fits of it is kept.
std::string shorten_middle(const CodeWidths& widths, const std::string& codes, double room,
                           const std::string& ellipsis);
std::string shorten_start(const CodeWidths& widths, const std::string& codes, double room,
                          const std::string& ellipsis, char separator);
std::string shorten_end(const CodeWidths& widths, const std::string& codes, double room,
                        const std::string& ellipsis);

}  // namespace pxr
