// The report of a catalogue printed without the selector, on standard error: each file's
// result as a line (the status row's text when the print job settles it), then what the
// run's end shows (a printer failure, where the pages went); while the work goes on, a
// progress line where standard error is a terminal. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "pxr/services/status_row.h"

namespace pxr {

class PrintReport : public StatusObserver {
  public:
    // The file now printing is `number` of `total`, for the progress line.
    void begin_file(uint32_t number, uint32_t total);
    // Writes what was shown since the last line and is not written yet.
    void write_pending();
    // Writes a line of its own.
    void write_line(const std::string& text);

    void status_shown(const std::string& text) override;
    void progress_shown(uint16_t value, uint16_t total) override;
    void status_settled() override;

  private:
    void show_progress_line();

    std::string pending_;  // the status text shown last, not written yet
    std::string shown_;    // the progress line as last shown
    uint32_t number_ = 0, total_ = 0;
    uint16_t progress_total_ = 0;
    int percent_ = -1;  // of the progress box; -1 while it is not open
};

}  // namespace pxr
