#include "pxr/print/run_summary.h"

#include "platform/platform.h"
#include "pxr/print/print_run.h"
#include "pxr/print/printer_failure.h"

namespace pxr {

namespace {

// The status row shows 79 characters from column 1.
constexpr size_t STATUS_ROW_WIDTH = 79;

std::string counted(unsigned count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string run_summary_text(const PrintRun& run) {
    const PageState& page = run.page;
    if (page.images_printed == 0) {
        return std::string();
    }
    std::string head = counted(page.images_printed, "picture", "pictures") + " on " +
                       counted(page.pages_printed, "page", "pages") + " sent to ";
    std::string destination = platform().printer->destination_name(run.port.number);
    size_t room = head.size() < STATUS_ROW_WIDTH ? STATUS_ROW_WIDTH - head.size() : 0;
    return head + shown_destination(destination, room);
}

}  // namespace pxr
