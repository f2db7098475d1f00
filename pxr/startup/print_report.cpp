#include "pxr/startup/print_report.h"

#include "platform/code_page_437.h"
#include "platform/platform.h"

namespace pxr {

namespace {

// Status texts are code page 437 (the dash of "image 1 of 3" among them).
std::string host_text(const std::string& text) {
    return cp437_to_utf8(text.data(), text.size());
}

}  // namespace

void PrintReport::begin_file(uint32_t number, uint32_t total) {
    number_ = number;
    total_ = total;
}

void PrintReport::write_pending() {
    if (!pending_.empty()) {
        write_line(pending_);
        pending_.clear();
    }
}

void PrintReport::write_line(const std::string& text) {
    std::string line = host_text(text) + "\n";
    platform().system->write_stderr(line.data(), line.size());
    shown_.clear();
}

// A box that is full belongs to the step before this text.
void PrintReport::status_shown(const std::string& text) {
    pending_ = text;
    if (percent_ >= 100) {
        percent_ = -1;
    }
    show_progress_line();
}

void PrintReport::progress_shown(uint16_t value, uint16_t total) {
    if (value == 0) {
        progress_total_ = total != 0 ? total : progress_total_;
        percent_ = 0;
    } else if (progress_total_ != 0 && percent_ >= 0) {
        uint32_t percent = static_cast<uint32_t>(value) * 100u / progress_total_;
        percent_ = static_cast<int>(percent < 100 ? percent : 100);
    }
    show_progress_line();
}

void PrintReport::status_settled() {
    write_pending();
    percent_ = -1;
}

// "[2/3] Reading CAT.JPG 45%", shown again only when it changed.
void PrintReport::show_progress_line() {
    if (pending_.empty()) {
        return;
    }
    std::string line =
        "[" + std::to_string(number_) + "/" + std::to_string(total_) + "] " + host_text(pending_);
    if (percent_ >= 0) {
        line += " " + std::to_string(percent_) + "%";
    }
    if (line != shown_) {
        platform().system->show_progress_line(line);
        shown_ = line;
    }
}

}  // namespace pxr
