#include <cstring>
#include <string>

#include "pxr/services/message_texts.h"

namespace pxr {

namespace {

constexpr int MAX_FIELD_DIGITS = 3;
constexpr char FLAGS[] = "-+ #0";
constexpr char CONVERSIONS[] = "diouxXcs";

// Skips a width or precision: '*' (recorded, it takes an argument) or at most three digits.
bool skip_field(const char** p, std::string* signature) {
    if (**p == '*') {
        signature->push_back('*');
        ++*p;
        return true;
    }
    int digits = 0;
    while (**p >= '0' && **p <= '9') {
        if (++digits > MAX_FIELD_DIGITS) {
            return false;
        }
        ++*p;
    }
    return true;
}

// Reads the conversion after a '%' and appends what it consumes to the signature.
bool read_conversion(const char** p, std::string* signature) {
    if (**p == '%') {
        ++*p;
        return true;
    }
    while (**p != '\0' && std::strchr(FLAGS, **p) != nullptr) {
        ++*p;
    }
    if (!skip_field(p, signature)) {
        return false;
    }
    if (**p == '.') {
        ++*p;
        if (!skip_field(p, signature)) {
            return false;
        }
    }
    while (**p == 'h' || **p == 'l') {
        signature->push_back(**p);
        ++*p;
    }
    if (**p == '\0' || std::strchr(CONVERSIONS, **p) == nullptr) {
        return false;
    }
    signature->push_back(**p);
    signature->push_back(';');
    ++*p;
    return true;
}

// The arguments a format text consumes, one item per conversion; false when it is unsound.
bool conversion_signature(const char* text, std::string* signature) {
    const char* p = text;
    while (*p != '\0') {
        if (*p++ != '%') {
            continue;
        }
        if (!read_conversion(&p, signature)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool same_conversions(const char* text, const char* reference) {
    std::string mine;
    std::string theirs;
    return conversion_signature(text, &mine) && conversion_signature(reference, &theirs) &&
           mine == theirs;
}

}  // namespace pxr
