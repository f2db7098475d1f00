#include "pxr/services/host_text.h"

#include <uninorm.h>
#include <unistr.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pxr {

namespace {

// The pen's travel over some codes and where their ink ends, to which codes are added at
// either end.
struct Span {
    double pen = 0.0, end = 0.0;

    static double reach(const CodeWidths& w, uint8_t code) {
        return std::max(w.advance[code], w.ink_right[code]);
    }
    void append(const CodeWidths& w, char c) {
        auto code = static_cast<uint8_t>(c);
        end = std::max(end, pen + reach(w, code));
        pen += w.advance[code];
    }
    void prepend(const CodeWidths& w, char c) {
        auto code = static_cast<uint8_t>(c);
        end = std::max(reach(w, code), w.advance[code] + end);
        pen += w.advance[code];
    }
    static Span of(const CodeWidths& w, const std::string& codes) {
        Span s;
        for (char c : codes) {
            s.append(w, c);
        }
        return s;
    }
    // The extent of this span followed by another.
    double then(const Span& next) const { return std::max(end, pen + next.end); }
};

// The start of codes[0, last) kept before `after`: the codes are added to *head one by one
// from the first, as long as the head and `after` fit in room. Returns how many were added.
size_t grow_head(const CodeWidths& w, const std::string& codes, size_t last, double room,
                 const Span& after, Span* head) {
    size_t n = 0;
    for (; n < last; ++n) {
        Span longer = *head;
        longer.append(w, codes[n]);
        if (longer.then(after) > room) {
            break;
        }
        *head = longer;
    }
    return n;
}

// The end of codes[first, last) kept behind `before`: the codes are put in front of *tail one
// by one from the last, as long as `before` and the tail fit in room. Returns how many were put.
size_t grow_tail(const CodeWidths& w, const std::string& codes, size_t first, size_t last,
                 double room, const Span& before, Span* tail) {
    size_t n = 0;
    for (; first + n < last; ++n) {
        Span longer = *tail;
        longer.prepend(w, codes[last - n - 1]);
        if (before.then(longer) > room) {
            break;
        }
        *tail = longer;
    }
    return n;
}

// The rule common to every shortening: a text that fits is kept whole and, when not even the
// ellipsis fits, what fits of it is kept; else `cut` shortens the text, given the ellipsis'
// span.
template <typename Cut>
std::string shortened(const CodeWidths& widths, const std::string& codes, double room,
                      const std::string& ellipsis, Cut cut) {
    if (widths.extent(codes) <= room) {
        return codes;
    }
    Span mark = Span::of(widths, ellipsis);
    if (mark.end > room) {
        Span head;
        return ellipsis.substr(0, grow_head(widths, ellipsis, ellipsis.size(), room, {}, &head));
    }
    return cut(mark);
}

}  // namespace

std::u32string host_characters(const std::string& utf8) {
    std::u32string decoded;
    const auto* at = reinterpret_cast<const uint8_t*>(utf8.data());
    size_t left = utf8.size();
    while (left > 0) {
        ucs4_t character = 0;
        int length = u8_mbtoucr(&character, at, left);
        if (length <= 0) {
            decoded.push_back(NOT_UTF8);
            length = 1;
        } else {
            decoded.push_back(character);
        }
        at += length;
        left -= static_cast<size_t>(length);
    }
    size_t composed_length = 0;
    uint32_t* composed =
        u32_normalize(UNINORM_NFC, reinterpret_cast<const uint32_t*>(decoded.data()),
                      decoded.size(), nullptr, &composed_length);
    if (composed == nullptr) {
        return decoded;
    }
    std::u32string result(reinterpret_cast<const char32_t*>(composed), composed_length);
    std::free(composed);
    return result;
}

double CodeWidths::extent(const std::string& codes) const {
    return Span::of(*this, codes).end;
}

std::string shorten_middle(const CodeWidths& widths, const std::string& codes, double room,
                           const std::string& ellipsis) {
    return shortened(widths, codes, room, ellipsis, [&](const Span& mark) {
        // The end gets two thirds of the room beside the ellipsis, the start what fits before
        // them, and the end then whatever the start left over.
        Span tail;
        size_t kept_end = grow_tail(widths, codes, 0, codes.size(),
                                    mark.end + (room - mark.end) * 2 / 3, mark, &tail);
        if (kept_end == 0) {
            // The last character at least, when it fits beside the ellipsis at all.
            kept_end = grow_tail(widths, codes, codes.size() - 1, codes.size(), room, mark, &tail);
        }
        Span after = mark;
        after.end = mark.then(tail);
        after.pen += tail.pen;
        Span head;
        size_t kept_start = grow_head(widths, codes, codes.size() - kept_end, room, after, &head);
        Span before = Span::of(widths, codes.substr(0, kept_start) + ellipsis);
        kept_end +=
            grow_tail(widths, codes, kept_start, codes.size() - kept_end, room, before, &tail);
        return codes.substr(0, kept_start) + ellipsis + codes.substr(codes.size() - kept_end);
    });
}

std::string shorten_start(const CodeWidths& widths, const std::string& codes, double room,
                          const std::string& ellipsis, char separator) {
    return shortened(widths, codes, room, ellipsis, [&](const Span& mark) {
        // The longest end that begins at a separator, else as many characters as fit.
        for (size_t at = codes.find(separator, 1); at != std::string::npos;
             at = codes.find(separator, at + 1)) {
            if (widths.extent(ellipsis + codes.substr(at)) <= room) {
                return ellipsis + codes.substr(at);
            }
        }
        Span tail;
        size_t kept = grow_tail(widths, codes, 0, codes.size(), room, mark, &tail);
        return ellipsis + codes.substr(codes.size() - kept);
    });
}

std::string shorten_end(const CodeWidths& widths, const std::string& codes, double room,
                        const std::string& ellipsis) {
    return shortened(widths, codes, room, ellipsis, [&](const Span& mark) {
        Span head;
        return codes.substr(0, grow_head(widths, codes, codes.size(), room, mark, &head)) +
               ellipsis;
    });
}

}  // namespace pxr
