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

// The byte from 80h up whose glyph is `glyph` (the first, were there two), or 0 when the
// upper half has none: a character beyond ASCII as the text page holds it.
uint8_t cp437_upper_byte(char32_t glyph);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string* out, char32_t code_point);

// Text for the host's standard output: bytes from 80h up become their UTF-8 glyphs, the
// others (controls included) pass unchanged.
std::string cp437_to_utf8(const char* bytes, size_t count);

}  // namespace pxr
