// Code page 437, the character set of the text pages, and its Unicode equivalents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pxr {

// The glyph a PC text screen shows for the byte: the control range 01h-1Fh as its symbols
// (smileys, arrows, ...), 00h as a blank, 7Fh as the house, 80h-FFh as letters, lines and
// blocks.
char32_t cp437_glyph(uint8_t c);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string* out, char32_t code_point);

// Text for the host's standard output: bytes from 80h up become their UTF-8 glyphs, the
// others (controls included) pass unchanged.
std::string cp437_to_utf8(const char* bytes, size_t count);

}  // namespace pxr
